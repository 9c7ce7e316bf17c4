// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/lesson_keys.h"

namespace {

using ::testing::HasSubstr;

// Plays scripted lessons through LessonDriver and checks the menu that comes up after a lesson has
// ended. Keys, waits and the checks inside then() are queued first, in order; run() then plays
// them against the program, so what a queued lambda captures must outlive that call.
void toTeachersMenu(LessonDriver& run)
{
    endTheLesson(run.waitFor("PRESS S TO START THE LESSON"));
}

TEST(TeachersMenu, ShowsTheTwoChoices)
{
    LessonDriver run;
    toTeachersMenu(run);
    run.then([&] {
        EXPECT_EQ(run.m.trimmedRow(5), "TEACHER'S MENU");
        EXPECT_EQ(run.m.trimmedRow(12), "1. RETURN TO DOS");
        EXPECT_EQ(run.m.trimmedRow(16), "3. RUN THIS PROGRAM AGAIN");
        EXPECT_EQ(run.m.row(19).substr(0, 15), "YOUR CHOICE: ? ");
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    // Shows that the queued checks were reached; a program that stopped early would otherwise skip
    // them silently.
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(TeachersMenu, AsksAgainForAnythingButOneOrThree)
{
    LessonDriver run;
    toTeachersMenu(run);
    // An empty line, 2, 13, 01, A and 1 followed by a blank are refused, while the later answer
    // with leading blanks and a comma tail counts as 1.
    run.type("\r2\r13\r01\rA\r1 \r")
        .runFor(1000000)
        .then([&] { EXPECT_TRUE(run.onScreen("YOUR CHOICE: ? ")); })
        .type("  1,X\r")
        .toTheEnd();
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.m.pc.screen().state().graphicsOn);
}

TEST(TeachersMenu, ThreeRunsTheLessonAgainForTheNextStudent)
{
    LessonDriver run;
    int runs = 0;
    run.watch.runStarted = [&] { ++runs; };
    loginAs(run, "ANNA", "OPC");
    endTheLesson(run).type("3\r");
    run.waitFor("PRESS S TO START THE LESSON").then([&] {
        EXPECT_EQ(runs, 2) << "the watch is told of each run";
        const LessonState& s = run.state();
        EXPECT_EQ(s.studentCount, 0) << "a new state";
        EXPECT_EQ(s.student(1).loginName, "");
        EXPECT_EQ(s.slot(1).title, "");
        EXPECT_TRUE(run.m.pc.keyboard().trap().armed);
    });
    loginAs(run, "BEN", "OPD");
    endTheLesson(run.type("1").waitFor("MISTAKES TO CORRECT").type("\rT").runFor(100000))
        .type("1\r")
        .toTheEnd();
    EXPECT_EQ(run.run(), 0);
    // The last letter of the section goes before the login name: OPC and ANNA give CANNA, OPD and
    // BEN give DBEN.
    EXPECT_EQ(run.m.files.files.count("CANNA.QV7"), 1u);
    ASSERT_EQ(run.m.files.files.count("DBEN.QV7"), 1u);
    EXPECT_THAT(run.m.files.files["DBEN.QV7"], HasSubstr("OVERALL SCORES FOR BEN:  0\r\n"));
    EXPECT_TRUE(run.m.files.openHandles.empty());
    EXPECT_EQ(runs, 2);
}

}  // namespace
