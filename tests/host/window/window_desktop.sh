#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the window says at its start, one line for each thing worth saying and
# nothing else: a --scale too large for the desktop opens at the largest scale
# that fits; without a sound device the lesson runs silent (and the sound
# library's own messages stay off standard error).
set -u
quorvane=$1
. "$(dirname "$0")/x_server.sh"
need_x_tools
start_x

# end_program: asks the program to end as a signal would; it ends with status 0.
end_program()
{
    kill -TERM "$program_pid"
    wait_exit 30
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
}

# The 1280 x 1024 desktop holds scale 4 (1280 x 960), not 16 (5120 x 3840).
start_program --scale 16 --mute
wait_for_pixel 20 641,122 00AAAA
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = "1280x960" ] || fail "the window is $geometry, not 1280x960"
end_program
expected="quorvane: --scale 16 does not fit on the desktop (1280 x 1024), the window opens at scale 4"
[ "$(cat "$work/err")" = "$expected" ] || fail "standard error reads: $(cat "$work/err")"

# ALSA with a configuration that knows no device.
: >"$work/no-sound.conf"
program_env=(SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/no-sound.conf")
start_program --scale 1
wait_for_pixel 20 160,30 00AAAA
end_program
expected="quorvane: no sound device, the lesson runs silent"
[ "$(cat "$work/err")" = "$expected" ] || fail "standard error reads: $(cat "$work/err")"
echo "PASS"
