#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The commands beside the window: the word form and the option form of each do
# the same; an option of another command, or one given twice, is refused by
# name; an output that cannot be written, a texts file that is not a regular
# file and a class server that cannot be loaded are failures.
#   commands_test.sh BINARY CASE_DIR
set -u
quorvane=$1
cases=$2
. "$(dirname "$0")/../support/scratch.sh"

mkdir "$work/class"
cp "$cases/typical_run.files/ABARDOX.QV7" "$cases/restart.files/BLIN.QV7" "$work/class/"

# Both forms of the report, the option form anywhere and with "=".
run 0 report "$work/class" --csv "$work/word.csv"
cp "$work/out" "$work/report.out"
grep -q "BARDOX" "$work/report.out" || fail "the report: $(cat "$work/report.out")"
for form in "--report $work/class --csv $work/option.csv" "--csv $work/option.csv --report=$work/class"; do
    # shellcheck disable=SC2086
    run 0 $form
    cmp -s "$work/out" "$work/report.out" || fail "quorvane $form printed: $(cat "$work/out")"
    cmp -s "$work/option.csv" "$work/word.csv" || fail "quorvane $form wrote another CSV"
done
for form in "check-texts" "--check-texts"; do
    run 0 $form "$cases/class_texts.texts"
    cmp -s "$work/out" "$cases/check_texts.out" || fail "quorvane $form printed: $(cat "$work/out")"
done
mkdir "$work/lesson"
(cd "$work/lesson" && run 0 script "$cases/f10_title.script")
cmp -s "$work/out" "$cases/f10_title.out" || fail "quorvane script printed: $(cat "$work/out")"

# ARGS|MESSAGE: refused with status 2, the message, and the usage of the command.
while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    run 2 $args
    [ "$(head -1 "$work/err")" = "quorvane: $message" ] || fail "quorvane $args: $(cat "$work/err")"
    sed -n 2p "$work/err" | grep -q "^usage: quorvane" || fail "quorvane $args gave no usage: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "quorvane $args printed: $(cat "$work/out")"
done <<'EOF_CASES'
--fullscreen --script a|--fullscreen is an option of the window, not of script
script a --scale 2|--scale is an option of the window, not of script
--mute --report .|--mute is an option of the window, not of report
--mute report .|--mute is an option of the window, not of report
--report . --texts t|--texts is an option of the window, script and serve, not of report
check-texts a --score-folder|--score-folder is an option of the window and script, not of check-texts
--csv a.csv|--csv is an option of report, not of the window
--texts t script a|--texts goes after script
--script a --script b|--script given twice
--script=a --report|--script does not go with --report
--texts a --texts b|--texts given twice
report --csv a --csv b|--csv given twice
report --csv|--csv wants a value: --csv FILE
report a b|unexpected argument: b
script|FILE is required
report --frobnicate|unknown option: --frobnicate
frobnicate|unknown command: frobnicate; the commands are script, check-texts, check-roster, report and serve
--mute frobnicate|unknown command: frobnicate; the commands are script, check-texts, check-roster, report and serve
EOF_CASES

# What cannot be written is a failure, with the reason.
printf 'wait PRESS S TO START THE LESSON\nscreen\n' >"$work/screen.script"
for form in "report $work/class" "check-texts $cases/class_texts.texts" "script $work/screen.script"; do
    status=0
    # shellcheck disable=SC2086
    (cd "$work/lesson" && "$quorvane" $form >/dev/full 2>"$work/err" </dev/null) || status=$?
    [ "$status" -eq 1 ] || fail "quorvane $form >/dev/full ended with $status"
    [ "$(cat "$work/err")" = "quorvane: cannot write the standard output: No space left on device" ] ||
        fail "quorvane $form >/dev/full: $(cat "$work/err")"
done
# A closed pipe, with SIGPIPE ignored as some parents leave it: the write fails
# with EPIPE instead of ending the program.
for form in "report $work/class" "check-texts $cases/class_texts.texts"; do
    # shellcheck disable=SC2086
    python3 -c '
import os, signal, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
signal.signal(signal.SIGPIPE, signal.SIG_IGN)
ended = subprocess.run(sys.argv[1:], stdout=writer, stderr=subprocess.PIPE, restore_signals=False)
sys.stdout.write("%d %s" % (ended.returncode, ended.stderr.decode()))
' "$quorvane" $form >"$work/out" </dev/null
    [ "$(cat "$work/out")" = "1 quorvane: cannot write the standard output: Broken pipe" ] ||
        fail "quorvane $form into a closed pipe: $(cat "$work/out")"
done
for output in --csv --html; do
    run 1 report "$work/class" "$output" /dev/full
    [ "$(cat "$work/err")" = "quorvane: cannot write /dev/full: No space left on device" ] ||
        fail "report $output /dev/full: $(cat "$work/err")"
done

# A FIFO or a folder is no texts file; nothing waits for a writer.
mkfifo "$work/fifo"
for form in "check-texts $work/fifo" "script $work/screen.script --texts $work/fifo"; do
    status=0
    # shellcheck disable=SC2086
    timeout 60 "$quorvane" $form >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq 2 ] || fail "quorvane $form ended with $status"
    [ "$(cat "$work/err")" = "$work/fifo: cannot be read: not a regular file" ] || fail "quorvane $form: $(cat "$work/err")"
done
run 2 check-texts "$work/class"
[ "$(cat "$work/err")" = "$work/class: cannot be read: Is a directory" ] || fail "a folder: $(cat "$work/err")"

# The program without the class server's module beside it or installed: serve
# fails to start, says why, and makes nothing.
mkdir "$work/alone"
cp "$quorvane" "$work/alone/quorvane"
quorvane="$work/alone/quorvane" run 1 serve "$work/new class"
grep -q "^quorvane: the class server cannot be loaded: .*quorvane-serve.so" "$work/err" ||
    fail "serve without its module: $(cat "$work/err")"
[ -e "$work/new class" ] && fail "serve without its module made its folder"
echo PASS
