#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the window costs while a student reads: for 10 s on each screen that
# waits (the title, the menu, the exercise once its box is drawn, the stop
# screen with its flashing line, the teacher's menu), the CPU time of the
# whole process and its wake-ups, the voluntary context switches of all its
# threads (/proc/PID/task/*/status), in a virtual X server. Builds nothing:
# give it the binary (a release build), e.g. bench/idle_cpu/run.sh build/release/quorvane;
# options after it go to the program (bench/idle_cpu/run.sh BINARY --contrast high)
# Targets: at most 0.05 % of one core and 2 wake-ups a second on every screen
# but the stop screen, measured over the second its line flashes: its picture
# changes 8 times a second and its first rows fade in, and every picture
# presented wakes the renderer's threads (Mesa's llvmpipe under Xvfb: some
# twenty wake-ups a frame), so it has no target but to wake the program only
# for its pictures.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 QUORVANE_BINARY [OPTION...]" >&2; exit 2; }
binary=$(realpath "$1")
shift
seconds=10

quorvane=$binary
. "$(dirname "$0")/../../tests/host/window/x_server.sh"
need_x_tools
start_x
start_program --scale 1 "$@"
# The title's frame, in the colour of the view asked for.
frame=00AAAA
[[ " $* " == *" --contrast high "* ]] && frame=0090E0

# The time every thread of the process ran, in nanoseconds.
cpu_ns()
{
    cat /proc/"$program_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'
}

# Voluntary context switches of every thread of the process.
wake_ups()
{
    cat /proc/"$program_pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}

status=0
measure()
{
    local name=$1 wakes_target=$2 seconds=${3:-$seconds} ns_before wakes_before start ns_after wakes_after end
    ns_before=$(cpu_ns)
    wakes_before=$(wake_ups)
    start=$(date +%s.%N)
    sleep "$seconds"
    ns_after=$(cpu_ns)
    wakes_after=$(wake_ups)
    end=$(date +%s.%N)
    awk -v n="$name" -v t=$((ns_after - ns_before)) -v w=$((wakes_after - wakes_before)) \
        -v a="$start" -v b="$end" -v wt="$wakes_target" \
        'BEGIN { s = b - a; p = 100 * t / 1e9 / s; r = w / s;
                 if (wt == "-") { printf "%-16s %6.3f %% of one core, %6.1f wake-ups/s (no target)\n", n ":", p, r; exit 0 }
                 printf "%-16s %6.3f %% of one core (target <= 0.05 %%), %6.1f wake-ups/s (target <= %s)\n", n ":", p, r, wt;
                 exit !(p <= 0.05 && r <= wt) }' || status=1
}

wait_for_pixel 20 160,30 "$frame"
sleep 2
measure "title screen" 2
log_in BARDOX OPA
sleep 1
measure "menu" 2
press 1
sleep 2
measure "exercise screen" 2
# The flashing line: five times blank and shown, 125 ms each.
press F10
measure "stop screen" - 1
sleep 1
press Return
sleep 1
measure "teacher's menu" 2
kill -0 "$program_pid" || { echo "the program ended early" >&2; exit 1; }
exit $status
