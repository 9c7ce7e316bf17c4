// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Low byte first: 0xFFFE in two bytes becomes FE FF.
std::string littleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return text;
}

// All eight rows of a glyph hold its number, so a bitmap read from a wrong offset shows at once.
// The number is cut to a byte and would repeat after 256 glyphs.
std::string glyphBytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bytes += std::string(kGlyphPx, static_cast<char>(glyph));
    }
    return bytes;
}

// 256 glyphs, each row holding its own number; glyph 65 is "A", and glyph 66
// "B" and then a sequence that does not count.
std::string psf1Font()
{
    // The header is two bytes of signature, the mode 0x02 for 256 glyphs with a table, and the
    // height 8.
    std::string font = std::string("\x36\x04\x02\x08", 4) + glyphBytes(256);
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 65) {
            font += littleEndian('A', 2);
        } else if (glyph == 66) {
            font += littleEndian('B', 2) + littleEndian(0xFFFE, 2) + littleEndian('C', 2);
        }
        // Each glyph needs its end mark, even one without characters, because the reader tells the
        // glyphs' entries apart by counting these marks.
        font += littleEndian(0xFFFF, 2);
    }
    return font;
}

// Eight fields of four bytes, 32 in all, which is also the header size written in the third. The
// count is only what the header claims, so a case can promise more glyphs than follow it.
std::string psf2Header(std::uint32_t flags, std::uint32_t count, std::uint32_t heightPx)
{
    return std::string("\x72\xB5\x4A\x86", 4) + littleEndian(0, 4) + littleEndian(32, 4) +
           littleEndian(flags, 4) + littleEndian(count, 4) + littleEndian(8, 4) + littleEndian(heightPx, 4) +
           littleEndian(8, 4);
}

// Two glyphs: "é" in UTF-8, and "A" followed by a sequence that does not count.
std::string psf2Font()
{
    // The literal is split after \xFF because a hex escape takes in every hex digit after it, and
    // A is one.
    return psf2Header(1, 2, 8) + glyphBytes(2) + "\xC3\xA9\xFF" + "A\xFE" + "Z\xFF";
}

TEST(FontReader, ReadsTheGlyphsAndTheSingleCharactersOfBothVersions)
{
    std::string error;
    const std::optional<Font> one = parseFont(psf1Font(), error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ(one->glyphs.size(), 256u);
    // Glyph 65 begins at byte 4 + 65 * 8 = 524.
    EXPECT_EQ(one->glyphs[65], (Bitmap{65, 65, 65, 65, 65, 65, 65, 65}));
    EXPECT_EQ(one->glyphOfCharacter.at(U'A'), 65u);
    EXPECT_EQ(one->glyphOfCharacter.at(U'B'), 66u);
    // C stands after the sequence mark 0xFFFE, so it must not be found as a character of its own.
    EXPECT_EQ(one->glyphOfCharacter.count(U'C'), 0u);

    const std::optional<Font> two = parseFont(psf2Font(), error);
    ASSERT_TRUE(two) << error;
    EXPECT_EQ(two->glyphs.size(), 2u);
    EXPECT_EQ(two->glyphOfCharacter.at(U'é'), 0u);
    EXPECT_EQ(two->glyphOfCharacter.at(U'A'), 1u);
    EXPECT_EQ(two->glyphOfCharacter.count(U'Z'), 0u);
}

TEST(FontReader, SaysWhyAFontCannotBeUsed)
{
    struct Case {
        const char* what;
        std::string data;
        std::string error;
    };
    const std::string one = psf1Font();
    const std::string two = psf2Font();
    // The reader reports the first check that does not hold, so each case passes the checks before
    // the one it is for. Three glyphs after a 32-byte header need 56 bytes, for example, and the
    // case with two has 48. The table cases lose just the last byte: half of the final 0xFFFF in
    // version 1, the final 0xFF in version 2.
    const Case cases[] = {
        {"no font", "hello", "the font is no PSF font"},
        {"empty", "", "the font is no PSF font"},
        {"version 1, 16 pixels high", std::string("\x36\x04\x02\x10", 4) + glyphBytes(256),
         "the font's glyphs are not 8 pixels high"},
        {"version 1 without a table", std::string("\x36\x04\x00\x08", 4) + glyphBytes(256),
         "the font has no Unicode table"},
        {"version 1 cut in the glyphs", one.substr(0, 100), "the font is truncated"},
        {"version 1 cut in the table", one.substr(0, one.size() - 1),
         "the font's Unicode table is truncated"},
        {"version 2 cut in the header", two.substr(0, 20), "the font is truncated"},
        {"version 2, 16 pixels high", psf2Header(1, 2, 16) + glyphBytes(2),
         "the font's glyphs are not 8 x 8 pixels"},
        {"version 2 without a table", psf2Header(0, 2, 8) + glyphBytes(2), "the font has no Unicode table"},
        {"version 2 cut in the glyphs", psf2Header(1, 3, 8) + glyphBytes(2), "the font is truncated"},
        {"version 2 with too many glyphs", psf2Header(1, 70000, 8), "the font is truncated"},
        {"version 2 cut in the table", two.substr(0, two.size() - 1),
         "the font's Unicode table is truncated"},
    };
    for (const auto& c : cases) {
        // New for each case, so that a message left by the one before cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(parseFont(c.data, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(FontReader, ReadsGzipFilesAndSaysWhenItCannot)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "font_reader_test";
    std::filesystem::create_directories(folder);
    const std::string packed = (folder / "font.psf.gz").string();
    gzFile file = gzopen(packed.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string font = psf2Font();
    gzwrite(file, font.data(), static_cast<unsigned>(font.size()));
    // Closing writes out what is still buffered and the gzip trailer; the file is not complete
    // before it.
    gzclose(file);

    std::string error;
    EXPECT_EQ(readGzip(packed.c_str(), error), font);

    // A gzip header followed by no deflate data.
    const std::string broken = (folder / "broken.psf.gz").string();
    std::ifstream whole(packed, std::ios::binary);
    // The extra parentheses round the first argument keep this from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The ten bytes kept are the gzip header. They are needed because zlib hands back a file
    // without one as it stands, with no error. The 0xFF after them names a block type deflate does
    // not have, so reading fails. The stream is a temporary and is closed at the end of this line,
    // before the file is read.
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 10) << std::string(40, '\xFF');
    EXPECT_FALSE(readGzip(broken.c_str(), error));
    EXPECT_EQ(error, "cannot read the font (not gzip data?)");

    EXPECT_FALSE(readGzip((folder / "missing.psf.gz").string().c_str(), error));
    EXPECT_EQ(error, "cannot open the font");
    std::filesystem::remove_all(folder);
}

}  // namespace
