// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

// Goes through the screens before the menu: title, login entry, section entry and directions. Each
// test starts at the title and has to pass the earlier screens with keys to reach its own. Where
// input must be refused, it comes first, a check then shows that the screen has stayed, and the
// right input proves that the way on is still open.
TEST(TitleScreen, ShowsTitleFramePromptAndWaitsForCapitalS)
{
    LessonDriver run;
    run.waitFor("PRESS S TO START THE LESSON")
        .type("s")
        .press(scanKey(functionKeyScan(9, KeyForm::plain)))  // F9
        .type("x")
        .runFor(100000)
        .then([&] {
            EXPECT_EQ(run.m.trimmedRow(1), "Version 2.0");
            EXPECT_EQ(run.m.trimmedRow(5), "        QUORVANE");
            EXPECT_EQ(run.m.trimmedRow(18), "      PRESS S TO START THE LESSON");
            // These rows must stay empty; rows 2 to 4 and 6 lie around the title, 17 and 19 around
            // the prompt.
            for (int r : {2, 3, 4, 6, 10, 17, 19, 25}) {
                EXPECT_EQ(run.m.trimmedRow(r), "") << "row " << r;
            }
            // The frame around the title, in colour 1.
            for (int x = 60; x <= 260; x += 20) {
                EXPECT_EQ(run.m.pixel(x, 25), 1) << x;
                EXPECT_EQ(run.m.pixel(x, 65), 1) << x;
            }
            for (int y = 25; y <= 65; y += 5) {
                EXPECT_EQ(run.m.pixel(60, y), 1) << y;
                EXPECT_EQ(run.m.pixel(260, y), 1) << y;
            }
            // Points on the sides cannot tell where the frame ends. These two, one pixel outside
            // its corners, show that it ends at 60 and 260.
            EXPECT_EQ(run.m.pixel(59, 25), 0);
            EXPECT_EQ(run.m.pixel(261, 65), 0);
            EXPECT_EQ(run.m.pc.screen().state().backgroundColour, 8);
            EXPECT_EQ(run.m.pc.screen().state().palette, 1);
            EXPECT_FALSE(run.onScreen("WRITE YOUR LOGIN")) << "only a capital S goes on";
        })
        .type("S")
        .waitFor("WRITE YOUR LOGIN NAME, PLEASE.");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LoginEntry, RefusesAnEmptyNameWithABeepAndCutsALongOne)
{
    struct Case {
        std::string typed;
        std::string stored;
    };
    // Names are cut to eight characters, so BARDOX.03 loses its 3 and 255 letters become 8. Blanks
    // in front are dropped before the name is stored.
    const Case cases[] = {
        {"BARDOX.03", "BARDOX.0"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"  LIN", "LIN"},
        {std::string(255, 'W'), "WWWWWWWW"},
    };
    for (const Case& c : cases) {
        LessonDriver run;
        // The second wait, for the question mark, makes sure that the text above it is complete
        // when the rows are checked.
        run.waitFor("PRESS S TO START THE LESSON")
            .type("S")
            .waitFor("WRITE YOUR LOGIN NAME, PLEASE.")
            .waitFor("? ")
            .then([&] {
                EXPECT_EQ(run.m.trimmedRow(10), " WRITE YOUR LOGIN NAME, PLEASE.");
                EXPECT_EQ(run.m.row(12).substr(0, 23), "FOR EXAMPLE: BARDOX.03 ");
                EXPECT_EQ(run.m.row(13).substr(0, 2), "? ");
            })
            .type("\r")
            .type("   \r")
            .type(c.typed + "\r")
            .waitFor("WRITE YOUR CLASS SECTION, PLEASE")
            .waitFor("? ")
            .then([&] {
                // An entry of blanks counts as empty, since nothing is left of it once they are
                // dropped. The accepted name adds no beep.
                EXPECT_EQ(run.m.pc.beepCount(), 2) << "two empty entries";
                EXPECT_EQ(run.state().student(1).loginName, c.stored);
                EXPECT_EQ(run.m.trimmedRow(11), "(OPA, OPB ...)");
                EXPECT_EQ(run.m.row(12).substr(0, 2), "? ");
            });
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        EXPECT_EQ(run.actionsLeft(), 0u) << c.typed;
    }
}

TEST(SectionEntry, AcceptsOnlyTheSixSectionsExactly)
{
    LessonDriver run;
    // Five entries are refused: nothing, small letters, OPA with a blank after it inside quotes, a
    // letter past F, and a section cut short.
    run.waitFor("PRESS S TO START THE LESSON")
        .type("S")
        .waitFor("WRITE YOUR LOGIN NAME, PLEASE.")
        .type("KIM\r")
        .waitFor("WRITE YOUR CLASS SECTION, PLEASE")
        .type("\ropa\r\"OPA \"\rOPG\rOP\r")
        .runFor(1000000)
        .then([&] {
            EXPECT_TRUE(run.onScreen("WRITE YOUR CLASS SECTION, PLEASE"));
            // A refused section is stored all the same: the record holds the last entry, OP, until
            // an accepted one replaces it.
            EXPECT_EQ(run.state().student(1).classSection, "OP");
            EXPECT_EQ(run.state().student(1).loginName, "KIM") << "the login is not asked again";
            EXPECT_EQ(run.m.pc.beepCount(), 0) << "refused silently";
        })
        .type("OPF\r")
        .waitFor("     DIRECTIONS")
        .then([&] { EXPECT_EQ(run.state().student(1).classSection, "OPF"); });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(DirectionsScreen, ShowsThePromptAfterThePauseAndTakesAnEarlyC)
{
    LessonDriver run;
    std::int64_t shownUs = 0;
    run.waitFor("PRESS S TO START THE LESSON")
        .type("S")
        .waitFor("WRITE YOUR LOGIN NAME, PLEASE.")
        .type("KIM\r")
        .waitFor("WRITE YOUR CLASS SECTION, PLEASE")
        .type("OPB\r")
        .waitFor("OTHER SIGNS WE USE IN SENTENCES.")
        .then([&] {
            // The pause is measured from the moment the last line of the directions shows, so the
            // time spent on the earlier screens does not count.
            shownUs = run.m.pc.nowUs();
            EXPECT_EQ(run.m.trimmedRow(1), "     DIRECTIONS");
            EXPECT_EQ(run.m.row(3), "FIND AND CORRECT ALL OF THE MISTAKES    ");
            EXPECT_EQ(run.m.trimmedRow(4), "IN THESE STORIES.");
            EXPECT_EQ(run.m.row(7), "LOOK FOR CAPITAL LETTERS, COMMAS, AND   ");
            EXPECT_EQ(run.m.trimmedRow(8), "OTHER SIGNS WE USE IN SENTENCES.");
            // A title would show here if the texts were loaded any earlier; the check at the menu
            // finds it.
            EXPECT_EQ(run.state().slot(1).title, "") << "the catalogue comes after the directions";
        })
        .type("xC")
        .runFor(900000)
        .then([&] { EXPECT_FALSE(run.onScreen("PRESS C TO CONTINUE")) << "still pausing"; })
        .waitFor("MENU OF TEXTS")
        .then([&] {
            // The pause is 4000 x 250 microseconds, one second. The x is ignored and the C waits
            // in the keyboard until the pause is over; the menu must then follow within 50
            // milliseconds.
            EXPECT_GE(run.m.pc.nowUs() - shownUs, 4000 * 250);
            EXPECT_LT(run.m.pc.nowUs() - shownUs, 4000 * 250 + 50000) << "the early C was taken at once";
            EXPECT_EQ(run.state().slot(1).title, "Do Me First");
        });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
