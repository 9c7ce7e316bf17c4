# SPDX-License-Identifier: GPL-3.0-or-later
# What shell tests share: a scratch folder $work removed at the end, and fail,
# which says what went wrong and ends the test. Sourced, not run.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail()
{
    echo "FAIL: $*"
    exit 1
}

# run EXPECTED-STATUS ARGS...: runs $quorvane with ARGS and no input, standard
# output into $work/out and standard error into $work/err; fails unless it
# ends with EXPECTED-STATUS.
run()
{
    local expected=$1
    shift
    local status=0
    "$quorvane" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "quorvane $* ended with $status, not $expected: $(cat "$work/err")"
}
