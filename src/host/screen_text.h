// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

// The screen as a script or a test of the page sees it: read from the pixels
// of the text colour.

// The 40 codes of a row (1-25); a cell that matches no glyph reads as code 0.
std::string rowCodes(const Screen& screen, int row);
// Codes as UTF-8, code 0 as U+FFFD.
std::string utf8OfRow(std::string_view codes);
// The 25 rows, each as |, its 40 cells and | on a line of its own.
std::string screenDump(const Screen& screen);
// Whether the codes stand on the screen within one row.
bool screenShows(const Screen& screen, std::string_view codes);
