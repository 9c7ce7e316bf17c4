#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A lesson under a limit of the size of files, as a lab sets one: the score
# file's write that passes it fails as on a full disk (error 61 on the screen,
# the score on standard error), the older file of the student stays whole and
# no temporary file is left; the limit is set by prlimit, the signal of a file
# too large left as the parent left it.
#   file_size_limit_test.sh BINARY CASE_DIR
set -u
quorvane=$1
cases=$2
. "$(dirname "$0")/../support/scratch.sh"

command -v prlimit >/dev/null || fail "prlimit is missing"
for limit in 0 100 300; do
    rm -rf "$work/run" "$work/data"
    mkdir "$work/run"
    cp "$cases/full_disk.before/ABARDOX.QV7" "$work/run/"
    # What it prints goes through pipes, which the limit does not bound.
    status=0
    set -o pipefail
    {
        (cd "$work/run" && XDG_DATA_HOME="$work/data" exec prlimit --fsize="$limit" "$quorvane" script \
            "$cases/full_disk.script" </dev/null 2>&1 1>&3 3>&-) | cat >"$work/err"
    } 3>&1 | cat >"$work/out" || status=$?
    set +o pipefail
    [ "$status" -eq 61 ] || fail "limit $limit: status $status: $(cat "$work/err")"
    grep -q "Error 61  at pgm-ctr: 60[3-6]" "$work/out" || fail "limit $limit: no error report: $(cat "$work/out")"
    grep -q "^quorvane: could not write ABARDOX.QV7 in $work/run: File too large" "$work/err" ||
        fail "limit $limit: $(cat "$work/err")"
    grep -q "^ABARDOX.QV7   09-02-2024    08:30:02      BARDOXOPA" "$work/err" ||
        fail "limit $limit: the score is not on standard error: $(cat "$work/err")"
    cmp -s "$work/run/ABARDOX.QV7" "$cases/full_disk.before/ABARDOX.QV7" ||
        fail "limit $limit: the older file changed"
    left=$(cd "$work/run" && ls -A | grep -v '^ABARDOX.QV7$')
    [ -z "$left" ] || fail "limit $limit: left in the folder: $left"
done
echo PASS
