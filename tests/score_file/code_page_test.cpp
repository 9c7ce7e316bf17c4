// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The tests turn code page 437 bytes into UTF-8 and back, and pin down which text has no way back.
// The first walks through all 256 codes one by one and then as a single string, and needs each
// code to have a character of its own, since two codes sharing one could not both return. A table
// then fixes single characters, including the glyphs of the codes below 32. The last two tests
// expect nullopt for the whole text, first for malformed UTF-8 and then for valid characters that
// the page lacks.
TEST(CodePage, EveryCodeGoesToUtf8AndBack)
{
    std::string allCodes;
    std::set<std::string> seen;
    for (int code = 0; code < 256; ++code) {
        const std::string one(1, static_cast<char>(code));
        allCodes += one;
        const std::string utf8 = utf8FromCodes(one);
        EXPECT_TRUE(seen.insert(utf8).second) << "code " << code << " shares its character";
        EXPECT_EQ(codesFromUtf8(utf8), one) << "code " << code;
        EXPECT_EQ(codeOfUnicode(unicodeOfCode(static_cast<unsigned char>(code))), code) << "code " << code;
    }
    EXPECT_EQ(codesFromUtf8(utf8FromCodes(allCodes)), allCodes);
}

TEST(CodePage, CodesShowTheirCharacters)
{
    const struct {
        int code;
        std::string utf8;
    } cases[] = {
        {0, std::string(1, '\0')},
        {1, "☺"},
        {7, "•"},
        {13, "♪"},
        {24, "↑"},
        {25, "↓"},
        {26, "→"},
        {27, "←"},
        {31, "▼"},
        {' ', " "},
        {'~', "~"},
        {127, "⌂"},
        {128, "Ç"},
        {155, "¢"},
        {158, "₧"},
        {168, "¿"},
        {179, "│"},
        {201, "╔"},
        {224, "α"},
        {225, "ß"},
        {227, "π"},
        {234, "Ω"},
        {254, "■"},
        {255, "\u00A0"},
    };
    // Code 0 is the exception among the low codes: it stays a NUL character, while 1 to 31 become
    // glyphs.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8FromCodes(std::string(1, static_cast<char>(c.code))), c.utf8) << "code " << c.code;
    }
    // The expected bytes are written as separate literals because a hex escape takes every hex
    // digit after it: "\x80a" would be read as one escape.
    EXPECT_EQ(codesFromUtf8("Ça coûte 5¢ ½"),
              "\x80"
              "a co\x96te 5\x9B \xAB");
    EXPECT_EQ(codesFromUtf8(""), "");
}

TEST(CodePage, RejectsTextThatIsNotUtf8)
{
    // One bad byte fails the whole text, even after valid letters as in "AB\xC3". The overlong
    // forms both spell U+0020, and F4 90 80 80 would be U+110000, one past the last code point.
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"\x80", "a continuation byte alone"},
        {"AB\xC3", "a sequence cut short at the end"},
        {"\xE2\x94"
         "A",
         "a sequence cut short by a character"},
        {"\xC0\xA0", "an overlong blank"},
        {"\xE0\x80\xA0", "an overlong three-byte form"},
        {"\xED\xA0\x80", "a surrogate"},
        {"\xF4\x90\x80\x80", "beyond U+10FFFF"},
        {"\xF8\x88\x80\x80\x80", "a five-byte form"},
        {"\xFF", "a byte that UTF-8 never uses"},
        {"\xB0", "a code page byte, not its character"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codesFromUtf8(c.bytes), std::nullopt) << c.what;
    }
}

TEST(CodePage, RejectsCharactersOutsideTheCodePage)
{
    // Matching is by exact code point, not by looks: code 225 is U+00DF and not the Greek beta
    // U+03B2. U+0001 fails because code 1 stands for a smiley.
    const struct {
        std::string utf8;
        const char* what;
    } cases[] = {
        {"€", "euro sign"},
        {"ø", "o with stroke"},
        {"β", "beta, though 225 looks like it"},
        {"\u2126", "ohm sign, though 234 looks like it"},
        {"\x01", "a control character"},
        {"\t", "tab"},
        {"\x7F", "delete"},
        {"😀", "a character beyond the basic plane"},
        {"GOOD\u00E3", "a letter after valid ones"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codesFromUtf8(c.utf8), std::nullopt) << c.what;
    }
    EXPECT_EQ(codeOfUnicode(U'\u20AC'), std::nullopt);
    EXPECT_EQ(codeOfUnicode(U'\U0010FFFF'), std::nullopt);
}
