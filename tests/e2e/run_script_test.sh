#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one script against the built binary in a fresh folder and compares what
# it prints, its exit status and the files it leaves with the expected ones:
#   NAME.script   the script
#   NAME.out      expected standard output
#   NAME.err      expected standard error (none: empty)
#   NAME.status   expected exit status (none: 0)
#   NAME.files/   expected files left in the current folder (none: no files)
#   NAME.texts    the class's own texts, passed with --texts (none: no option)
#   NAME.fsize    the largest file the program may write, in KiB (ulimit -f;
#                 none: no limit), as on a full disk
#   NAME.before/  files the current folder holds before the run (none: none)
#   NAME.unsaved/ expected files kept in the folder of unsaved scores,
#                 $XDG_DATA_HOME/quorvane/unsaved (none: no files)
# The program's data folder (XDG_DATA_HOME) is WORK/data; in standard error
# the folder of the run is written WORK.
# A mismatch writes NAME.out.actual, NAME.err.actual or NAME.files/FILE.actual
# beside the expected file. With --stdin the script is read from standard input.
set -u

usage() {
    echo "usage: $0 BINARY CASE WORK_DIR [--stdin]" >&2
    exit 2
}
[ $# -ge 3 ] || usage
binary=$1
case_path=$2
work=$3
from_stdin=${4:-}
name=$(basename "$case_path")

rm -f "$case_path".out.actual "$case_path".err.actual
[ -d "$case_path.files" ] && find "$case_path.files" -name '*.actual' -delete
[ -d "$case_path.unsaved" ] && find "$case_path.unsaved" -name '*.actual' -delete

rm -rf "$work"
mkdir -p "$work/run"
[ -d "$case_path.before" ] && cp -a "$case_path.before/." "$work/run/"
texts=()
if [ -f "$case_path.texts" ]; then
    cp "$case_path.texts" "$work/our-texts.txt"
    texts=(--texts ../our-texts.txt)
fi
script=$case_path.script
input=/dev/null
if [ "$from_stdin" = "--stdin" ]; then
    script=-
    input=$case_path.script
fi
# The limit holds for the program alone, set as a user's shell sets it (the
# signal of a file too large left as it is); what it prints goes through
# pipes, which the limit does not bound.
fsize=unlimited
[ -f "$case_path.fsize" ] && fsize=$(cat "$case_path.fsize")
set -o pipefail
{
    (cd "$work/run" && ulimit -f "$fsize" && export XDG_DATA_HOME="$work/data" &&
        exec "$binary" script "$script" "${texts[@]}" <"$input" 2>&1 1>&3 3>&-) | sed "s#$work#WORK#g" >"$work/stderr"
} 3>&1 | cat >"$work/stdout"
status=$?
set +o pipefail

failed=0
expected_status=0
[ -f "$case_path.status" ] && expected_status=$(cat "$case_path.status")
if [ "$status" != "$expected_status" ]; then
    echo "$name: exit status $status, expected $expected_status"
    failed=1
fi

# Compares one produced file with its expected one; keeps the produced one as
# .actual when they differ.
compare() {
    local produced=$1 expected=$2 label=$3
    if [ -f "$expected" ] && cmp -s "$produced" "$expected"; then
        return 0
    fi
    cp "$produced" "$expected.actual"
    echo "$name: $label differs; see $expected.actual"
    if [ -f "$expected" ]; then
        diff -a "$expected" "$expected.actual" | head -40
    fi
    failed=1
}

compare "$work/stdout" "$case_path.out" "standard output"
if [ -f "$case_path.err" ] || [ -s "$work/stderr" ]; then
    compare "$work/stderr" "$case_path.err" "standard error"
fi

# Compares the files of a folder with the expected ones of EXPECTED/.
compare_folder() {
    local folder=$1 expected=$2 what=$3
    local each file
    for each in "$folder"/* "$folder"/.[!.]*; do
        [ -e "$each" ] || continue
        file=$(basename "$each")
        [ -d "$expected" ] || mkdir -p "$expected"
        compare "$each" "$expected/$file" "$what $file"
    done
    for each in "$expected"/* "$expected"/.[!.]*; do
        [ -e "$each" ] || continue
        file=$(basename "$each")
        case $file in *.actual) continue ;; esac
        if [ ! -e "$folder/$file" ]; then
            echo "$name: $what $file was not written"
            failed=1
        fi
    done
}

compare_folder "$work/run" "$case_path.files" "file"
compare_folder "$work/data/quorvane/unsaved" "$case_path.unsaved" "unsaved file"

[ $failed -eq 0 ] && echo "$name: as expected"
exit $failed
