// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The 8 x 8 glyphs of the PC character set, generated at build time from a
// packaged console font. Row 0 is the top; bit 7 of a row is its left pixel.
// No two codes share a bitmap but the blanks 0, 32 and 255, so the screen can
// be read back from its pixels.
using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, 256>& glyphTable();
