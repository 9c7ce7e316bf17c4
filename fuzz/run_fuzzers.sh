#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang in a build folder of their own (made on the
# first run, reused after) and runs each on its seeds:
#   run_fuzzers.sh [--build-only] BUILD_DIR [LIBFUZZER_OPTION...]     e.g. -runs=20000, -max_total_time=600
# With --build-only it builds them and runs none (make build-fuzz).
# The seeds in fuzz/corpus/NAME are only read; the inputs a run adds are kept in
# BUILD_DIR/corpus/NAME, and a failing input in BUILD_DIR/artifacts/NAME-*.
# Prints one line a fuzzer; exits 1 when one fails, 77 when clang or its
# fuzzer runtime is missing.
set -euo pipefail

build_only=no
[ "${1-}" = --build-only ] && { build_only=yes; shift; }
[ $# -ge 1 ] || { echo "usage: $0 [--build-only] BUILD_DIR [LIBFUZZER_OPTION...]" >&2; exit 2; }
build=$(realpath -m "$1")
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fuzzers=(draw_path read_line character_writer script_parser score_file_parser class_texts_parser score_upload)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "clang++ with libFuzzer is not installed (scripts/install-deps)" >&2
    exit 77
fi

mkdir -p "$build"
# Configured on every run, so that a fuzz target added since the folder was
# made has a rule to build it.
CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
targets=()
for name in "${fuzzers[@]}"; do
    targets+=("${name}_fuzzer")
done
# Under make's job server (make build-fuzz) the jobs come from it.
case " ${MAKEFLAGS-} " in
*" --jobserver-auth="*) jobs=() ;;
*) jobs=(-j "$(nproc)") ;;
esac
cmake --build "$build" "${jobs[@]}" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
    { tail -50 "$build/build.log" >&2; exit 1; }
[ $build_only = yes ] && exit 0

status=0
mkdir -p "$build/artifacts"
for name in "${fuzzers[@]}"; do
    mkdir -p "$build/corpus/$name"
    log="$build/$name.log"
    if "$build/fuzz/${name}_fuzzer" -print_final_stats=1 "$@" -artifact_prefix="$build/artifacts/$name-" \
        "$build/corpus/$name" "$source_dir/fuzz/corpus/$name" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    corpus=$(find "$build/corpus/$name" "$source_dir/fuzz/corpus/$name" -type f | wc -l)
    echo "$name: $result, ${runs:-?} runs, ${speed:-?} a second, ${coverage:-cov: ?}, $corpus inputs kept"
    if [ "$result" = FAILED ]; then
        tail -60 "$log"
    fi
done
exit $status
