// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/screen.h"

// A score file that the lesson's folder refused is said on standard error,
// which nobody reads when the lesson was started from the desktop: the window
// says it too, on a screen of its own after the lesson's error report, in the
// lesson's letters and colours.
//
// Its words come from what standard error was told: each line "quorvane:
// could not write NAME in FOLDER: why; the score was kept as PATH", or, when
// the score could not be kept either, that line and the score's lines after
// it. Each clause stands on rows of its own, wrapped at 40 columns; what does
// not fit on the screen is left off.
Screen unsavedScoreScreen(const std::string& said);
