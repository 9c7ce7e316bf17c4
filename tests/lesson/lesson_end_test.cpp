// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

// Checks the ways a lesson reaches its stop screen: F10 at the title, in a line entry, in the
// exercise and on the results screen, or all texts done. A test queues keys, waits and checks on a
// LessonDriver, and run() then plays them in order. expectStopScreen queues the wait and the row
// checks that several tests share; checks of the records go behind it. The tests that use it end
// by requiring that no action is left, since a check that was never reached would otherwise go
// unnoticed.
const Key kF10 = scanKey(kScanF10);

// Waits at the stop screen's entry and checks what it shows.
void expectStopScreen(LessonDriver& run, const std::string& studentLine)
{
    // The check runs later, inside run(), when this function has long returned. The student line
    // is captured by value because the callers pass temporary strings; a reference to one would
    // dangle by then. The driver outlives the check and may be captured by reference.
    run.waitFor("PRESS <ENTER> PLEASE.").then([&run, studentLine] {
        EXPECT_EQ(run.m.trimmedRow(8), "") << "the first stop line is cleared at once";
        EXPECT_EQ(run.m.trimmedRow(9), "STOPPED AT QUESTION  6");
        EXPECT_EQ(run.m.trimmedRow(10), "");
        EXPECT_EQ(run.m.row(11).substr(0, studentLine.size()), studentLine);
        EXPECT_EQ(run.m.row(20).substr(0, 26), "PRESS <ENTER> PLEASE.     ");
        EXPECT_EQ(run.m.row(21).substr(0, 2), "? ");
    });
}

TEST(LessonEnd, F10OnTheTitleScreenEndsWithNoStudent)
{
    LessonDriver run;
    run.waitFor("PRESS S TO START THE LESSON").press(kF10);
    // Four blanks compare only the first four columns of row 11; the check queued next requires
    // the whole row to be empty.
    expectStopScreen(run, "    ");
    run.then([&] {
        EXPECT_EQ(run.state().studentCount, 0);
        EXPECT_EQ(run.m.trimmedRow(11), "");
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonEnd, BlinksTheCallForTheTeacherFiveTimes)
{
    LessonDriver run;
    int shown = 0;
    bool wasShown = false;
    run.atEveryBoundary = [&] {
        const bool isShown = run.onScreen("STOP! CALL THE TEACHER.");
        // Counts the changes from hidden to shown, not the boundaries at which the message is
        // visible. Seen as hidden, shown, shown, hidden, shown, it adds 2.
        shown += isShown && !wasShown;
        wasShown = isShown;
    };
    run.waitFor("PRESS S TO START THE LESSON").press(kF10).waitFor("PRESS <ENTER> PLEASE.");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(shown, 5);
    EXPECT_FALSE(wasShown) << "the prompt covers the message";
}

TEST(LessonEnd, F10DuringALineEntryIsTakenAfterEnterWithTheNameUncut)
{
    LessonDriver run;
    run.waitFor("PRESS S TO START THE LESSON")
        .type("S")
        .waitFor("? ")
        .type("LONGNAMEXYZ")
        .press(kF10)
        .runFor(100000)
        .then([&] { EXPECT_TRUE(run.onScreen("WRITE YOUR LOGIN NAME")) << "the entry goes on"; })
        .type("\r");
    // A login that is entered normally is stored cut to eight letters. Here the stop comes after
    // Enter but before that cut, so all eleven letters show.
    expectStopScreen(run, "LONGNAMEXYZ     SCORE:  0 ");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonEnd, F10InTheExerciseLeavesTheSlotUndone)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // Return and T make the first correction only. With the text unfinished, neither the score nor
    // the count of done texts may change.
    run.type("1").waitFor("MISTAKES TO CORRECT").type("\rT").runFor(100000).press(kF10);
    expectStopScreen(run, "KIM     SCORE:  0 ");
    run.then([&] {
        EXPECT_EQ(run.state().slot(1).doneMark, "");
        // The menu starts with a count of 3 for the empty slots 8 to 10. The count made at the end
        // takes slots 1 to 5 only, so it is 0 here.
        EXPECT_EQ(run.state().doneCount, 0);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonEnd, F10OnTheResultsScreenKeepsTheNewAccuracy)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // One wrong try makes 11 tries for 10 corrections; 10 / 11 is cut to 90 percent.
    run.type("1" + keysToCorrect(kTextCatalogue[0], 1)).waitFor("THERE WERE").press(kF10);
    expectStopScreen(run, "KIM     SCORE:  90 ");
    run.then([&] {
        EXPECT_EQ(run.state().doneCount, 1);
        EXPECT_EQ(run.state().student(1).score, 90);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonEnd, HoldsF10FromItsStartAndTotalsOnce)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    finishText(run, 1)
        .press(kF10)
        .waitFor("STOPPED AT QUESTION")
        .press(kF10)
        .press(scanKey(kScanShiftF10))
        .waitFor("PRESS <ENTER> PLEASE.")
        .press(kF10)
        .type("anything\r")
        .waitFor("TEACHER'S MENU")
        .press(kF10)
        .runFor(100000)
        .then([&] {
            // Still 100, not 200: the F10 presses after the first did not add the text's accuracy
            // to the total again.
            EXPECT_EQ(run.state().student(1).score, 100);
            EXPECT_TRUE(run.onScreen("YOUR CHOICE: ? "));
            EXPECT_EQ(run.state().overallScores, "OVERALL SCORES FOR KIM:  100");
            // The name and section also stand here just once.
            EXPECT_EQ(run.state().namesAndSections, "KIMOPA");
        });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonEnd, AllTextsDoneEndsTheLessonFromTheMenu)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    for (int t = 1; t <= kCatalogueSize; ++t) {
        completeText(run, t, t == 2 ? 2 : 0);
    }
    // No F10 is queued in this test, so the stop screen can only come from the menu finding no
    // text left to do.
    run.waitFor("STOPPED AT QUESTION").then([&] {
        const LessonState& s = run.state();
        EXPECT_EQ(s.doneCount, 5) << "only slots 1 to 5 count";
        // Text 2 has 22 mistakes: 22 in 24 tries is 91.
        EXPECT_EQ(s.student(1).score, 100 + 91 + 100 + 100 + 100);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
