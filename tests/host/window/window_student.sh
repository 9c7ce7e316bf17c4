#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A student's lesson in the window of a real (virtual) X server: the title
# screen's frame where it belongs on the scaled and on a resized window, then
# S, a login, a section, C, text 1, one correction, F10, ENTER and the
# teacher's 1.
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x
start_program --scale 2

# At scale 2 the 320 x 200 screen fills 640 x 480: pixel (x, y) shows at
# x' = 2x + 1 and y' = floor((y + 0.5) * 2.4) at its middle. The title's
# frame runs from (60, 25) to (260, 65) in cyan on dark grey.
wait_for_pixel 20 321,61 00AAAA
frame="121,61 321,61 521,61 121,109 521,109 121,157 321,157 521,157"
beside="321,58 321,63 119,109 123,109 519,109 523,109 321,154 321,160 321,109 30,240"
[ "$(pixels $frame)" = "$(printf '00AAAA %.0s' $frame)" ] || fail "the frame is not where it belongs: $(pixels $frame)"
[ "$(pixels $beside)" = "$(printf '555555 %.0s' $beside)" ] || fail "cyan beside the frame: $(pixels $beside)"

# Wider, the picture keeps its shape in the middle, black bars either side.
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1000 480
wait_for_pixel 10 701,109 00AAAA
[ "$(pixels 10,240 989,240 190,240)" = "000000 000000 555555 " ] || fail "no bars: $(pixels 10,240 989,240 190,240)"
xdotool windowsize --sync "$window" 640 480
wait_for_pixel 10 321,61 00AAAA

log_in "BARDOX" "OPA"
press 1
wait_for_prompt exercise

# The exercise: the box stands on the first character, a small t that is
# due a capital. The correction shows in that cell.
cell="5,21 7,23 9,25 11,27 13,29 5,30 9,30 13,30 5,33 9,33 13,33 7,19"
shot
before=$(pixels $cell)
press Return
type_text "T"
for _ in $(seq 40); do
    shot
    [ "$(pixels $cell)" != "$before" ] && break
    sleep 0.25
done
[ "$(pixels $cell)" != "$before" ] || fail "the correction never showed"

end_lesson "ABARDOX.QV7"
check_score_file ABARDOX.QV7 "BARDOXOPA"
echo "PASS"
