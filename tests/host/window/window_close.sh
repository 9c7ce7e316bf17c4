#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window closed in the middle of an exercise, in one of the ways a run can
# be stopped from outside ($2: TERM, INT or HUP for a signal, "destroy" for the
# window destroyed by another X client): the score file is written all the
# same and the program ends with status 0.
set -u
quorvane=$1
how=$2
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x
start_program --scale 1 --mute

wait_for_pixel 20 160,30 00AAAA
log_in "KOVALSKI" "OPF"
press 1
wait_for_prompt exercise
[ -e "$work/run/FKOVALS.QV7" ] && fail "a score file before the end"
kill -0 "$program_pid" || fail "the program ended early"

case $how in
    destroy) xdotool windowclose "$window" ;;
    *) kill -"$how" "$program_pid" ;;
esac
wait_exit 30
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after $how"
check_score_file FKOVALS.QV7 "KOVALSKIOPF"
echo "PASS"
