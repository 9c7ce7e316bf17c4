#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvane check-roster against golden files: a school's export
# (class_roster.roster, check_roster.out) and a roster with errors
# (bad_roster.roster, bad_roster.err): status 2, the messages on standard
# error; the report given that roster says the same and leaves it out. A
# mismatch writes NAME.actual beside the golden file.
set -u

[ $# -eq 3 ] || { echo "usage: $0 BINARY CASE_DIR WORK_DIR" >&2; exit 2; }
binary=$1
cases=$2
work=$3
failed=0

rm -rf "$work"
mkdir -p "$work/class"
cp "$cases/bad_roster.roster" "$work/bad-roster.txt"

. "$(dirname "$0")/golden.sh"

cd "$work" || exit 1
"$binary" check-roster "$cases/class_roster.roster" >good.out 2>good.err
expect_status "check-roster of an export" $? 0
compare good.out "$cases/check_roster.out"
[ -s good.err ] && { echo "standard error of a good roster:"; cat good.err; failed=1; }

"$binary" check-roster bad-roster.txt >bad.out 2>bad.err
expect_status "check-roster of a bad roster" $? 2
compare bad.err "$cases/bad_roster.err"
[ -s bad.out ] && { echo "standard output of a bad roster:"; cat bad.out; failed=1; }

"$binary" report class --roster bad-roster.txt >report.out 2>report.err
expect_status "a report with a bad roster" $? 1
{ cat "$cases/bad_roster.err"; echo "quorvane: the report leaves the roster out; quorvane check-roster bad-roster.txt checks it"; } >report.expected
if ! cmp -s report.err report.expected; then
    echo "a report with a bad roster said:"; cat report.err; failed=1
fi

[ $failed -eq 0 ] && echo "check_roster: as expected"
exit $failed
