#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release program in BUILD_DIR and makes its Debian package there:
#   build_deb.sh BUILD_DIR WEB_HTML|--no-web
# The package carries the web edition WEB_HTML, which the class server serves;
# one without it (--no-web) has a class server that can serve no page. Prints
# the path of the .deb as its last line.
set -euo pipefail

usage() { echo "usage: $0 BUILD_DIR WEB_HTML|--no-web" >&2; exit 2; }
[ $# -eq 2 ] || usage
build=$(realpath -m "$1")
web=""
if [ "$2" != "--no-web" ]; then
    [ -f "$2" ] || { echo "$0: no web edition at $2 (make web builds it)" >&2; exit 2; }
    web=$(realpath "$2")
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Debian's hardening flags, as a package built by its own tools gets them.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

cd "$source_dir"
cmake --preset release -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DQUORVANE_WEB_HTML="$web" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quorvane_*.deb
