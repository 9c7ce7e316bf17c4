#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvane --check-texts against golden files: the listing of the README's
# example (class_texts.texts, check_texts.out), the typographic marks of a word
# processor taken as plain ones (typographic.texts, typographic.out), and a
# file with errors
# (bad_texts.texts, bad_texts.err), which also keeps a lesson from starting:
# status 2, the messages on standard error, nothing written. A mismatch
# writes NAME.actual beside the golden file.
set -u

[ $# -eq 3 ] || { echo "usage: $0 BINARY CASE_DIR WORK_DIR" >&2; exit 2; }
binary=$1
cases=$2
work=$3
failed=0

rm -rf "$work"
mkdir -p "$work/run"
cp "$cases/class_texts.texts" "$work/our-texts.txt"
cp "$cases/bad_texts.texts" "$work/bad-texts.txt"

. "$(dirname "$0")/golden.sh"

cd "$work/run" || exit 1
"$binary" --check-texts ../our-texts.txt >"$work/good.out" 2>"$work/good.err"
expect_status "--check-texts of the example" $? 0
compare "$work/good.out" "$cases/check_texts.out"
[ -s "$work/good.err" ] && { echo "standard error of a good file:"; cat "$work/good.err"; failed=1; }

"$binary" check-texts "$cases/typographic.texts" >"$work/typographic.out" 2>"$work/typographic.err"
expect_status "check-texts of a file with typographic marks" $? 0
compare "$work/typographic.out" "$cases/typographic.out"
[ -s "$work/typographic.err" ] && { echo "standard error of typographic marks:"; cat "$work/typographic.err"; failed=1; }

"$binary" --check-texts ../bad-texts.txt >"$work/bad.out" 2>"$work/bad.err"
expect_status "--check-texts of a bad file" $? 2
compare "$work/bad.err" "$cases/bad_texts.err"
[ -s "$work/bad.out" ] && { echo "standard output of a bad file:"; cat "$work/bad.out"; failed=1; }

echo "type S" >"$work/lesson.script"
"$binary" --texts ../bad-texts.txt --script ../lesson.script >"$work/lesson.out" 2>"$work/lesson.err"
expect_status "a lesson with a bad file" $? 2
compare "$work/lesson.err" "$cases/bad_texts.err"
[ -s "$work/lesson.out" ] && { echo "a lesson with a bad file printed:"; cat "$work/lesson.out"; failed=1; }
if [ -n "$(ls -A "$work/run")" ]; then
    echo "a lesson with a bad file wrote: $(ls -A "$work/run")"
    failed=1
fi

[ $failed -eq 0 ] && echo "check_texts: as expected"
exit $failed
