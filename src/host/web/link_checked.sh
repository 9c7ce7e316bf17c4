#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the page's link command and fails it when ASYNCIFY's list of what it
# leaves out holds an entry that names no function, which emscripten only
# warns of.
#   link_checked.sh LINK-COMMAND...
set -u
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
"$@" 2> >(tee "$messages" >&2)
status=$?
wait
if grep -q "Asyncify removelist contained" "$messages"; then
    echo "link_checked.sh: an entry of asyncify_left_out in src/host/web/CMakeLists.txt names no function" >&2
    exit 1
fi
exit $status
