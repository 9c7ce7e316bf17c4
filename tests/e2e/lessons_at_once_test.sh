#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lessons of several programs that end together in one folder, as in a lab
# whose computers share it: students whose logins share their first six
# letters, and one student at two computers. Round after round, every lesson's
# file is whole and there exactly once: the latest of each student under a
# name of the rule that its line 1 carries, the ones it replaced in earlier/.
#   lessons_at_once_test.sh BINARY
set -u
quorvane=$1
. "$(dirname "$0")/../support/scratch.sh"

rounds=10
logins=(PUPIL01 PUPIL02 PUPIL03 PUPIL04 PUPIL05 PUPIL06 PUPIL07 PUPIL01)
mkdir "$work/class"
for round in $(seq 1 $rounds); do
    pids=()
    for k in "${!logins[@]}"; do
        moment=$(printf '2000-03-14 10:%02d:%02d' "$round" $((k * 2)))
        printf 'clock %s.00\nwait PRESS S TO START THE LESSON\ntype S%s\nkey ENTER\n%s\n' "$moment" \
            "${logins[$k]}" 'wait WRITE YOUR CLASS SECTION, PLEASE' >"$work/$k.script"
        printf 'type OPA\nkey ENTER\nwait PRESS C TO CONTINUE\nkey F10\nwait PRESS <ENTER> PLEASE.\n' \
            >>"$work/$k.script"
        printf 'key ENTER\nwait YOUR CHOICE:\ntype 1\nkey ENTER\nrun 5s\n' >>"$work/$k.script"
        (cd "$work/class" && exec "$quorvane" script "$work/$k.script" >"$work/$k.out" 2>&1 </dev/null) &
        pids+=($!)
    done
    for k in "${!pids[@]}"; do
        wait "${pids[$k]}" || fail "round $round, ${logins[$k]}: $(cat "$work/$k.out")"
    done
done

# Each file as "LOGIN+SECTION DATE    TIME", from line 1.
lessonOf() { tr -d '\r' <"$1" | head -1 | awk '{ print $4, $2 "    " $3 }'; }
found=()
for file in "$work/class"/* "$work/class"/.[!.]*; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    [ "$name" = earlier ] && continue
    [[ "$name" =~ ^APUPIL0[1-9]?\.QV7$ ]] || fail "$name is no name of the rule"
    [ "$(head -c ${#name} "$file")" = "$name" ] || fail "line 1 of $name names another file"
    [ "$(tr -d '\r' <"$file" | wc -l)" -eq 12 ] || fail "$name is cut"
    found+=("$(lessonOf "$file")")
done
[ ${#found[@]} -eq 7 ] || fail "${#found[@]} files for the 7 students"
for file in "$work/class/earlier"/*; do
    [ -e "$file" ] || continue
    [ "$(tr -d '\r' <"$file" | wc -l)" -eq 12 ] || fail "earlier/$(basename "$file") is cut"
    found+=("$(lessonOf "$file")")
done
# Each lesson began at a moment of its own: every one is there, none twice.
[ ${#found[@]} -eq $((rounds * ${#logins[@]})) ] || fail "${#found[@]} files kept of $((rounds * ${#logins[@]}))"
twice=$(printf '%s\n' "${found[@]}" | sort | uniq -d)
[ -z "$twice" ] || fail "kept twice: $twice"
lessonsOf() { printf '%s\n' "${found[@]}" | grep -c "^$1OPA "; }
[ "$(lessonsOf PUPIL01)" -eq $((rounds * 2)) ] || fail "$(lessonsOf PUPIL01) lessons of PUPIL01 kept"
[ "$(lessonsOf PUPIL07)" -eq $rounds ] || fail "$(lessonsOf PUPIL07) lessons of PUPIL07 kept"
echo PASS
