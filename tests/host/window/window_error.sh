#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run-time error: the score file cannot be written (every name it may take
# is a folder: those the score files of the e2e case taken_names hold). The report stays in the window for a while
# before it closes; the program ends with the error's status, and the score is
# kept in the folder of unsaved scores, as standard error says.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x
for taken in "$(dirname "$0")/../../e2e/taken_names.before"/*.QV7; do
    mkdir -p "$work/run/$(basename "$taken")"
done
program_env=(XDG_DATA_HOME="$work/data")
start_program --scale 1 --mute

wait_for_pixel 20 160,30 00AAAA
log_in "BARDOX" "OPA"
press F10
sleep 1
press Return
for _ in $(seq 100); do
    grep -q "^Error" "$work/err" && break
    sleep 0.1
done
grep -q "^Error" "$work/err" || fail "no error report"
shot
before=$(pixels 4,4 60,60 160,100)
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the window closed at once"
xdotool search --name '^QUORVANE$' >/dev/null || fail "the window is gone at once"
shot
[ "$(pixels 4,4 60,60 160,100)" = "$before" ] || fail "the report did not stay"
wait_exit 20
[ "$exit_status" -ne 0 ] || fail "exit status 0 after a run-time error"
kept=$(find "$work/data/quorvane/unsaved" -name 'ABARDOX *.QV7')
[ -n "$kept" ] && head -c 11 "$kept" | grep -q '^ABARDOX.QV7' || fail "the score was not kept"
grep -qF "quorvane: could not write ABARDOX.QV7 in $work/run: it, ABARDOX1.QV7 to ABARDOX9.QV7 and the names made from the login and section hold other files; the score was kept as $kept" "$work/err" ||
    fail "standard error does not say where the score went: $(cat "$work/err")"
echo "PASS ($(grep "^Error" "$work/err"), status $exit_status)"
