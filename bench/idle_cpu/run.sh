#!/usr/bin/env bash
# The process's CPU use while the window waits for a key: 10 s on the title
# screen (its poll loop), then 10 s on the exercise screen (the busy idle pass
# and its flickering box cursor), in a virtual X server. Builds nothing: give
# it the binary (a release build), e.g. bench/idle_cpu/run.sh build/release/quorvane
# Target: under 5 % of one core on each screen.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)" >&2; exit 2; }
done
seconds=10
target_percent=5

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup()
{
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

(cd "$work" && exec env SDL_AUDIODRIVER=dummy "$binary" >"$work/out" 2>"$work/err") &
program_pid=$!
window=$(timeout 30 xdotool search --sync --name '^QUORVANE$' | head -n 1)
xdotool windowfocus --sync "$window"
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

xdotool key --delay 60 S
xdotool type --delay 60 BARDOX
xdotool key Return
xdotool type --delay 60 OPA
xdotool key Return
sleep 1.5
xdotool key C
sleep 0.5
xdotool key 1
sleep 2
measure "exercise screen" || status=1
kill -0 "$program_pid" || { echo "the program ended early" >&2; exit 1; }
exit $status
