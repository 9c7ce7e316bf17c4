// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

using ::testing::HasSubstr;

// Checks the screen that follows the last correction: its figures, the key that leaves it, and
// what is kept when the lesson is broken off there. The first two tests play one path through the
// screen. The last one uses LastCorrection, which numbers the step boundaries after the last key
// is taken. A scout run counts them, then a new run for each chosen boundary presses F10 or asks
// for a close at that point. This relies on equal keys giving equal boundaries in every run.
TEST(ResultsScreen, ShowsTheCorrectTextTriesAndAccuracy)
{
    struct Case {
        int wrongTries;
        std::string tries;
        std::string equals;
        Number accuracy;
    };
    // Each wrong try adds one to the ten tries that are needed, and the percentage is cut, not
    // rounded: 10 / 11 is 90.9 and gives 90, 10 / 12 is 83.3 and gives 83.
    const Case cases[] = {
        {0, " YOU DID THIS IN  10  TRIES.", "THIS EQUALS  100  %", 100},
        {1, " YOU DID THIS IN  11  TRIES.", "THIS EQUALS  90  %", 90},
        {2, " YOU DID THIS IN  12  TRIES.", "THIS EQUALS  83  %", 83},
    };
    for (const Case& c : cases) {
        LessonDriver run;
        loginAs(run, "KIM", "OPA");
        run.type("1" + keysToCorrect(kTextCatalogue[0], c.wrongTries))
            .waitFor("THIS EQUALS")
            .then([&] {
                EXPECT_EQ(run.m.trimmedRow(1), "Do Me First");
                EXPECT_EQ(run.m.row(2), "This is the first paragraph. You will   ");
                EXPECT_EQ(run.m.trimmedRow(6), "paragraph.");
                EXPECT_EQ(run.m.trimmedRow(17), "THERE WERE  10  CORRECTIONS.");
                EXPECT_EQ(run.m.trimmedRow(18), "YOU FOUND THEM ALL.");
                EXPECT_EQ(run.m.trimmedRow(19), c.tries);
                EXPECT_EQ(run.m.trimmedRow(20), c.equals);
                EXPECT_EQ(run.state().slot(1).accuracy, c.accuracy) << "stored before the pause";
                EXPECT_FALSE(run.onScreen("PRESS G TO CONTINUE"));
            })
            // Typed during the pause: the first polls after the prompt take
            // them, so the menu follows before the prompt is ever at rest.
            .type("gG")
            .waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")
            .then([&] {
                const std::string shown = std::to_string(int(c.accuracy));
                // The number is shown between two blanks, so the slice is two longer than its
                // digits: 5 characters for 100, 4 for 90.
                EXPECT_EQ(run.m.row(4).substr(29, shown.size() + 2), " " + shown + " ");
                EXPECT_EQ(run.state().slot(1).reportLine,
                          " 1. PERCENT ACCURACY:  " + std::to_string(int(c.accuracy)));
            });
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        EXPECT_EQ(run.actionsLeft(), 0u) << c.wrongTries;
    }
}

TEST(ResultsScreen, OnlyACapitalGGoesOn)
{
    LessonDriver run;
    loginAs(run, "KIM", "OPA");
    // The small g, Return, a blank and a scan-code key made from the letter G must all leave the
    // screen as it is.
    run.type("1" + keysToCorrect(kTextCatalogue[0]))
        .waitFor("PRESS G TO CONTINUE")
        .type("g\r ")
        .press(scanKey(letterScanCode('G')))
        .runFor(500000)
        .then([&] { EXPECT_TRUE(run.onScreen("PRESS G TO CONTINUE")); })
        .type("G")
        .waitFor("MENU OF TEXTS");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

// How the lesson is left at one step boundary after the last correction.
enum class Leave { F10, Close };

// Finishes text 1 with one wrong try (90 %) and hands `atBoundary` the number of
// each step boundary from the one after the last key was taken.
struct LastCorrection : LessonDriver {
    // Must be set before run(): calling an empty std::function throws.
    std::function<void(int)> atBoundary;

    LastCorrection()
    {
        loginAs(*this, "KIM", "OPA");
        type("1" + keysToCorrect(kTextCatalogue[0], 1)).then([this] { typed_ = true; });
        // The hook holds the address of this object, so a LastCorrection must stay where it was
        // made and not be copied or moved.
        atEveryBoundary = [this] {
            // typed_ says only that the keys were handed over; some may still wait in the keyboard
            // buffer. Counting starts when the buffer is empty too, so boundary 0 comes after the
            // last correction was read.
            if (typed_ && !m.pc.keyboard().hasKey()) {
                atBoundary(boundary_++);
            }
        };
    }

private:
    bool typed_ = false;
    int boundary_ = 0;
};

TEST(ResultsScreen, AFinishedTextSurvivesF10OrACloseAtEveryBoundary)
{
    int boundaries = 0;
    {
        LastCorrection scout;
        scout.atBoundary = [&](int) { ++boundaries; };
        scout.waitFor("PRESS G TO CONTINUE");
        ASSERT_EQ(scout.run(), LessonDriver::kStopped);
    }
    // Also guards the loops below: with a count of 0 they would run nothing and the test would
    // pass.
    ASSERT_GT(boundaries, 4000) << "the results screen's pause is among them";
    // The iterations of the pause are alike: of those, every 250th is taken.
    const auto taken = [boundaries](int b) { return b < 30 || b >= boundaries - 30 || b % 250 == 0; };
    for (const Leave leave : {Leave::F10, Leave::Close}) {
        for (int at = 0; at < boundaries; ++at) {
            // With 4100 boundaries, for example, this leaves the first 30, the last 30 and the 16
            // multiples of 250 between them: 76 runs for each way of leaving.
            if (!taken(at)) {
                continue;
            }
            const std::string where = (leave == Leave::F10 ? "F10 at boundary " : "close at boundary ") +
                                      std::to_string(at) + " of " + std::to_string(boundaries);
            LastCorrection run;
            run.atBoundary = [&](int b) {
                // The hook is called at every boundary, but the number comes up once in a run, so
                // the key or the close is sent once.
                if (b != at) {
                    return;
                }
                // The text is finished in the records at this very boundary.
                EXPECT_EQ(run.state().slot(1).doneMark, "X") << where;
                EXPECT_EQ(run.state().slot(1).accuracy, 90) << where;
                if (leave == Leave::F10) {
                    run.m.pc.pressKey(scanKey(kScanF10));
                } else {
                    run.m.pc.requestClose();
                }
            };
            if (leave == Leave::F10) {
                enterAtTheStopScreen(run.waitFor("PRESS <ENTER> PLEASE.").then([&] {
                    EXPECT_EQ(run.m.row(11).substr(0, 18), "KIM     SCORE:  90") << where;
                    EXPECT_EQ(run.state().doneCount, 1) << where;
                }));
            } else {
                run.toTheEnd();
            }
            // After F10 the program goes on and the driver stops it; a close lets the program end
            // by itself with code 0.
            EXPECT_EQ(run.run(), leave == Leave::F10 ? LessonDriver::kStopped : 0) << where;
            // Both ways must write the same score file. If it is missing, the index operator gives
            // an empty text, and the check below fails with its message.
            const std::string& file = run.m.files.files["AKIM.QV7"];
            EXPECT_THAT(file, HasSubstr("OVERALL SCORES FOR KIM:  90\r\nSCORE=         90 \r\n"
                                        " 1. PERCENT ACCURACY:  90\r\n"))
                << where << ":\n"
                << file;
        }
    }
}

}  // namespace
