// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "host/display_colours.h"

// How the window shows the screen; main.cpp fills these in from the command line.
struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // 0: the largest whole scale that fits on the desktop
    bool squarePixels = false;
};

struct WindowHostOptions {
    WindowOptions window;
    bool mute = false;
    Contrast contrast = Contrast::faithful;  // F12 switches it
};
