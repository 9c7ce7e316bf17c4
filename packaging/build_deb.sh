#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program in BUILD_DIR as a Debian package is built and makes its
# package there:
#   build_deb.sh [--preset PRESET] [--configure] BUILD_DIR WEB_HTML|--no-web
# PRESET is the configure preset of the tree (release by default; the tests
# package the release-strict tree that make test has built). With --configure
# it only configures the tree, as the package needs it, and makes no package
# (WEB_HTML may then be left out). The package carries the web edition
# WEB_HTML, which the class server serves; one without it (--no-web) has a
# class server that can serve no page. Prints the path of the .deb as its
# last line.
set -euo pipefail

usage() { echo "usage: $0 [--preset PRESET] [--configure] BUILD_DIR WEB_HTML|--no-web" >&2; exit 2; }
preset=release
configure_only=no
while [ $# -gt 0 ]; do
    case $1 in
    --preset) preset=$2; shift 2 ;;
    --configure) configure_only=yes; shift ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || { [ $configure_only = yes ] && [ $# -eq 1 ]; } || usage
build=$(realpath -m "$1")
web=""
if [ $# -eq 2 ] && [ "$2" != "--no-web" ]; then
    [ -f "$2" ] || { echo "$0: no web edition at $2 (make web builds it)" >&2; exit 2; }
    web=$(realpath "$2")
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Debian's hardening flags, as a package built by its own tools gets them.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

cd "$source_dir"
cmake --preset "$preset" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DQUORVANE_WEB_HTML="$web" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
[ $configure_only = yes ] && exit 0
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quorvane_*.deb
