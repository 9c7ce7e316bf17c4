// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

using ::testing::HasSubstr;

// The host closes the program while the lesson stands where the actions left it.
int closeAt(LessonDriver& run)
{
    // The close request is queued behind the actions already given, so it comes only once they are
    // through. This also runs the lesson, so nothing can be queued for it afterwards; the result
    // is the exit status.
    run.then([&run] { run.m.pc.requestClose(); }).toTheEnd();
    return run.run();
}

TEST(CloseRequest, KeepsTheScoreOfALessonInProgress)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // Text 2 is begun but not finished when the close comes, so only the 100 of text 1 may count
    // in the score.
    finishText(run, 1).type("2\rF").waitFor("MISTAKES TO CORRECT :  21");
    EXPECT_EQ(closeAt(run), 0);
    // The count comes first because indexing the map would itself add an empty entry for a missing
    // file.
    ASSERT_EQ(run.m.files.files.count("AKIM.QV7"), 1u);
    const std::string& file = run.m.files.files["AKIM.QV7"];
    EXPECT_THAT(file, HasSubstr("KIMOPA        OVERALL SCORES FOR KIM:  100\r\n"));
    EXPECT_THAT(file, HasSubstr("SCORE=         100 \r\n"));
    EXPECT_FALSE(run.onScreen("STOPPED AT QUESTION")) << "no stop screen";
    EXPECT_TRUE(run.m.files.openHandles.empty());
}

TEST(CloseRequest, AtTheStopScreenTotalsOnce)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    run.type("1" + keysToCorrect(kTextCatalogue[0]))
        .waitFor("PRESS G TO CONTINUE")
        .press(scanKey(kScanF10))
        .waitFor("PRESS <ENTER> PLEASE.");
    // The stop screen is already up when the close comes; the overall score must still be 100,
    // with text 1 counted a single time.
    EXPECT_EQ(closeAt(run), 0);
    EXPECT_THAT(run.m.files.files["AKIM.QV7"], HasSubstr("OVERALL SCORES FOR KIM:  100\r\n"));
}

TEST(CloseRequest, WritesNothingWithoutALoginOrAfterTheScoreFile)
{
    LessonDriver title;
    title.waitFor("PRESS S TO START THE LESSON");
    EXPECT_EQ(closeAt(title), 0);
    EXPECT_TRUE(title.m.files.files.empty());

    LessonDriver login;
    // No Enter follows the name, so the login is still open when the program closes.
    login.waitFor("PRESS S TO START THE LESSON").type("S").waitFor("? ").type("KIM");
    EXPECT_EQ(closeAt(login), 0);
    EXPECT_TRUE(login.m.files.files.empty()) << "the name was not entered yet";

    LessonDriver teacher;
    loginAs(teacher, "KIM", "OPA");
    endTheLesson(teacher);
    EXPECT_EQ(closeAt(teacher), 0);
    int created = 0;
    // The create calls are counted because a second writing of the same file would leave the map
    // of files looking the same.
    for (const std::string& call : teacher.m.files.calls) {
        created += call.starts_with("create ");
    }
    EXPECT_EQ(created, 1) << "written once";
}

}  // namespace
