// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/unsaved_score_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/screen_text.h"

namespace {

// Gives unsavedScoreScreen an error message as a program would print it, then reads the finished
// screen back as 25 UTF-8 rows without their trailing blanks. The tests compare those rows with
// the expected layout: a rearranged message at the top and two fixed lines near the bottom. The
// list counts from 0, so shown[21] is screen row 22.
std::vector<std::string> rows(const Screen& screen)
{
    std::vector<std::string> shown;
    for (int row = 1; row <= 25; ++row) {
        std::string text = utf8OfRow(rowCodes(screen, row));
        // For a blank row find_last_not_of gives npos; adding 1 wraps it to 0, so the whole row is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        shown.push_back(text);
    }
    return shown;
}

TEST(UnsavedScoreNotice, SaysWhatFailedAndWhereTheScoreWent)
{
    const std::string said =
        "quorvane: could not write ABARDOX.QV7 in /home/anna/QUORVANE: Permission denied; the score was kept "
        "as /home/anna/.local/share/quorvane/unsaved/ABARDOX 2027-01-03 08-55-40.QV7\n";
    const std::vector<std::string> shown = rows(unsavedScoreScreen(said));
    // The program's name is dropped, and the semicolon starts a new paragraph with a capital
    // letter. The long path is broken after a slash.
    const std::vector<std::string> expected = {
        "THE SCORE WAS NOT SAVED IN ITS FOLDER",
        "",
        "Could not write ABARDOX.QV7 in",
        "/home/anna/QUORVANE: Permission denied",
        "",
        "The score was kept as",
        "/home/anna/.local/share/quorvane/",
        "unsaved/ABARDOX 2027-01-03 08-55-40.QV7",
    };
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(shown[row], expected[row]) << "row " << row + 1;
    }
    // The message takes 8 rows, so this covers rows 9 to 21, down to the line for the teacher.
    for (std::size_t row = expected.size(); row < 21; ++row) {
        EXPECT_EQ(shown[row], "") << "row " << row + 1;
    }
    EXPECT_EQ(shown[21], "PLEASE SHOW THIS TO THE TEACHER.");
    EXPECT_EQ(shown[23], "PRESS A KEY OR CLICK TO CLOSE");
}

// Not kept either: the score's own lines, as many as fit above the answer.
TEST(UnsavedScoreNotice, ShowsTheScoreThatCouldNotBeKept)
{
    std::string said =
        "quorvane: could not write ABARDOX.QV7 in /srv/class: No space left on device; nor could "
        "the score be kept: there is no home folder; here it is:\n";
    for (int line = 1; line <= 12; ++line) {
        said += "LINE " + std::to_string(line) + "\n";
    }
    const std::vector<std::string> shown = rows(unsavedScoreScreen(said));
    EXPECT_EQ(shown[2], "Could not write ABARDOX.QV7 in");
    EXPECT_EQ(shown[3], "/srv/class: No space left on device");
    // This row is exactly 40 characters long, so the next word wraps.
    EXPECT_EQ(shown[5], "Nor could the score be kept: there is no");
    EXPECT_EQ(shown[6], "home folder");
    EXPECT_EQ(shown[8], "Here it is:");
    EXPECT_EQ(shown[10], "LINE 1");
    EXPECT_EQ(shown[20], "LINE 11");
    EXPECT_EQ(shown[21], "PLEASE SHOW THIS TO THE TEACHER.");
    EXPECT_EQ(shown[23], "PRESS A KEY OR CLICK TO CLOSE");
}

// A folder's name in UTF-8 shows in the PC's characters; what the screen
// would act on rather than draw (a note is code 13, a line end) shows as "?".
TEST(UnsavedScoreNotice, ShowsAFolderNameInThePcsCharacters)
{
    const std::string said = "quorvane: could not write AMÜLLER.QV7 in /home/müller/♪: Permission denied\n";
    const std::vector<std::string> shown = rows(unsavedScoreScreen(said));
    EXPECT_EQ(shown[2], "Could not write AMÜLLER.QV7 in");
    // The note is several bytes in UTF-8 but shows as a single "?", and the text after it is kept.
    EXPECT_EQ(shown[3], "/home/müller/?: Permission denied");
}

}  // namespace
