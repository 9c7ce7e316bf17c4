# The two commands of the README. Both install what they need first.
JOBS ?= $(shell nproc)

.PHONY: run test web package build-release build-debug build-release-strict check-format deps clean

run: build-release
	./build/release/quorvane $(ARGS)

# Besides the tests, what the sanitizer build cannot catch: warnings that only
# the optimised build shows, and code not formatted as .clang-format says.
test: build-debug build-release-strict check-format web
	ctest --preset debug -j $(JOBS)
	ctest --preset web -j $(JOBS)

# The web edition, build/web/quorvane.html, with the glyph table and the icon
# of the native release build.
web: deps
	cmake --preset release
	cmake --build --preset release --target glyph_table icons
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The Debian package build/release/quorvane_<version>_<arch>.deb, with the web
# edition when it has been built.
package: deps
	packaging/build_deb.sh build/release $$(test -f build/web/quorvane.html && echo build/web/quorvane.html)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

build-release-strict: deps
	cmake --preset release-strict
	cmake --build --preset release-strict -j $(JOBS)

check-format: deps
	scripts/check-format

deps:
	scripts/install-deps

clean:
	rm -rf build
