#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `quorvane --report` on a school year of score files: ten classes of 30
# students, 10 000 files, with the CSV and the page written too. Builds nothing:
# give it the binary (a release build), e.g. bench/report/run.sh build/release/quorvane
# Target: under 1 s of wall time for each of three runs.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 QUORVANE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=10000

mkdir "$work/class"
python3 "$here/make_class.py" "$work/class" "$files"

slowest=0
for run in 1 2 3; do
    status=0
    /usr/bin/time -v -o "$work/time" "$binary" --report "$work/class" --csv "$work/class.csv" \
        --html "$work/class.html" >"$work/stdout" 2>"$work/stderr" || status=$?
    if [ $status -ne 0 ] || [ -s "$work/stderr" ]; then
        echo "the report failed (exit status $status):" >&2
        head -20 "$work/stderr" >&2
        exit 1
    fi
    wall=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
    seconds=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    rss_kb=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$work/time")
    echo "run $run: ${seconds} s, max RSS $((rss_kb / 1024)) MB"
    slowest=$(awk -v a="$slowest" -v b="$seconds" 'BEGIN { print (b > a ? b : a) }')
done

rows=$(($(wc -l <"$work/class.csv") - 1))
if [ "$rows" -ne "$files" ]; then
    echo "the CSV holds $rows rows, not $files" >&2
    exit 1
fi
echo "$files score files, $(grep -c 'students, ' "$work/stdout") sections, table $(wc -l <"$work/stdout") lines," \
    "page $(($(wc -c <"$work/class.html") / 1024)) KiB"
echo "slowest of three runs: ${slowest} s (target < 1 s)"
awk -v s="$slowest" 'BEGIN { exit !(s < 1) }' || { echo "over target"; exit 1; }
