#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `make test` from a fresh clone, timed, and where its time goes:
#   bench/make_test/run.sh [JOBS [CPUS]]     e.g. bench/make_test/run.sh 2 0,1
# Clones this repository's HEAD into a scratch folder, runs make test there
# with JOBS jobs (nproc by default), on the CPUs listed when given (taskset),
# and prints the machine, its load average before and after, the summary,
# when each part started and how long it took
# (build/test-logs/times.tsv) and the ten longest tests. The packages must be
# installed already (scripts/install-deps); the clone is removed afterwards
# unless KEEP=1.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-$(nproc)}
cpus=${2:-}
clone=$(mktemp -d)/quorvane
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$(dirname "$clone")"' EXIT

git clone -q "$source_dir" "$clone"
echo "machine: $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), JOBS=$jobs${cpus:+ on CPUs $cpus}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run=(make -C "$clone" test JOBS="$jobs")
[ -n "$cpus" ] && run=(taskset -c "$cpus" "${run[@]}")
start=$(date +%s.%N)
status=0
"${run[@]}" >"$clone.out" 2>&1 || status=$?
end=$(date +%s.%N)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "make test: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f s", b - a }') (exit status $status)"
sed -n '/^Summary$/,/^[0-9]* passed, /p' "$clone.out"
echo
column -t -s $'\t' "$clone/build/test-logs/times.tsv"
echo
echo "longest tests (s):"
python3 - "$clone/build/test-logs" <<'PYTHON'
import glob, sys, xml.etree.ElementTree as ElementTree
cases = [(float(case.get("time", 0)), case.get("name")) for path in glob.glob(sys.argv[1] + "/*.xml")
         for case in ElementTree.parse(path).getroot().iter("testcase")]
for seconds, name in sorted(cases, reverse=True)[:10]:
    print(f"  {seconds:6.1f}  {name}")
PYTHON
