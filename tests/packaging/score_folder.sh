#!/usr/bin/env bash
# The desktop entry's command keeps the score files in ~/QUORVANE, made when
# missing; a script named from the starting folder is still found there.
#   score_folder.sh BINARY DESKTOP_ENTRY SCRIPT
set -u
quorvane=$1
desktop=$2
script=$3
. "$(dirname "$0")/common.sh"

exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "${exec_line%% *}" = quorvane ] || fail "the desktop entry does not start quorvane: $exec_line"
read -r -a options <<<"${exec_line#quorvane}"

mkdir -p "$work/home" "$work/started-here"
cp "$script" "$work/started-here/lesson.script"
for run in first second; do
    (cd "$work/started-here" && HOME="$work/home" "$quorvane" "${options[@]}" --script lesson.script) \
        >"$work/out" 2>&1 || fail "$run run: $(cat "$work/out")"
    [ "$(ls -A "$work/home/QUORVANE")" = ".QV7" ] || fail "$run run left: $(ls -A "$work/home/QUORVANE")"
done
[ "$(ls -A "$work/started-here")" = lesson.script ] || fail "files in the starting folder: $(ls -A "$work/started-here")"

rm -r "$work/home/QUORVANE"
touch "$work/home/QUORVANE"
status=0
HOME="$work/home" "$quorvane" "${options[@]}" --script "$script" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "with a file in the folder's place the status is $status, not 1"
[ "$(cat "$work/err")" = "quorvane: cannot use $work/home/QUORVANE: Not a directory" ] ||
    fail "with a file in the folder's place: $(cat "$work/err")"
echo PASS
