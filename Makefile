# The two commands of the README. Both install what they need first.
JOBS ?= $(shell nproc)

.PHONY: run test package build-release build-debug deps clean

run: build-release
	./build/release/quorvane $(ARGS)

test: build-debug
	ctest --preset debug -j $(JOBS)

# The Debian package build/release/quorvane_<version>_<arch>.deb, with the web
# edition when it has been built.
package: deps
	packaging/build_deb.sh build/release $(wildcard build/web/quorvane.html)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

deps:
	scripts/install-deps

clean:
	rm -rf build
