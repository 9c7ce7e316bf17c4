#!/usr/bin/env bash
# The command line: help and version, the usage for anything wrong, and the
# one sentence when no window can be opened.
set -u
quorvane=$1
. "$(dirname "$0")/../../support/scratch.sh"

# run EXPECTED-STATUS ARGS...: the status, standard output in $work/out,
# standard error in $work/err.
run()
{
    local expected=$1
    shift
    local status=0
    "$quorvane" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "quorvane $* ended with $status, not $expected"
}

run 0 --help
grep -q -- "--square-pixels" "$work/out" || fail "--help does not list the options"
[ -s "$work/err" ] && fail "--help wrote to standard error"
run 0 --version
head -1 "$work/out" | grep -q "^quorvane [0-9]" || fail "--version printed: $(cat "$work/out")"
grep -q "GPL-3.0-or-later.*/usr/share/common-licenses/GPL-3" <(tr '\n' ' ' <"$work/out") ||
    fail "--version does not name the licence: $(cat "$work/out")"

for wrong in "--bogus" "--scale" "--scale 0" "--scale 17" "--scale 2x" "--scale -1" "--script" "lesson" \
    "--texts" "--texts a --texts b" "--check-texts" "--check-texts a b"; do
    # shellcheck disable=SC2086
    run 2 $wrong
    grep -q "^usage: quorvane" "$work/err" || fail "no usage on standard error for: $wrong"
    [ -s "$work/out" ] && fail "output on standard output for: $wrong"
done
run 2 --scale 1 --scale 16 --bogus

# No display at all: SDL would fall back to a driver without one.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$quorvane" --mute \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 1 ] || fail "without a display the status is $status, not 1"
grep -q "^quorvane: cannot open a window: ." "$work/err" || fail "no reason given: $(cat "$work/err")"
grep -q -- "--script" "$work/err" || fail "no hint of --script: $(cat "$work/err")"
# A texts file with errors is refused before any window is tried.
printf 'Title: No mistakes\nA plain text.\n' >"$work/texts.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$quorvane" --texts "$work/texts.txt" \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 2 ] || fail "with a bad texts file the status is $status, not 2"
grep -q "texts.txt:1:1: the text has no mistake" "$work/err" || fail "texts errors: $(cat "$work/err")"
grep -q "cannot open a window" "$work/err" && fail "a window was tried with a bad texts file"
echo "PASS"
