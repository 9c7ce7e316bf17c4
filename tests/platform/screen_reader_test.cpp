// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/glyphs.h"

namespace {

// Checks that text can be read back from the pixels of the screen alone. Pixels paints glyphs into
// a framebuffer and lets a test alter single pixels of a cell; cellCode and rowText then have to
// find the characters again. The tests fix what the reader goes by: the pixels in the text colour
// decide, other colours count as background, and a cell whose ink fits no glyph gives kNoGlyph, or
// code 0 in the text of a row.
constexpr std::uint8_t kText = 3;
constexpr std::uint8_t kDrawing = 1;

// A framebuffer painted by hand the way the writer paints a cell: the glyph's
// pixels in the ink, all the others in colour 0.
class Pixels {
public:
    Framebuffer& framebuffer() { return framebuffer_; }

    // The highest bit of a glyph's row is the leftmost pixel. Pixels without ink are set to 0, so
    // a second write replaces what the cell held.
    void write(int row, int column, unsigned char code, std::uint8_t ink = kText)
    {
        const Glyph& glyph = glyphTable()[code];
        forEachPixel(row, column, [&](int dy, int dx, std::uint8_t& pixel) {
            pixel = (glyph[dy] & (0x80 >> dx)) ? ink : 0;
        });
    }

    void write(int row, int column, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The cast keeps codes above 127 positive where char is signed, as they index the
            // glyph table. Text past the last column is not wrapped.
            write(row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]));
        }
    }

    void forEachPixel(int row, int column, const std::function<void(int, int, std::uint8_t&)>& change)
    {
        for (int dy = 0; dy < kCellPx; ++dy) {
            for (int dx = 0; dx < kCellPx; ++dx) {
                // Rows and columns count from 1 and pixels from 0, so column 40 starts at x = 39 *
                // kCellPx. The pixel is passed by reference, and the callback changes it in place.
                change(dy, dx, framebuffer_.at(kCellPx * (column - 1) + dx, kCellPx * (row - 1) + dy));
            }
        }
    }

    int code(int row, int column, int textColour = kText) const
    {
        return cellCode(framebuffer_, row, column, textColour);
    }

private:
    Framebuffer framebuffer_{};
};

}  // namespace

TEST(ScreenReader, EveryCodeReadsBackAndTheBlanksReadAsBlank)
{
    Pixels screen;
    for (int code = 0; code < 256; ++code) {
        screen.write(1 + code / kTextColumns, 1 + code % kTextColumns, static_cast<unsigned char>(code));
    }
    for (int code = 0; code < 256; ++code) {
        // Codes 0 and 255 show no ink, just like the space, so the three can't be told apart and
        // read as ' '.
        const int expected = code == 0 || code == 255 ? ' ' : code;
        EXPECT_EQ(screen.code(1 + code / kTextColumns, 1 + code % kTextColumns), expected) << "code " << code;
    }
    EXPECT_EQ(rowText(screen.framebuffer(), 1).substr(24, 8), "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F");
}

TEST(ScreenReader, ReadsTheCornersOfTheGrid)
{
    Pixels screen;
    screen.write(1, 1, "Q");
    screen.write(1, 40, "W");
    screen.write(25, 1, "E");
    screen.write(25, 40, "R");
    EXPECT_EQ(screen.code(1, 1), 'Q');
    EXPECT_EQ(screen.code(1, 40), 'W');
    EXPECT_EQ(screen.code(25, 1), 'E');
    EXPECT_EQ(screen.code(25, 40), 'R');
    EXPECT_EQ(screen.code(24, 40), ' ');
}

TEST(ScreenReader, DrawingsAroundTextDoNotHideIt)
{
    Pixels screen;
    screen.write(5, 10, "A");
    // A drawing in another colour over every background pixel of the cell.
    screen.forEachPixel(5, 10, [](int, int, std::uint8_t& pixel) {
        if (pixel == 0) {
            pixel = kDrawing;
        }
    });
    EXPECT_EQ(screen.code(5, 10), 'A');

    // A cell holding nothing but a drawing reads as blank.
    screen.forEachPixel(6, 10, [](int dy, int, std::uint8_t& pixel) {
        if (dy == 7) {
            pixel = kDrawing;
        }
    });
    EXPECT_EQ(screen.code(6, 10), ' ');
}

TEST(ScreenReader, DamagedOrInvertedTextMatchesNoGlyph)
{
    const struct {
        unsigned char code;
        std::function<void(int, int, std::uint8_t&)> change;
        const char* what;
    } cases[] = {
        {'H',
         [](int dy, int, std::uint8_t& pixel) {
             if (dy >= 4)
                 pixel = 0;
         },
         "lower half erased"},
        {'A',
         [](int dy, int dx, std::uint8_t& pixel) {
             // The expected kNoGlyph needs this pixel to be inked in 'A'; clearing a background
             // pixel would change nothing.
             if (dy == 3 && dx == 0)
                 pixel = 0;
         },
         "one pixel erased"},
        {'E',
         [](int dy, int, std::uint8_t& pixel) {
             if (dy == 0)
                 pixel = kDrawing;
         },
         "a line in another colour across it"},
        {'A', [](int, int, std::uint8_t& pixel) { pixel = static_cast<std::uint8_t>(3 - pixel); },
         "inverted"},
        {'?', [](int, int, std::uint8_t& pixel) { pixel = static_cast<std::uint8_t>(3 - pixel); },
         "inverted"},
        {'5', [](int, int, std::uint8_t& pixel) { pixel = static_cast<std::uint8_t>(3 - pixel); },
         "inverted"},
    };
    for (const auto& c : cases) {
        Pixels screen;
        screen.write(12, 20, c.code);
        screen.forEachPixel(12, 20, c.change);
        EXPECT_EQ(screen.code(12, 20), kNoGlyph) << c.code << ", " << c.what;
    }
}

TEST(ScreenReader, AnInvertedCellOfAnInverseGlyphReadsAsItsPartner)
{
    // The pixels of these cells are exactly those of the partner glyph, so no
    // reader of pixels can tell them apart.
    const struct {
        unsigned char code;
        int shownInverted;
    } cases[] = {{' ', 219}, {219, ' '}, {7, 8}, {9, 10}, {220, 223}, {221, 222}};
    for (const auto& c : cases) {
        Pixels screen;
        screen.write(3, 3, c.code);
        screen.forEachPixel(
            3, 3, [](int, int, std::uint8_t& pixel) { pixel = static_cast<std::uint8_t>(3 - pixel); });
        EXPECT_EQ(screen.code(3, 3), c.shownInverted) << "code " << int{c.code};
    }
}

TEST(ScreenReader, ReadsTextOfTheGivenColourOnly)
{
    Pixels screen;
    screen.write(2, 2, 'K', kDrawing);
    EXPECT_EQ(screen.code(2, 2, kDrawing), 'K');
    // Looked at in the other colour, the cell has no ink at all, which makes it a blank and not
    // kNoGlyph.
    EXPECT_EQ(screen.code(2, 2, kText), ' ');
}

TEST(ScreenReader, RowTextGivesCodeZeroForCellsThatMatchNoGlyph)
{
    Pixels screen;
    // The literal is split because the hex escape would otherwise take in the B that follows as
    // another digit.
    screen.write(7, 1,
                 "HI \x1A"
                 "BOB");
    screen.write(7, 40, "!");
    screen.forEachPixel(7, 6, [](int dy, int, std::uint8_t& pixel) {
        if (dy < 2)
            pixel = 0;
    });
    // The damaged O in column 6 becomes code 0, added as a counted string because text taken from
    // a plain literal would end at its first zero.
    std::string expected =
        "HI \x1A"
        "B" +
        std::string(1, '\0') + "B";
    // Seven cells are filled so far, and 40 - 1 - 7 = 32 blanks bring the '!' to column 40.
    expected += std::string(kTextColumns - 1 - expected.size(), ' ') + "!";
    EXPECT_EQ(rowText(screen.framebuffer(), 7), expected);
    EXPECT_EQ(rowText(screen.framebuffer(), 8), std::string(kTextColumns, ' '));
}
