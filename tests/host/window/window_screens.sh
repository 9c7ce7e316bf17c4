#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every screen where the lesson waits, in the window at rest, is the picture
# that `quorvane script` snaps of it: the window, which sleeps while the lesson
# rests, shows what the lesson drew after each pause, and its own key F12
# works while it sleeps. The lesson runs once headless to make the pictures,
# then once in the window (square pixels at scale 1, so that a window pixel is
# a picture pixel), typed at as a student would; each screen is waited for by
# its pixels, and only then its keys are pressed.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools

# The corrections of "Do Me First" in eleven tries.
corrections="type P;key ENTER;wait MISTAKES TO CORRECT :  10   TRIES : 1;type O;key ENTER;type T;type PPPPPPPPPPPPPPPPPPPPPPPPPPP;key ENTER;type .
type PP;key ENTER;type Y;type ZZOOOOOOOOOOOOOOOOOOOOOOOOO;key ENTER;type ,;type PPPPP;key ENTER;type .
type PP;key ENTER;type I;type P;key ENTER;type ';type PPPPPPPPPPPPPPPPPPPPPPPP;key ENTER;type .
type ZOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO;key ENTER;type T;type ZPPPPPPPPP;key ENTER;type ."

# One row a screen: its picture, how the script snaps it, the commands that
# lead there from the screen before (script commands; `view` is the window's
# F12, which the script shows by the snap's --contrast instead), and whether
# the lesson only passes through it (a pause), so that the window may be past
# it by the time its picture is read.
screens=(
    "title||wait PRESS S TO START THE LESSON|"
    "login||type S;wait WRITE YOUR LOGIN NAME, PLEASE.|"
    "section||type X;key ENTER;wait WRITE YOUR CLASS SECTION, PLEASE|"
    "directions||type OPA;key ENTER;wait LOOK FOR CAPITAL LETTERS|pause"
    "directions_prompt||wait PRESS C TO CONTINUE|"
    "menu||type C;wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.|"
    "menu_high|--contrast high|view|"
    "menu||view|"
    "empty||type 8;wait THAT ONE IS EMPTY|pause"
    "menu||wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.|"
    "exercise||type 1;wait MISTAKES TO CORRECT|"
    "exercise_high|--contrast high|view|"
    "exercise||view|"
    "results||${corrections//$'\n'/;};wait YOU FOUND THEM ALL.|pause"
    "results_prompt||wait PRESS G TO CONTINUE|"
    "menu_done||type G;wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.|"
    "stop||key F10;wait PRESS <ENTER> PLEASE.|"
    "teacher||key ENTER;wait YOUR CHOICE:|"
)

# The pictures, headless.
mkdir -p "$work/snaps"
for row in "${screens[@]}"; do
    IFS='|' read -r name snap commands _ <<<"$row"
    IFS=';' read -ra steps <<<"$commands"
    for step in "${steps[@]}"; do
        [ "$step" = view ] || echo "$step"
    done
    # As long as a student takes at least to read it: the picture of what
    # the last screen showed has faded.
    echo "run 500ms"
    echo "snap ${snap:+$snap }$name.png"
done >"$work/snaps/screens.script"
printf 'type 1\nkey ENTER\n' >>"$work/snaps/screens.script"
(cd "$work/snaps" && "$quorvane" script screens.script >"$work/script.out" 2>&1) ||
    fail "the script runner: $(cat "$work/script.out")"

# The number of pixels in which the window differs from a picture. The
# exercise's blended box settles anywhere within the blender's hysteresis of
# its mean (12 levels a channel), where depends on when the keys came, so two
# hosts' boxes may be twice that apart: a pixel counts as the same within 10 %
# (text and background are 33 % apart, the dimmed box and the background 16 %).
differs_from()
{
    shot
    compare -fuzz 10% -metric AE "$work/shot.png" "$work/snaps/$1.png" null: 2>&1 || true
}

# Waits (at most 30 s) until the window shows the picture $1, or, when $2 is
# given, the picture $2 that comes after it.
wait_for_screen()
{
    for _ in $(seq 120); do
        [ "$(differs_from "$1")" = 0 ] && shown=$1 && return 0
        [ -n "${2:-}" ] && [ "$(differs_from "$2")" = 0 ] && shown=$2 && return 0
        sleep 0.25
    done
    cp "$work/shot.png" "${TMPDIR:-/tmp}/window_screens.$1.png"
    fail "the window never showed the screen $1: $(differs_from "$1") pixels differ" \
        "(it shows ${TMPDIR:-/tmp}/window_screens.$1.png)"
}

start_x
start_program --scale 1 --square-pixels --mute
for i in "${!screens[@]}"; do
    IFS='|' read -r name _ commands passing <<<"${screens[$i]}"
    IFS=';' read -ra steps <<<"$commands"
    for step in "${steps[@]}"; do
        case "$step" in
            "type "*) type_text "${step#type }" ;;
            "key ENTER") press Return ;;
            "key "*) press "${step#key }" ;;
            view) press F12 ;;
        esac
    done
    if [ -n "$passing" ]; then
        IFS='|' read -r next _ <<<"${screens[$((i + 1))]}"
        wait_for_screen "$name" "$next"
    else
        wait_for_screen "$name"
    fi
    if [ "$shown" = "$name" ]; then
        echo "$name: as the script runner shows it"
    else
        echo "$name: over before it was read (the window showed $shown next, as it should)"
    fi
done
type_text 1
press Return
wait_exit 30
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
echo "PASS"
