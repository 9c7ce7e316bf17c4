#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzzers at length: bench/fuzz/run.sh BUILD_DIR [SECONDS_EACH] (600 by
# default), e.g. bench/fuzz/run.sh build/fuzz-bench 1800. Builds them with clang
# in BUILD_DIR when it is not there yet; prints each fuzzer's runs, speed and
# coverage. The inputs found are kept in BUILD_DIR/corpus for the next run.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [SECONDS_EACH]" >&2; exit 2; }
exec "$(dirname "$(realpath "$0")")/../../fuzz/run_fuzzers.sh" "$1" -max_total_time="${2:-600}" -timeout=30
