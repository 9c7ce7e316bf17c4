# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README. Each installs what it needs first, and only
# that (scripts/install-deps has one list per purpose).
JOBS ?= $(shell nproc)
# Under a job server (make -j, or scripts/run-tests, which runs the builds side
# by side under one) the builds take their jobs from it; the lines that build
# are marked + so that it reaches them.
BUILD_JOBS = $(if $(findstring --jobserver-auth,$(MAKEFLAGS)),,-j $(JOBS))
# The native tree whose glyph table, icon and title's pictures the web edition
# takes (make test takes the strict tree's, which it builds anyway).
NATIVE ?= release

.PHONY: run test web package build-release build-debug build-release-strict build-fuzz build-web native-pictures \
        build-web-tree configure-release configure-release-strict check-format clean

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
build-release: configure-release
	+cmake --build --preset release $(BUILD_JOBS)

build-debug:
	cmake --preset debug
	+cmake --build --preset debug $(BUILD_JOBS)

# Configured as the Debian package is built: the package test makes its
# package from this tree.
build-release-strict: configure-release-strict
	+cmake --build --preset release-strict $(BUILD_JOBS)

# The fuzzers' clang build, which the fuzzers test runs.
build-fuzz:
	+fuzz/run_fuzzers.sh --build-only build/fuzz

configure-release:
	cmake --preset release

configure-release-strict:
	packaging/build_deb.sh --preset release-strict --configure build/release-strict

# The web edition, with the glyph table, the icon and the title's pictures of
# the NATIVE tree, whose program snaps the pictures the page tests compare;
# build-web-tree alone takes them as they are.
build-web: native-pictures
	$(MAKE) --no-print-directory build-web-tree

native-pictures: configure-$(NATIVE)
	+cmake --build --preset $(NATIVE) --target glyph_table icons title_pictures $(BUILD_JOBS)

build-web-tree:
	cmake --preset web -DQUORVANE_GLYPH_TABLE=$(CURDIR)/build/$(NATIVE)/generated/glyph_table.cpp \
	    -DQUORVANE_ICON=$(CURDIR)/build/$(NATIVE)/packaging/icons/quorvane-32.png \
	    -DQUORVANE_TITLE_DIR=$(CURDIR)/build/$(NATIVE)/title \
	    -DQUORVANE_SCRIPT_RUNNER=$(CURDIR)/build/$(NATIVE)/quorvane
	+cmake --build --preset web $(BUILD_JOBS)

check-format:
	scripts/check-format

clean:
	rm -rf build
