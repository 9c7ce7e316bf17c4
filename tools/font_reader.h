// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Reads an 8 x 8 console font (PSF 1 or 2, with a Unicode table), as the
// console-setup packages install them, gzip-compressed.

inline constexpr int kGlyphPx = 8;
// Row 0 is the top; bit 7 of a row is its left pixel.
using Bitmap = std::array<std::uint8_t, kGlyphPx>;

struct Font {
    std::vector<Bitmap> glyphs;
    // Only single characters count; the font's character sequences are skipped.
    std::unordered_map<char32_t, std::size_t> glyphOfCharacter;
};

// The uncompressed bytes of a gzip file (a file that is not compressed is read
// as it is); nothing and the reason when it cannot be read.
std::optional<std::string> readGzip(const char* path, std::string& error);

// Nothing and the reason when the data is no PSF font, its glyphs are not
// 8 x 8, it has no Unicode table or it is cut short.
std::optional<Font> parseFont(std::string_view data, std::string& error);
