// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks the column arithmetic and the strict number reading that the score file format rests on.
TEST(ZoneFill, TakesTheLineToTheNextFourteenColumns)
{
    struct Case {
        std::size_t lineLength;
        std::size_t blanks;
    };
    // The fill is 14 minus the remainder of the length by 14: 53 leaves 11, so 3 blanks follow. A
    // line already at a zone's end gets 14 blanks, never 0.
    const Case cases[] = {{0, 14}, {1, 13}, {11, 3}, {13, 1}, {14, 14}, {15, 13}, {42, 14}, {53, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(zoneFill(c.lineLength), c.blanks) << "after " << c.lineLength;
    }
}

TEST(DecimalNumber, TakesOnlyDigitsUpToTheirLimit)
{
    struct Case {
        std::string text;
        std::size_t maxDigits;
        std::optional<int> value;
    };
    // The limit counts digits, not value, so "007" passes with three and "1000" fails.
    const Case cases[] = {
        {"0", 1, 0},
        {"007", 3, 7},
        {"255", 3, 255},
        {"1000", 3, std::nullopt},
        {"999999999", 9, 999999999},
        {"", 3, std::nullopt},
        {"12a", 3, std::nullopt},
        {"-1", 3, std::nullopt},
        {" 1", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimalNumber(c.text, c.maxDigits), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
