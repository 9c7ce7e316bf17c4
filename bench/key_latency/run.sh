#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time from a key to the first changed pixel of the window: P and O in turn
# in the exercise (the box moves right and back), pressed with XTest and read
# back with XShmGetImage, in a virtual X server; then three times a P, a
# minute asleep at rest, and the O back (their median), the O the first event
# the window has had in that minute (its Shift and its focus come before);
# beside the same presses at the least an SDL2 window does, which shows
# another picture at once for every key (bench/reference_window), asleep for
# the same minutes. The two windows stand side by side and take the presses in
# rounds of ten, one window after the other, so that both meet the same load. Builds nothing of the
# program: give it the binary (a release build), e.g.
# bench/key_latency/run.sh build/release/quorvane; ROUNDS=N for more rounds,
# LONG_SLEEPS=N for more or fewer sleeps, LONG_SLEEP_S=N for shorter ones.
# Target: medians within 10 % of the reference window's.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
rounds=${ROUNDS:-4}
presses=10
long_sleeps=${LONG_SLEEPS:-3}
long_sleep_s=${LONG_SLEEP_S:-60}

quorvane=$binary
here=$(dirname "$(realpath "$0")")
. "$here/../../tests/host/window/x_server.sh"
need_x_tools
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/key_latency" "$here/key_latency.cpp" -lX11 -lXext -lXtst
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/reference_window" "$here/../reference_window/reference_window.cpp" \
    $(sdl2-config --cflags --libs)
start_x

median_of()
{
    awk '/^median/ { print $2 }' "$1"
}

median()
{
    sort -n | awk '{ v[NR] = $1 } END { print "median", v[int((NR + 1) / 2)] }'
}

# The presses of one window, focused, added to a file of times.
presses_at()
{
    xdotool windowfocus --sync "$1"
    "$work/key_latency" "$1" "$3" p o | awk '!/^median/' >>"$2"
}

start_program --scale 2
wait_for_pixel 20 321,61 00AAAA
log_in BARDOX OPA
press 1
"$work/reference_window" 2 &
reference_pid=$!
reference=$(timeout 30 xdotool search --sync --onlyvisible --name '^REFERENCE$' | head -n 1)
# Side by side: a window that covers another hides its pixels.
xdotool windowmove --sync "$reference" 0 0
xdotool windowmove --sync "$window" 640 0
sleep 2
: >"$work/times"
: >"$work/reference_times"
for _ in $(seq "$rounds"); do
    presses_at "$window" "$work/times" "$presses"
    presses_at "$reference" "$work/reference_times" "$presses"
done
median <"$work/times" >"$work/program_median"
median <"$work/reference_times" >"$work/reference_median"

# Each window asleep for the minute in turn, then its O.
asleep_at()
{
    xdotool windowfocus --sync "$1"
    "$work/key_latency" "$1" 1 p >/dev/null
    "$work/key_latency" --asleep "$long_sleep_s" "$1" 1 o | awk '!/^median/' >>"$2"
}
: >"$work/asleep"
: >"$work/reference_asleep"
for _ in $(seq "$long_sleeps"); do
    asleep_at "$window" "$work/asleep"
    asleep_at "$reference" "$work/reference_asleep"
done
kill "$reference_pid"
median <"$work/asleep" >"$work/after_sleep"
median <"$work/reference_asleep" >"$work/reference_after_sleep"
kill -0 "$program_pid" || { echo "the program ended early" >&2; exit 1; }

awk -v p="$(median_of "$work/program_median")" -v s="$(median_of "$work/after_sleep")" \
    -v r="$(median_of "$work/reference_median")" -v rs="$(median_of "$work/reference_after_sleep")" \
    -v m="$long_sleep_s" \
    'BEGIN { printf "key to first changed pixel: median %.2f ms, the reference window %.2f ms (target <= %.2f ms)\n", p, r, 1.1 * r;
             printf "after %d s asleep: %.2f ms, the reference window %.2f ms (target <= %.2f ms)\n", m, s, rs, 1.1 * rs;
             exit !(p <= 1.1 * r && s <= 1.1 * rs) }'
