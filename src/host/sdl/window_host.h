// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "host/sdl/window_options.h"
#include "lesson/lesson_state.h"

// Runs the program in a window: the lesson in real time, with the class's own
// texts, keys from the PC keyboard, tones on the audio device. Returns the
// program's exit status, or 1 when no window can be opened.
int runInWindow(const WindowHostOptions& options, const ClassTexts& classTexts);
