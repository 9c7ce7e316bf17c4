// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/plain_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Checks the small text helpers: trimming spaces at the end, counting with a singular or plural
// noun, and cutting a text file into lines.
TEST(PlainText, DropsOnlyTheTrailingBlanks)
{
    EXPECT_EQ(withoutTrailingBlanks("  OPA   "), "  OPA");
    EXPECT_EQ(withoutTrailingBlanks("A B"), "A B");
    EXPECT_EQ(withoutTrailingBlanks("    "), "");
    EXPECT_EQ(withoutTrailingBlanks(""), "");
    EXPECT_EQ(withoutTrailingBlanks("X\t "), "X\t") << "a blank is a space only";
}

TEST(PlainText, CountsInTheSingularForOneOnly)
{
    EXPECT_EQ(counted(0, "file"), "0 files");
    EXPECT_EQ(counted(1, "file"), "1 file");
    EXPECT_EQ(counted(2, "mistake"), "2 mistakes");
}

TEST(TextFileLines, TakesTheLinesOfAnyEditorWithoutTheirEnds)
{
    using Lines = std::vector<std::string_view>;
    // The byte order mark goes, each carriage return goes with its line feed, and the last line
    // end starts no further line. An empty line between two others is kept.
    EXPECT_EQ(textFileLines("\xEF\xBB\xBFTitle: A\r\n[T]he end\r\n"), (Lines{"Title: A", "[T]he end"}));
    EXPECT_EQ(textFileLines("KIM OPA\n\nLIN OPB"), (Lines{"KIM OPA", "", "LIN OPB"}));
    EXPECT_EQ(textFileLines(""), Lines{});
    EXPECT_EQ(textFileLines("A\xEF\xBB\xBF\n"), Lines{"A\xEF\xBB\xBF"})
        << "only a mark before the first line";
}

}  // namespace
