# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the window tests and the idle benchmark: a virtual X server of its own, the program in it,
# keys typed at it and pixels read back from its window. Sourced, not run.
# The caller sets $quorvane (the binary) before sourcing.

skip=77

need_x_tools()
{
    if ! command -v Xvfb >/dev/null; then
        echo "SKIP: Xvfb is not installed (scripts/install-deps installs it)"
        exit "$skip"
    fi
    for tool in xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

fail()
{
    echo "FAIL: $*"
    if [ -s "$work/err" ]; then
        echo "--- the program's standard error:"
        tail -n 20 "$work/err"
    fi
    exit 1
}

work=$(mktemp -d)
xvfb_pid=
program_pid=

cleanup()
{
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells its number. With -noreset it
# keeps its settings (a keyboard layout set with setxkbmap) when the last
# client leaves.
start_x()
{
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
}

# Runs the program in $work/run, where its score file goes, with the
# variables of $program_env (NAME=VALUE ...) besides. The graphics libraries
# that the program loads at run time leave allocations behind at exit; leak
# checking is for the unit tests.
program_env=()
start_program()
{
    mkdir -p "$work/run"
    (cd "$work/run" &&
        exec env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
            "${program_env[@]}" "$quorvane" "$@" >"$work/out" 2>"$work/err") &
    program_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^QUORVANE$' | head -n 1) ||
        fail "no window appeared"
    xdotool windowfocus --sync "$window"
}

# Waits (at most $1 seconds) for the program to end; its status is then in
# $exit_status.
wait_exit()
{
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within $1 s"
    exit_status=0
    wait "$program_pid" || exit_status=$?
    program_pid=
}

shot()
{
    import -window "$window" "$work/shot.png"
}

# The colour of window pixels, as RRGGBB each: pixels X,Y X,Y ...
pixels()
{
    local format=""
    for place in "$@"; do
        format+="%[hex:p{$place}] "
    done
    convert "$work/shot.png" -format "$format" info:
}

# Waits (at most $1 seconds) until the window pixel $2 shows colour $3.
wait_for_pixel()
{
    for _ in $(seq $(($1 * 4))); do
        shot
        [ "$(pixels "$2" | tr -d ' ')" = "$3" ] && return 0
        sleep 0.25
    done
    fail "pixel $2 never showed $3 (it shows $(pixels "$2"))"
}

# Types text at the window, as a student would.
type_text()
{
    xdotool type --delay 60 "$1"
}

press()
{
    xdotool key --delay 60 "$@"
}

# From the title screen to the menu of texts, as a student: S, the login name,
# the class section and, after the directions' pause, C.
log_in()
{
    press S
    type_text "$1"
    press Return
    type_text "$2"
    press Return
    sleep 1.5
    press C
    sleep 0.5
}

# F10, ENTER at the stop screen, and once the score file FILE is written, 1 at
# the teacher's menu: the program must then end with status 0.
end_lesson()
{
    press F10
    sleep 1
    press Return
    for _ in $(seq 100); do
        [ -f "$work/run/$1" ] && break
        sleep 0.2
    done
    type_text "1"
    press Return
    wait_exit 30
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
}

# A score file has twelve lines, each ended by CR LF.
check_score_file()
{
    local file="$work/run/$1"
    [ -f "$file" ] || fail "no score file $1 (the directory holds: $(ls "$work/run"))"
    local lines crlf
    lines=$(wc -l <"$file")
    crlf=$(grep -c $'\r$' "$file" || true)
    [ "$lines" -eq 12 ] || fail "the score file has $lines lines, not 12"
    [ "$crlf" -eq 12 ] || fail "only $crlf of its lines end in CR LF"
    head -n 1 "$file" | grep -q "$2" || fail "its first line lacks $2: $(head -n 1 "$file")"
}
