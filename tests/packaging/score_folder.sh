#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry's command keeps the score files in ~/QUORVANE, made when
# missing; a texts file and a script named from the starting folder are still
# found there, and the lesson writes the same score file as anywhere. The
# second lesson of the student keeps the first in earlier/.
#   score_folder.sh BINARY DESKTOP_ENTRY E2E_DIR
set -u
quorvane=$1
desktop=$2
e2e=$3
. "$(dirname "$0")/../support/scratch.sh"

exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "${exec_line%% *}" = quorvane ] || fail "the desktop entry does not start quorvane: $exec_line"
read -r -a options <<<"${exec_line#quorvane}"

mkdir -p "$work/home" "$work/started-here"
cp "$e2e/class_texts.script" "$e2e/class_texts.texts" "$work/started-here/"
for run in first second; do
    (cd "$work/started-here" &&
        HOME="$work/home" "$quorvane" "${options[@]}" --texts class_texts.texts --script class_texts.script) \
        >"$work/out" 2>&1 || fail "$run run: $(cat "$work/out")"
    diff -r -x earlier "$e2e/class_texts.files" "$work/home/QUORVANE" || fail "$run run: the score folder differs"
done
kept=("$work/home/QUORVANE/earlier/"*)
[ ${#kept[@]} -eq 1 ] && cmp -s "${kept[0]}" "$e2e/class_texts.files/"*.QV7 ||
    fail "earlier/ holds: $(ls -A "$work/home/QUORVANE/earlier")"
[ "$(ls -A "$work/started-here")" = "$(printf 'class_texts.script\nclass_texts.texts')" ] ||
    fail "files in the starting folder: $(ls -A "$work/started-here")"

rm -r "$work/home/QUORVANE"
touch "$work/home/QUORVANE"
status=0
HOME="$work/home" "$quorvane" "${options[@]}" --script "$e2e/f10_title.script" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "with a file in the folder's place the status is $status, not 1"
[ "$(cat "$work/err")" = "quorvane: cannot use $work/home/QUORVANE: Not a directory" ] ||
    fail "with a file in the folder's place: $(cat "$work/err")"
echo PASS
