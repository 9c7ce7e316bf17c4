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
    for tool in xdotool import convert compare; do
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

# The prompts a student waits for, each as its row, column and length on the
# text grid and the screen it stands on in the pictures of prompt_pictures.
declare -A prompt_cells=(
    [title]="18 7 27"      # PRESS S TO START THE LESSON
    [login]="10 2 30"      # WRITE YOUR LOGIN NAME, PLEASE.
    [section]="10 1 32"    # WRITE YOUR CLASS SECTION, PLEASE
    [directions]="21 4 19" # PRESS C TO CONTINUE
    [menu]="21 1 40"       # PRESS THE NUMBER OF THE TEXT YOU CHOOSE.
    [exercise]="22 1 19"   # MISTAKES TO CORRECT
    [correction]="21 1 38" # TYPE THE CORRECT LETTER OR SYMBOL HERE
    [results]="21 1 19"    # PRESS G TO CONTINUE
    [stop]="20 1 21"       # PRESS <ENTER> PLEASE.
    [teacher]="19 1 14"    # YOUR CHOICE: ?
)

# The screen of every prompt as the script runner draws it, made once: what
# the prompts' pixels are compared with.
prompt_pictures()
{
    [ -d "$work/prompts" ] && return
    mkdir -p "$work/prompts"
    (cd "$work/prompts" && "$quorvane" script - >"$work/prompts/out" 2>&1 <<'EOF2'
wait PRESS S TO START THE LESSON
snap --exact title.png
type S
wait WRITE YOUR LOGIN NAME, PLEASE.
snap --exact login.png
type X
key ENTER
wait WRITE YOUR CLASS SECTION, PLEASE
snap --exact section.png
type OPA
key ENTER
wait PRESS C TO CONTINUE
snap --exact directions.png
type C
wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.
snap --exact menu.png
type 1
wait MISTAKES TO CORRECT :  10   TRIES : 0
snap --exact exercise.png
key ENTER
wait TYPE THE CORRECT LETTER OR SYMBOL HERE
snap --exact correction.png
type T
wait MISTAKES TO CORRECT :  9   TRIES : 1
type PPPPPPPPPPPPPPPPPPPPPPPPPPP
key ENTER
type .
type PP
key ENTER
type Y
type ZZOOOOOOOOOOOOOOOOOOOOOOOOO
key ENTER
type ,
type PPPPP
key ENTER
type .
type PP
key ENTER
type I
type P
key ENTER
type '
type PPPPPPPPPPPPPPPPPPPPPPPP
key ENTER
type .
type ZOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO
key ENTER
type T
type ZPPPPPPPPP
key ENTER
type .
wait PRESS G TO CONTINUE
snap --exact results.png
type G
wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.
key F10
wait PRESS <ENTER> PLEASE.
snap --exact stop.png
key ENTER
wait YOUR CHOICE:
snap --exact teacher.png
type 1
key ENTER
EOF2
    ) || fail "the script runner could not draw the prompts: $(cat "$work/prompts/out")"
}

# lit FILE X,Y ...: for each place, 1 where it shows the light of text (in
# either view), 0 where it shows the background.
lit()
{
    local file=$1 format="" hex
    shift
    for place in "$@"; do
        format+="%[hex:p{$place}] "
    done
    for hex in $(convert "$file" -format "$format" info:); do
        (($((16#${hex:0:2})) + $((16#${hex:2:2})) + $((16#${hex:4:2})) > 384)) && printf 1 || printf 0
    done
}

# Waits (at most 30 s) until the window shows the prompt $1, each pixel of
# its text cells as the script runner draws it, at any size of the window.
wait_for_prompt()
{
    prompt_pictures
    local row column length x y places=() shown=() width height
    read -r row column length <<<"${prompt_cells[$1]}"
    for ((y = (row - 1) * 8; y < row * 8; ++y)); do
        for ((x = (column - 1) * 8; x < (column + length - 1) * 8; ++x)); do
            places+=("$x,$y")
        done
    done
    local expected
    expected=$(lit "$work/prompts/$1.png" "${places[@]}")
    for _ in $(seq 120); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        width=$WIDTH
        height=$HEIGHT
        # The picture's place in the window: as large as fits at 4:3, centred.
        local pw=$width ph=$((width * 240 / 320))
        if ((width * 240 > height * 320)); then
            ph=$height
            pw=$((height * 320 / 240))
        fi
        local left=$(((width - pw) / 2)) top=$(((height - ph) / 2)) place
        shown=()
        for place in "${places[@]}"; do
            x=${place%,*}
            y=${place#*,}
            shown+=("$((left + (2 * x + 1) * pw / 640)),$((top + (2 * y + 1) * ph / 400))")
        done
        shot
        [ "$(lit "$work/shot.png" "${shown[@]}")" = "$expected" ] && return 0
        sleep 0.25
    done
    fail "the prompt of the screen $1 never showed"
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
# the class section and, once the directions' pause has ended, C; each once
# its screen shows it is asked for.
log_in()
{
    wait_for_prompt title
    press S
    wait_for_prompt login
    type_text "$1"
    press Return
    wait_for_prompt section
    type_text "$2"
    press Return
    wait_for_prompt directions
    press C
    wait_for_prompt menu
}

# F10, ENTER at the stop screen, and once the score file FILE is written, 1 at
# the teacher's menu: the program must then end with status 0.
end_lesson()
{
    press F10
    wait_for_prompt stop
    press Return
    wait_for_prompt teacher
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
