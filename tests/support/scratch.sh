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
