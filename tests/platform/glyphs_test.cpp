// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace {

// Checks the font table of 256 glyphs, each read as eight rows of eight pixels. Apart from the
// blank codes, each glyph must have some pixel set and differ from the others. The arrows are
// judged by their shape: pointingOf measures the pixels and works out a direction, so a redrawn
// arrow still passes if it points the right way. Failure messages carry the glyph drawn as text.
bool isBlankCode(int code)
{
    return code == 0 || code == 32 || code == 255;
}

// The highest bit is the leftmost pixel: column 0 tests 0x80 and column 7 tests 0x01. Row and
// column must be 0 to 7.
bool pixelOn(const Glyph& glyph, int row, int column)
{
    return (glyph[row] & (0x80 >> column)) != 0;
}

enum class Pointing { Up, Down, Right, Left, Nowhere };

// Directions are compared by name in the arrow test, so a failure prints a word instead of an enum
// value.
const char* nameOf(Pointing pointing)
{
    switch (pointing) {
        case Pointing::Up:
            return "up";
        case Pointing::Down:
            return "down";
        case Pointing::Right:
            return "right";
        case Pointing::Left:
            return "left";
        case Pointing::Nowhere:
            break;
    }
    return "nowhere";
}

// An arrow is a shaft with a head: its widest line across the shaft, the
// head, lies in the half of the point; the point is at most two pixels across,
// and so are at least three lines of shaft at the other end.
Pointing pointingOf(const Glyph& glyph)
{
    // These count the lit pixels of each row and column; gaps between them do not matter.
    std::array<int, 8> rowWidths{};
    std::array<int, 8> columnHeights{};
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (pixelOn(glyph, row, column)) {
                ++rowWidths[row];
                ++columnHeights[column];
            }
        }
    }
    // The shaft runs along the longer direction, so one column with more pixels than the fullest
    // row means a vertical arrow. A tie counts as horizontal.
    const bool vertical = *std::max_element(columnHeights.begin(), columnHeights.end()) >
                          *std::max_element(rowWidths.begin(), rowWidths.end());
    const std::array<int, 8>& across = vertical ? rowWidths : columnHeights;
    // Empty lines at both ends are skipped. For an empty glyph first ends at 8 and last at -1,
    // which the test of first against last below turns into Nowhere.
    int first = 0;
    while (first < 8 && across[first] == 0) {
        ++first;
    }
    int last = 7;
    while (last >= 0 && across[last] == 0) {
        --last;
    }
    const int head = static_cast<int>(std::max_element(across.begin(), across.end()) - across.begin());
    if (first >= last || across[head] <= 2 || 2 * head == first + last) {
        return Pointing::Nowhere;
    }
    const bool towardsStart = 2 * head < first + last;
    const int point = towardsStart ? first : last;
    const int step = towardsStart ? -1 : 1;
    int shaft = 0;
    for (int line = towardsStart ? last : first; across[line] > 0 && across[line] <= 2; line += step) {
        ++shaft;
    }
    if (across[point] > 2 || shaft < 3) {
        return Pointing::Nowhere;
    }
    if (vertical) {
        return towardsStart ? Pointing::Up : Pointing::Down;
    }
    return towardsStart ? Pointing::Left : Pointing::Right;
}

std::string picture(const Glyph& glyph)
{
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            text += pixelOn(glyph, row, column) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

}  // namespace

TEST(GlyphTable, OnlyTheBlanksAreEmptyAndNoTwoCodesLookAlike)
{
    const std::array<Glyph, 256>& glyphs = glyphTable();
    // Maps each bitmap to the first code that has it.
    std::map<Glyph, int> codeOfGlyph;
    for (int code = 0; code < 256; ++code) {
        if (isBlankCode(code)) {
            EXPECT_EQ(glyphs[code], Glyph{}) << "code " << code;
            // Blanks stay out of the map, or the second one would be reported as a lookalike of
            // the first.
            continue;
        }
        EXPECT_NE(glyphs[code], Glyph{}) << "code " << code << " is blank";
        // On a duplicate, emplace keeps the earlier entry, so at->second is the code seen before
        // and the message can name both.
        const auto [at, added] = codeOfGlyph.emplace(glyphs[code], code);
        EXPECT_TRUE(added) << "codes " << at->second << " and " << code << " look alike:\n"
                           << picture(glyphs[code]);
    }
}

TEST(GlyphTable, CodesTwentyFourToTwentySevenAreTheFourArrows)
{
    const std::array<Glyph, 256>& glyphs = glyphTable();
    const struct {
        int code;
        Pointing pointing;
    } cases[] = {{24, Pointing::Up}, {25, Pointing::Down}, {26, Pointing::Right}, {27, Pointing::Left}};
    for (const auto& c : cases) {
        EXPECT_STREQ(nameOf(pointingOf(glyphs[c.code])), nameOf(c.pointing)) << "code " << c.code << ":\n"
                                                                             << picture(glyphs[c.code]);
    }
}

TEST(GlyphTable, TrianglesAndLettersAreNoArrows)
{
    // The check above must tell an arrow from what the font might put in its place.
    const std::array<Glyph, 256>& glyphs = glyphTable();
    for (const int code : {16, 17, 30, 31, int{'A'}, int{'I'}, int{'-'}, 219}) {
        EXPECT_EQ(pointingOf(glyphs[code]), Pointing::Nowhere) << "code " << code << ":\n"
                                                               << picture(glyphs[code]);
    }
}
