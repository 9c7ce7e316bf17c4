// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

// Drives the menu of texts to check what it draws and how it answers an empty slot, a key that is
// no digit, an open text and a text already done. Each test logs in on its own LessonDriver,
// queues keys and checks, and plays them with run(). A refused choice must bring the prompt back,
// so the tests of refusals end by waiting for it. Text is compared by screen row and the frame by
// single pixels.
TEST(MenuOfTexts, ListsTheTenSlotsInsideItsFrame)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    run.then([&] {
        EXPECT_EQ(run.m.trimmedRow(1), "          MENU OF TEXTS");
        // Slot s stands in row s + 3. The entry and its filler take 30 columns, so the accuracy
        // begins in column 31, with its leading blank in column 30.
        EXPECT_EQ(run.m.row(4), " 1 . Do Me First" + std::string(14, ' ') + "0" + std::string(9, ' '));
        EXPECT_EQ(run.m.row(12).substr(0, 6), " 9 .  ");
        EXPECT_EQ(run.m.row(13), " 10 ." + std::string(25, ' ') + "0" + std::string(9, ' '));
        EXPECT_EQ(run.m.trimmedRow(17), "NOTE: PRESS 0 FOR TEXT NUMBER 10");
        EXPECT_EQ(run.m.row(21), "PRESS THE NUMBER OF THE TEXT YOU CHOOSE.");
        // A step of 29 meets both ends of the side, since 11 x 29 is 319, the last pixel column.
        for (int x = 0; x < kScreenWidthPx; x += 29) {
            EXPECT_EQ(run.m.pixel(x, 15), 1) << x;
            EXPECT_EQ(run.m.pixel(x, 115), 1) << x;
        }
        for (int y = 15; y <= 115; y += 10) {
            EXPECT_EQ(run.m.pixel(0, y), 1) << y;
            EXPECT_EQ(run.m.pixel(319, y), 1) << y;
        }
        const LessonState& s = run.state();
        EXPECT_EQ(s.doneCount, 3) << "slots 8 to 10 are done from the start";
        EXPECT_EQ(s.slot(3).reportLine, " 3. PERCENT ACCURACY:  0");
        EXPECT_EQ(s.tries, 0);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(MenuOfTexts, RefusesEmptySlotsBeforeDoneOnes)
{
    // These slots are empty and also marked done from the start, so the message shows which of the
    // two is tested first.
    for (const std::string key : {"8", "9", "0"}) {
        LessonDriver run;
        loginAs(run, "KIM", "OPA");
        // The refusal stays up for a pause before the prompt returns. By then the clock must have
        // passed 40000 x 250 microseconds, which is 10 seconds.
        run.type(key)
            .waitFor("THAT ONE IS EMPTY. CHOOSE ANOTHER ONE")
            .then([&] {
                EXPECT_EQ(run.m.row(21), "THAT ONE IS EMPTY. CHOOSE ANOTHER ONE   ");
                // The key 0 stands for slot 10; any other digit is its own slot number. The choice
                // is stored even though it is refused.
                EXPECT_EQ(run.state().chosenSlot, key == "0" ? 10 : key[0] - '0');
            })
            .waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")
            .then([&] { EXPECT_GE(run.m.pc.nowUs(), 40000 * 250) << "after the pause"; });
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        EXPECT_EQ(run.actionsLeft(), 0u) << key;
    }
}

TEST(MenuOfTexts, BeepsAtEveryKeyThatIsNoDigitAndScrolls)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // Four keys that are no digits, an arrow key and Return among them, so four beeps.
    run.type("A").press(scanKey(kScanUp)).type("\r.").runFor(10000).then([&] {
        EXPECT_EQ(run.m.pc.beepCount(), 4);
        // The first key moves the cursor to row 24, the next three scroll.
        EXPECT_EQ(run.m.trimmedRow(18), "PRESS THE NUMBER OF THE TEXT YOU CHOOSE.");
        EXPECT_EQ(run.m.row(1).substr(0, 16), " 1 . Do Me First");
        EXPECT_EQ(run.m.pixel(5, 115 - 24), 1) << "the frame crept up with the text";
        EXPECT_EQ(run.m.pixel(5, 115), 0);
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(MenuOfTexts, AcceptsAChoiceAndBlanksTheNote)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    run.type("1")
        .waitFor("YOU CHOSE TEXT NUMBER")
        .then([&] {
            // The trailing blanks matter: the prompt was 40 characters long, and the shorter
            // message must leave none of it behind.
            EXPECT_EQ(run.m.row(21), " YOU CHOSE TEXT NUMBER  1" + std::string(15, ' '));
            EXPECT_EQ(run.state().chosenSlot, 1);
        })
        .runFor(100000)
        .then([&] { EXPECT_EQ(run.m.trimmedRow(17), ""); })
        .waitFor("Do Me First")
        .waitFor("=P    RETURN=CORRECT");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(MenuOfTexts, RefusesATextDoneBefore)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // Finishes text 1 without a wrong try and returns to the menu, where index 29 is the blank in
    // front of the accuracy. The slot now holds a text and is done, so the second choice of it
    // gets the other refusal.
    finishText(run, 1)
        .then([&] { EXPECT_EQ(run.m.row(4).substr(29, 5), " 100 "); })
        .type("1")
        .waitFor("YOU DID THAT ONE BEFORE. CHOOSE AGAIN.  ")
        .waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
