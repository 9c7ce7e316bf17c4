#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the headless runner on all_texts.script: all seven texts finished and
# the program ended, several minutes of program time. Builds nothing: give it
# the binary (a release build), e.g. bench/script_run/run.sh build/release/quorvane
# Targets: under 1 s of wall time, under 64 MB of memory.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
script=$(dirname "$(realpath "$0")")/all_texts.script
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
(cd "$work" && /usr/bin/time -v "$binary" --script "$script" >"$work/stdout" 2>"$work/time") || status=$?
if [ $status -ne 0 ] || ! grep -qx "ended with status 0" "$work/stdout"; then
    echo "the run failed (exit status $status):" >&2
    cat "$work/stdout" "$work/time" >&2
    exit 1
fi

score_file="$work/ABARDOX.QV7"
if [ ! -f "$score_file" ] || [ "$(grep -c 'PERCENT ACCURACY:  100' "$score_file")" -ne 7 ]; then
    echo "the score file does not show seven texts at 100 %:" >&2
    cat "$score_file" >&2 || true
    exit 1
fi

wall=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
rss_kb=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$work/time")
seconds=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
echo "wall time: ${seconds} s (target < 1 s)"
echo "max RSS: $((rss_kb / 1024)) MB, ${rss_kb} kB (target < 64 MB)"
# The script sets the clock to 08:30:00 at program time 0.
echo "program time: 08:30:00 to $(head -1 "$score_file" | awk '{ print $3 }'), all seven texts at 100 %"
awk -v s="$seconds" -v r="$rss_kb" 'BEGIN { exit !(s < 1 && r < 64 * 1024) }' || { echo "over target"; exit 1; }
