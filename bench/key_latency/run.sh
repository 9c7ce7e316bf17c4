#!/usr/bin/env bash
# The time from a key to the first changed pixel of the window: P and O in turn
# in the exercise (the box moves right and back), pressed with XTest and read
# back with XShmGetImage, in a virtual X server. Builds nothing of the program:
# give it the binary (a release build), e.g. bench/key_latency/run.sh build/release/quorvane
# Target: a median of at most 10 ms.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
presses=40
target_ms=10

quorvane=$binary
here=$(dirname "$(realpath "$0")")
. "$here/../../tests/host/window/x_server.sh"
need_x_tools
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/key_latency" "$here/key_latency.cpp" -lX11 -lXext -lXtst
start_x
start_program --scale 2 --mute
wait_for_pixel 20 321,61 00AAAA
log_in BARDOX OPA
press 1
sleep 2

"$work/key_latency" "$window" "$presses" p o | tee "$work/times"
kill -0 "$program_pid" || { echo "the program ended early" >&2; exit 1; }
awk -v target="$target_ms" '/^median/ { printf "key to first changed pixel: median %.1f ms (target <= %d ms)\n", $2, target;
                                       exit !($2 <= target) }' "$work/times"
