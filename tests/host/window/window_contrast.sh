#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The high-contrast view in a real (virtual) X server: --contrast high shows
# white text on black and the frame and box in a bright blue, F12 switches
# between the two views without the lesson seeing it (a login typed around it
# stays whole), and the contrast ratios measured on the window's own pixels
# reach 7 : 1 for the text and 3 : 1 for the box against text and background,
# idle and while the lesson waits for a correction.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x

# ratio RRGGBB RRGGBB: the WCAG contrast ratio of two colours, as 12.34.
ratio()
{
    local a=$1 b=$2
    awk -v r1=$((16#${a:0:2})) -v g1=$((16#${a:2:2})) -v b1=$((16#${a:4:2})) \
        -v r2=$((16#${b:0:2})) -v g2=$((16#${b:2:2})) -v b2=$((16#${b:4:2})) '
        function lin(v) { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ^ 2.4 }
        function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
        BEGIN {
            x = lum(r1, g1, b1); y = lum(r2, g2, b2)
            if (x < y) { t = x; x = y; y = t }
            printf "%.2f", (x + 0.05) / (y + 0.05)
        }'
}

# at_least WHAT RATIO LEAST: fails unless RATIO >= LEAST.
at_least()
{
    echo "$1: $2 : 1"
    awk -v r="$2" -v least="$3" 'BEGIN { exit !(r >= least) }' || fail "$1 is $2 : 1, under $3 : 1"
}

# At scale 2 pixel (x, y) shows at x' = 2x + 1, y' = floor((y + 0.5) * 2.4).
# The title: "V" of "Version 2.0" lights (0, 1), not (3, 1); the frame runs
# through (160, 25).
start_program --scale 2 --contrast high --mute
wait_for_pixel 20 321,61 0090E0
read -r text background frame <<<"$(pixels 1,3 7,3 321,61)"
[ "$text $background" = "FFFFFF 000000" ] || fail "the title's text is $text on $background"
at_least "title, text against the background" "$(ratio "$text" "$background")" 7
at_least "title, frame against the text" "$(ratio "$frame" "$text")" 3
at_least "title, frame against the background" "$(ratio "$frame" "$background")" 3

press F12
wait_for_pixel 10 321,61 00AAAA
[ "$(pixels 1,3 7,3)" = "AAAAAA 555555 " ] || fail "F12 does not bring the faithful colours: $(pixels 1,3 7,3)"
press F12
wait_for_pixel 10 321,61 0090E0

# F12 while the login name is typed never reaches the line entry.
wait_for_prompt title
press S
wait_for_prompt login
type_text "BAR"
press F12 F12
type_text "DOX"
press Return
wait_for_prompt section
type_text "OPA"
press Return
wait_for_prompt directions
press C
wait_for_prompt menu
press 1
wait_for_prompt exercise

# The box on row 2, column 1, over the text: its right side (7, 11) and
# bottom (3, 15); the "i" of row 2, column 3 lights (19, 10), not (17, 10).
box="15,27 7,37"
measure()
{
    shot
    read -r text background <<<"$(pixels 39,25 35,25)"
    [ "$text $background" = "FFFFFF 000000" ] || fail "$1: the text is $text on $background"
    for side in $(pixels $box); do
        [ "$side" = "0090E0" ] || fail "$1: the box shows $side, not whole: $(pixels $box)"
        at_least "$1, box against the text" "$(ratio "$side" "$text")" 3
        at_least "$1, box against the background" "$(ratio "$side" "$background")" 3
    done
    at_least "$1, text against the background" "$(ratio "$text" "$background")" 7
}
measure "exercise"
press Return
wait_for_prompt correction
measure "waiting for the correction"
type_text "T"

end_lesson "ABARDOX.QV7"
check_score_file ABARDOX.QV7 "BARDOXOPA"
echo "PASS"
