#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keys follow the keyboard layout in use: with the German layout (Y and Z
# swapped, Ü a key of its own, the apostrophe on Shift+#) a student logs in as
# MÜLLER and corrects "Do Me First" (capitals, commas, full stops, an
# apostrophe); the score file is AMÜLLER.QV7, the text at 100 %.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
command -v setxkbmap >/dev/null || fail "setxkbmap is not installed"
start_x
setxkbmap de
setxkbmap -query | grep -q "^layout: *de$" || fail "the layout is not German: $(setxkbmap -query)"
start_program --scale 2 --mute

wait_for_pixel 20 321,61 00AAAA
log_in "MÜLLER" "OPA"
press 1
wait_for_prompt exercise

# correct MOVES CHARACTER: moves the box, then RETURN and the right character.
correct()
{
    type_text "$1"
    press Return
    wait_for_prompt correction
    type_text "$2"
}
correct "" "T"
correct "PPPPPPPPPPPPPPPPPPPPPPPPPPP" "."
correct "PP" "Y"
correct "ZZOOOOOOOOOOOOOOOOOOOOOOOOO" ","
correct "PPPPP" "."
correct "PP" "I"
correct "P" "'"
correct "PPPPPPPPPPPPPPPPPPPPPPPP" "."
correct "ZOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO" "T"
correct "ZPPPPPPPPP" "."
wait_for_prompt results
type_text "G"
wait_for_prompt menu
end_lesson "AMÜLLER.QV7"
# The login stands in the file in the PC's character set: Ü is code 154.
check_score_file "AMÜLLER.QV7" $'M\x9aLLEROPA'
grep -q "^ 1\. PERCENT ACCURACY:  100"$'\r$' "$work/run/AMÜLLER.QV7" ||
    fail "text 1 is not at 100 %: $(sed -n 3p "$work/run/AMÜLLER.QV7")"
echo "PASS"
