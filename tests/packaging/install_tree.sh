#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` under a prefix of its own puts the expected files there.
#   install_tree.sh BUILD_DIR EXPECTED_FILES
set -u
build=$1
expected=$2
. "$(dirname "$0")/../support/scratch.sh"

prefix="$work/a prefix/of its own"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
"$(dirname "$0")/check_installed.sh" "$prefix" "$expected" || exit 1
echo PASS
