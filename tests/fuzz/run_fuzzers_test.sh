#!/usr/bin/env bash
# Every fuzzer for a bounded number of inputs, in a clang build kept in the
# build tree: run_fuzzers_test.sh BUILD_DIR RUNS
exec "$(dirname "$0")/../../fuzz/run_fuzzers.sh" "$1" -runs="$2"
