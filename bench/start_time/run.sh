#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time from starting the program to the first frame of its title (a cyan
# pixel of the title's frame in the window), beside the same for the least an
# SDL2 window does (bench/reference_window), in a virtual X server: 31 starts
# each (STARTS=N for more), one of each in turn, with sound (SDL's dummy
# driver) as a student's window has it; the medians of each and of the pairs'
# differences. Builds nothing of the program: give it the binary (a release
# build), e.g. bench/start_time/run.sh build/release/quorvane
# Target: the pairs' median within 5 ms of the reference window.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
starts=${STARTS:-31}
target_ms=5

quorvane=$binary
here=$(dirname "$(realpath "$0")")
. "$here/../../tests/host/window/x_server.sh"
need_x_tools
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/first_frame" "$here/first_frame.cpp" -lX11
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/reference_window" "$here/../reference_window/reference_window.cpp" \
    $(sdl2-config --cflags --libs)
start_x
export SDL_AUDIODRIVER=dummy

median()
{
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

: >"$work/program"
: >"$work/reference"
program()
{
    (cd "$work" && "$work/first_frame" QUORVANE 160 30 00AAAA "$binary" --scale 1 ${QV_EXTRA:-}) >>"$work/program"
}
reference()
{
    "$work/first_frame" REFERENCE 160 30 00AAAA "$work/reference_window" >>"$work/reference"
}
# Which of the two starts first alternates: a start just after another is
# slower by a few milliseconds, whichever the other was.
for start in $(seq "$starts"); do
    if [ $((start % 2)) -eq 1 ]; then
        program
        reference
    else
        reference
        program
    fi
done
# Each start of the program is paired with the reference's next to it: the
# machine's load changes slower than a pair takes, so the pairs' differences
# spread less than either series.
paste "$work/program" "$work/reference" | awk '{ print $1 - $2 }' >"$work/difference"
program_ms=$(median <"$work/program")
reference_ms=$(median <"$work/reference")
difference_ms=$(median <"$work/difference")
awk -v p="$program_ms" -v r="$reference_ms" -v d="$difference_ms" -v target="$target_ms" \
    'BEGIN { printf "start to the first frame: %.1f ms, the reference window %.1f ms: %+.1f ms a pair (target <= %d ms)\n", p, r, d, target;
             exit !(d <= target) }'
