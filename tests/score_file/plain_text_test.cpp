// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/plain_text.h"

#include <gtest/gtest.h>

namespace {

// Checks two small text helpers, one that cuts spaces off the end of a text and one that puts a
// number before a noun.
TEST(PlainText, DropsOnlyTheTrailingBlanks)
{
    EXPECT_EQ(withoutTrailingBlanks("  OPA   "), "  OPA");
    EXPECT_EQ(withoutTrailingBlanks("A B"), "A B");
    EXPECT_EQ(withoutTrailingBlanks("    "), "");
    EXPECT_EQ(withoutTrailingBlanks(""), "");
    EXPECT_EQ(withoutTrailingBlanks("X\t "), "X\t") << "a blank is a space only";
}

// The plural is a plain "s" added to the noun, and zero takes it too.
TEST(PlainText, CountsInTheSingularForOneOnly)
{
    EXPECT_EQ(counted(0, "file"), "0 files");
    EXPECT_EQ(counted(1, "file"), "1 file");
    EXPECT_EQ(counted(2, "mistake"), "2 mistakes");
}

}  // namespace
