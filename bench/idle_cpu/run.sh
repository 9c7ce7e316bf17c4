#!/usr/bin/env bash
# The process's CPU use while the window waits for a key: 10 s on the title
# screen (its poll loop), then 10 s on the exercise screen (the busy idle pass
# and its flickering box cursor), in a virtual X server. Builds nothing: give
# it the binary (a release build), e.g. bench/idle_cpu/run.sh build/release/quorvane
# Target: under 5 % of one core on each screen.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
seconds=10
target_percent=5

quorvane=$binary
. "$(dirname "$0")/../../tests/host/window/x_server.sh"
need_x_tools
start_x
start_program
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of every thread of the process, in clock ticks.
cpu_ticks()
{
    awk '{ print $14 + $15 }' "/proc/$program_pid/stat"
}

measure()
{
    local name=$1 before after start end
    before=$(cpu_ticks)
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks)
    end=$(date +%s.%N)
    awk -v n="$name" -v t=$((after - before)) -v hz="$ticks_per_second" -v a="$start" -v b="$end" \
        -v target="$target_percent" \
        'BEGIN { p = 100 * t / hz / (b - a); printf "%-16s %5.2f %% of one core (target < %d %%)\n", n ":", p, target;
                 exit !(p < target) }'
}

status=0
sleep 2
measure "title screen" || status=1

log_in BARDOX OPA
press 1
sleep 2
measure "exercise screen" || status=1
kill -0 "$program_pid" || { echo "the program ended early" >&2; exit 1; }
exit $status
