#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line: help and version, the usage for anything wrong, and the
# one sentence when no window can be opened.
set -u
quorvane=$1
. "$(dirname "$0")/../../support/scratch.sh"

run 0 --help
grep -q -- "--square-pixels" "$work/out" || fail "--help does not list the options"
[ -s "$work/err" ] && fail "--help wrote to standard error"
# ARGS|USAGE: the help of each command, on standard output.
while IFS='|' read -r args usage; do
    # shellcheck disable=SC2086
    run 0 $args
    grep -q "^usage: $usage" "$work/out" || fail "quorvane $args: $(cat "$work/out")"
    [ -s "$work/err" ] && fail "quorvane $args wrote to standard error"
done <<'EOF_CASES'
-h|quorvane \[OPTIONS\] \[COMMAND\]
script -h|quorvane script \[OPTIONS\] FILE
check-texts --help|quorvane check-texts \[OPTIONS\] FILE
--report --help|quorvane report \[OPTIONS\] \[DIR\]
EOF_CASES
grep -q -- "--csv FILE" "$work/out" || fail "the report's help does not list its options"
run 0 -v
cp "$work/out" "$work/v.out"
run 0 --version
cmp -s "$work/out" "$work/v.out" || fail "-v and --version differ"
head -1 "$work/out" | grep -q "^quorvane [0-9]" || fail "--version printed: $(cat "$work/out")"
grep -q "GPL-3.0-or-later.*/usr/share/common-licenses/GPL-3" <(tr '\n' ' ' <"$work/out") ||
    fail "--version does not name the licence: $(cat "$work/out")"

for wrong in "--bogus" "--scale" "--scale 0" "--scale 17" "--scale 2x" "--scale -1" "--script" "lesson" \
    "--texts" "--texts a --texts b" "--check-texts" "--check-texts a b" "--contrast" "--contrast low"; do
    # shellcheck disable=SC2086
    run 2 $wrong
    grep -q "^usage: quorvane" "$work/err" || fail "no usage on standard error for: $wrong"
    [ -s "$work/out" ] && fail "output on standard output for: $wrong"
done
run 2 --scale 1 --scale 16 --bogus

# No display at all: SDL would fall back to a driver without one. Every
# option of the window is taken, in either spelling; what is said names the
# command that needs no window, and nothing else is said.
for options in "--mute" "--scale=3 --mute --fullscreen --square-pixels --score-folder"; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy HOME="$work" \
        "$quorvane" $options >"$work/out" 2>"$work/err" </dev/null
    status=$?
    [ "$status" -eq 1 ] || fail "quorvane $options without a display: status $status, not 1: $(cat "$work/err")"
    grep -q "^quorvane: cannot open a window: ." "$work/err" || fail "no reason given: $(cat "$work/err")"
    [ -d /dev/dri ] && continue  # SDL may find the console's graphics; its own words then
    [ "$(cat "$work/err")" = "quorvane: cannot open a window: no display
quorvane: to run without a window, use quorvane script FILE" ] || fail "without a display: $(cat "$work/err")"
done
# A texts file with errors is refused before any window is tried.
printf 'Title: No mistakes\nA plain text.\n' >"$work/texts.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$quorvane" --texts "$work/texts.txt" \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 2 ] || fail "with a bad texts file the status is $status, not 2"
grep -q "texts.txt:1:1: the text has no mistake" "$work/err" || fail "texts errors: $(cat "$work/err")"
grep -q "cannot open a window" "$work/err" && fail "a window was tried with a bad texts file"
echo "PASS"
