// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL.h>

// On X11 a window destroyed from outside, or a lost connection to the X
// server, ends the process by default. Guarded, it only marks the window as
// lost, so that the program can keep its score and end as after a close; a
// lost window is then left alone (not destroyed, SDL not shut down).
void guardX11Window(SDL_Window* window);
bool x11WindowLost();
