#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run-time error: the score file cannot be written (every name it may take
# is a folder: those the score files of the e2e case taken_names hold). The
# report stays in the window for a while;
# then the window says, on a screen of its own, that the score was not saved
# and where it was kept, until a key or a click ($answer) closes it; the
# program ends with the error's status, and the score is kept in the folder of
# unsaved scores, as standard error says too.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x
for taken in "$(dirname "$0")/../../e2e/taken_names.before"/*.QV7; do
    mkdir -p "$work/run/$(basename "$taken")"
done
program_env=(XDG_DATA_HOME="$work/data")

# At scale 1 the picture is 320 x 240: text row r covers y = 9.6 (r - 1) to
# 9.6 r. The notice's heading is on row 1, its answer on row 24, rows 15 to
# 21 are empty.
lit_rows()
{
    local places=() y
    for y in "$@"; do
        for x in $(seq 0 2 318); do
            places+=("$x,$y")
        done
    done
    lit "$work/shot.png" "${places[@]}" | tr -d 0
}

for answer in key click; do
    rm -rf "$work/data"
    start_program --scale 1 --mute
    log_in "BARDOX" "OPA"
    press F10
    wait_for_prompt stop
    press Return
    for _ in $(seq 100); do
        grep -q "^Error" "$work/err" && break
        sleep 0.1
    done
    grep -q "^Error" "$work/err" || fail "no error report"
    shot
    report=$(pixels 4,4 60,60 160,100)
    sleep 1
    kill -0 "$program_pid" 2>/dev/null || fail "the window closed at once"
    shot
    [ "$(pixels 4,4 60,60 160,100)" = "$report" ] || fail "the report did not stay"

    for _ in $(seq 120); do
        shot
        [ -n "$(lit_rows 3 4 5 6)" ] && [ -n "$(lit_rows 224 225 226)" ] && [ -z "$(lit_rows 150 170 190 200)" ] &&
            break
        sleep 0.25
    done
    [ -n "$(lit_rows 3 4 5 6)" ] && [ -n "$(lit_rows 224 225 226)" ] || fail "no notice after the report"
    # It waits for its answer, however long that takes.
    sleep 2
    kill -0 "$program_pid" 2>/dev/null || fail "the notice closed by itself"
    notice=$(pixels 4,4 60,30 160,50)
    shot
    [ "$(pixels 4,4 60,30 160,50)" = "$notice" ] || fail "the notice did not stay"

    case $answer in
        key) press space ;;
        click) xdotool mousemove --window "$window" 160 120 click 1 ;;
    esac
    wait_exit 20
    [ "$exit_status" -ne 0 ] || fail "exit status 0 after a run-time error"
    kept=$(find "$work/data/quorvane/unsaved" -name 'ABARDOX *.QV7')
    [ -n "$kept" ] && head -c 11 "$kept" | grep -q '^ABARDOX.QV7' || fail "the score was not kept"
    grep -qF "quorvane: could not write ABARDOX.QV7 in $work/run: it, ABARDOX1.QV7 to ABARDOX9.QV7 and the names made from the login and section hold other files; the score was kept as $kept" "$work/err" ||
        fail "standard error does not say where the score went: $(cat "$work/err")"
    echo "$answer: the notice until answered ($(grep "^Error" "$work/err"), status $exit_status)"
done
echo "PASS"
