# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README. Each installs what it needs first, and only
# that (scripts/install-deps has one list per purpose).
JOBS ?= $(shell nproc)

.PHONY: run test web package build-release build-debug build-release-strict build-web check-format clean

run:
	scripts/install-deps run
	$(MAKE) --no-print-directory build-release
	./build/release/quorvane $(ARGS)

# Everything, quietly, and one summary at the end (scripts/run-tests): the
# sanitizer build and its tests, the web edition and its tests and page tests,
# and what the sanitizer build cannot catch: warnings that only the optimised
# build shows, and code not formatted as .clang-format says.
test:
	scripts/install-deps run test web
	scripts/run-tests --jobs $(JOBS)

# The web edition, build/web/quorvane.html.
web:
	scripts/install-deps run web
	$(MAKE) --no-print-directory build-web

# The Debian package build/release/quorvane_<version>_<arch>.deb, with the web
# edition, built first: the class server serves it.
package:
	scripts/install-deps run package web
	$(MAKE) --no-print-directory build-web
	packaging/build_deb.sh build/release build/web/quorvane.html

# The builds alone, which install nothing.
build-release:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug:
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

build-release-strict:
	cmake --preset release-strict
	cmake --build --preset release-strict -j $(JOBS)

# With the glyph table, the icon and the title's pictures of the native
# release build.
build-web:
	cmake --preset release
	cmake --build --preset release --target glyph_table icons title_pictures
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

check-format:
	scripts/check-format

clean:
	rm -rf build
