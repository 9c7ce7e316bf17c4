// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

// The colour-1 pixels of the box sides for the cell at row r, column c.
void expectBoxAt(const TestMachine& m, int r, int c)
{
    // Rows and columns count from 1 and a cell is 8 by 8 pixels, so column c begins at pixel 8c -
    // 8. The box therefore lies one pixel outside the cell: for row 2, column 1, left is -1 and
    // top is 7. At column 40, left + 8 is 319, so the corner checked below is still on the screen.
    const int left = 8 * c - 9;
    const int top = 8 * r - 9;
    // Over the text the box flickers; its top side is steady in the title
    // row and below the text.
    if (r > 2 && r < 8) {
        // Rows 3 to 7 get no pixel check, so for cases that end there, such as "ZZ" in row 4, only
        // the caller's cursor checks tell whether the box moved.
        return;
    }
    EXPECT_EQ(m.pixel(left + 4, top), 1) << "top side of " << r << "," << c;
    EXPECT_EQ(m.pixel(left + 8, top), 1) << "top right corner of " << r << "," << c;
}

// Starts a test inside the exercise for text 1. The constructor only queues the login, the choice
// and the waits; the test adds its own keys and checks behind them, and run() plays the whole
// queue in order.
struct Exercise : LessonDriver {
    Exercise()
    {
        loginAs(*this, "KIM", "OPA");
        // The legend is in row 21 and the counters in row 22. Waiting for both keeps a test from
        // checking a screen that is only half drawn.
        type("1").waitFor("=P    RETURN=CORRECT").waitFor("MISTAKES TO CORRECT");
    }
};

TEST(CorrectionExercise, ShowsTitleTextLegendCountersAndTheBox)
{
    Exercise run;
    run.then([&] {
        EXPECT_EQ(run.m.trimmedRow(1), "           Do Me First");
        EXPECT_EQ(run.m.row(2), "this is the first paragraph  you will   ");
        EXPECT_EQ(run.m.trimmedRow(6), "paragraph");
        // The four codes are the arrow signs of the PC character set: up, down, left, right. Each
        // escape ends at the "=", which is no hex digit. The string fills all 40 columns, so
        // nothing else may stand in the row.
        EXPECT_EQ(run.m.row(21), "\x18=A   \x19=Z   \x1b=O    \x1a=P    RETURN=CORRECT");
        EXPECT_EQ(run.m.trimmedRow(22), "MISTAKES TO CORRECT :  10   TRIES : 0");
        // At row 2, column 1 the left side is off the screen; the top and right show.
        for (int x = 0; x <= 7; ++x) {
            EXPECT_EQ(run.m.pixel(x, 7), 1) << x;
        }
        EXPECT_EQ(run.state().cursor.row, 2);
        EXPECT_EQ(run.state().cursor.column, 1);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    // A check inside then() that is never reached cannot fail, so the empty queue is what proves
    // that the checks above were made.
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(CorrectionExercise, MovesTheBoxWithinItsBounds)
{
    struct Case {
        std::string keys;
        int row;
        int column;
    };
    // The box starts at row 2, column 1 and must stay within rows 2 to 13 and columns 1 to 40, so
    // 50 times P stops at 40 and 20 times Z at 13. Code 1D moves left as O does. In "ppozaZ" only
    // the capital Z counts, which gives row 3 and column 1.
    const Case cases[] = {
        {"O", 2, 1},
        {std::string(1, '\x1d'), 2, 1},
        {"A", 2, 1},
        {"PPP", 2, 4},
        {"PPPO", 2, 3},
        {"PP\x1d", 2, 2},
        {"ZZ", 4, 1},
        {"ZZA", 3, 1},
        {std::string(50, 'P'), 2, 40},
        {std::string(20, 'Z'), 13, 1},
        {"ppozaZ", 3, 1},
    };
    for (const Case& c : cases) {
        Exercise run;
        // The right and down arrow keys follow every case, yet the expected positions leave them
        // out: they must not move the box. The long wait lets even the 50 keys be taken before the
        // checks.
        run.type(c.keys).press(scanKey(kScanRight)).press(scanKey(kScanDown)).runFor(3000000).then([&] {
            EXPECT_EQ(run.state().cursor.row, c.row) << c.keys;
            EXPECT_EQ(run.state().cursor.column, c.column) << c.keys;
            expectBoxAt(run.m, c.row, c.column);
            // Keys that are ignored, and moves stopped at an edge, make no sound.
            EXPECT_EQ(run.m.pc.beepCount(), 0);
        });
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        EXPECT_EQ(run.actionsLeft(), 0u) << c.keys;
    }
}

TEST(CorrectionExercise, CountsEveryReturnAndCorrectsOnlyWithTheRightKey)
{
    Exercise run;
    run.type("P\r")  // row 2, column 2 needs no correction
        .runFor(100000)
        .then([&] {
            EXPECT_EQ(run.state().tries, 1);
            EXPECT_EQ(run.m.row(21).substr(0, 4), "\x18=A ") << "the legend is back";
        })
        .type("O\r")
        .waitFor("TYPE THE CORRECT LETTER OR SYMBOL HERE")
        .runFor(100000)
        .then([&] { EXPECT_TRUE(run.onScreen("TYPE THE CORRECT LETTER OR SYMBOL HERE  ")) << "waits"; })
        .type("t")  // the small letter where a capital is due
        .runFor(100000)
        .then([&] {
            EXPECT_EQ(run.state().tries, 2);
            EXPECT_EQ(run.state().correctionsFound, 0);
            // Index 0 of the working text is the character at row 2, column 1, where the box now
            // stands.
            EXPECT_EQ(run.state().slot(1).workingText[0], 't');
        })
        .type("\r")
        .press(scanKey(kScanUp))  // an arrow key is wrong too
        .type("\rT")
        .runFor(100000)
        .then([&] {
            const LessonState& s = run.state();
            // The four tries are the Return at column 2, the small t, the arrow key and the
            // capital T. Only the last one corrects, so the counter of mistakes goes from 10 to 9.
            EXPECT_EQ(s.tries, 4);
            EXPECT_EQ(s.correctionsFound, 1);
            EXPECT_EQ(s.slot(1).workingText.substr(0, 4), "This");
            EXPECT_EQ(run.m.row(2).substr(0, 4), "This");
            EXPECT_EQ(run.m.trimmedRow(22), "MISTAKES TO CORRECT :  9   TRIES : 4");
        })
        .type("\r")  // a corrected position needs no correction again
        .runFor(100000)
        .then([&] {
            EXPECT_EQ(run.state().tries, 5);
            EXPECT_EQ(run.state().correctionsFound, 1);
        })
        .type(std::string(12, 'Z') + "\r")  // below the text
        .runFor(1000000)
        .then([&] {
            // Twelve steps down from row 2 would reach row 14, but the box stops at 13. Return
            // counts as a try there too, although the text has ended.
            EXPECT_EQ(run.state().cursor.row, 13);
            EXPECT_EQ(run.state().tries, 6);
        });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(CorrectionExercise, TheLastCorrectionLeadsToTheResults)
{
    Exercise run;
    // Catalogue index 0 is text 1, which the records hold as slot 1. The keys make no wrong try,
    // so the ten corrections below take exactly ten tries.
    run.type(keysToCorrect(kTextCatalogue[0])).waitFor("THERE WERE").then([&] {
        const LessonState& s = run.state();
        EXPECT_EQ(s.slot(1).workingText, s.slot(1).correctText);
        EXPECT_EQ(s.slot(1).doneMark, "X");
        EXPECT_EQ(s.correctionsFound, 10);
        EXPECT_EQ(s.tries, 10);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
