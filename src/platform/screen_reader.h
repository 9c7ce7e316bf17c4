// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/screen.h"

// Reads text back from the pixels, by matching each cell's pixels of the text
// colour against the glyph table; pixels of other colours are drawings and do
// not hide a character. Nothing keeps a shadow copy of the text. Rows and
// columns count from 1.

inline constexpr int kNoGlyph = -1;

// The code shown in the cell: 32 for a cell without text-colour pixels,
// kNoGlyph when they match no glyph (partly erased, or shown inverted). The
// blank codes 0 and 255 read as 32. A few glyphs are the inverse of another
// (a blank and █, • and ◘, ○ and ◙, ▄ and ▀, ▌ and ▐), so such a
// cell shown inverted reads as its partner. `textColour` is the colour read as
// text; the screen writes text in kTextColour only, and tests read drawings of
// the other colours with it.
int cellCode(const Framebuffer& framebuffer, int row, int column, int textColour = kTextColour);

// The 40 codes of one row; a cell that matches no glyph reads as code 0, which
// no drawn character can show (its glyph is blank and reads as 32).
std::string rowText(const Framebuffer& framebuffer, int row, int textColour = kTextColour);
