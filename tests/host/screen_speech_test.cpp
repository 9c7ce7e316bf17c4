// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/screen_speech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lesson_keys.h"

namespace {

// Checks what is said aloud about the lesson's screen, from the name of one character up to the
// JSON that carries the speech. Most tests hand made-up rows or SpokenScreen values straight to
// the functions; one plays a real lesson through LessonDriver and looks at its screen at chosen
// moments. Apart from the names, speech comes from comparing an earlier screen with the present
// one, so the order of the two arguments matters.
TEST(CharacterName, NamesMarksBlanksAndCapitals)
{
    // The codes are those of the PC's code page and the names are UTF-8: 142 is a capital letter
    // and says so, 132 is its small form and is named by itself.
    const struct {
        unsigned char code;
        const char* name;
    } cases[] = {
        {' ', "blank"},
        {255, "blank"},
        {',', "comma"},
        {'.', "period"},
        {'\'', "apostrophe"},
        {'-', "hyphen"},
        {'?', "question mark"},
        {'"', "quotation mark"},
        {'T', "capital T"},
        {'t', "t"},
        {142, "capital \xC3\x84"},
        {132, "\xC3\xA4"},
        {'7', "7"},
    };
    for (const auto& c : cases) {
        // The braces turn the code into an int, so a failure prints a number and not a raw byte.
        EXPECT_EQ(characterName(c.code), c.name) << int{c.code};
    }
}

TEST(ChangedRows, SaysTheRowsThatChangedInReadingOrder)
{
    const std::vector<std::string> menu = {"MENU", "", "1. DO ME FIRST", "2. TV"};
    // With no earlier screen every row with text counts as changed, and the empty second row is
    // left out. A changed row is then said whole, even if only its end differs.
    EXPECT_EQ(changedRows({}, menu), "MENU\n1. DO ME FIRST\n2. TV\n");
    EXPECT_EQ(changedRows(menu, {"MENU", "", "1. DO ME FIRST  *", "2. TV"}), "1. DO ME FIRST  *\n");
    EXPECT_EQ(changedRows(menu, {"MENU", "", "", ""}), "") << "a row wiped says nothing";
    EXPECT_EQ(changedRows(menu, menu), "");
}

// Text 1 begins "this is the first paragraph  you will": its first mistake
// is the t of "this".
TEST(SpokenScreen, SaysWhatStandsUnderTheBoxAndHowACorrectionWent)
{
    LessonDriver run;
    std::vector<std::string> places;
    std::vector<std::string> outcomes;
    std::vector<std::string> before;
    // Each look adds one entry to both lists, so the same index in each means the same moment.
    const auto look = [&] {
        const SpokenScreen spoken = spokenScreen(run.m.pc.screen());
        places.push_back(spoken.place.value_or("none"));
        // The outcome needs the previous look's rows, so it must be worked out before they are
        // replaced below.
        outcomes.push_back(correctionOutcome(before, spoken.rows));
        before = spoken.rows;
    };
    loginAs(run, "ANNA", "OPA");
    // Four P's take the box from column 1 past "this" to the blank in column 5, and four O's bring
    // it back. Then x is a wrong answer, Enter returns to the prompt, and T is the right one.
    run.then(look)
        .type("1")
        .waitFor("MISTAKES TO CORRECT")
        .then(look)
        .type("PPPP")
        .runFor(500000)
        .then(look)
        .type("OOOO\r")
        .waitFor("TYPE THE CORRECT LETTER")
        .then(look)
        .type("x")
        .waitFor("=A")
        .then(look)
        .type("\r")
        .waitFor("TYPE THE CORRECT LETTER")
        .then(look)
        .type("T")
        .waitFor("MISTAKES TO CORRECT :  9")
        .then(look);
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(places, (std::vector<std::string>{
                          "none", "t, in this, line 1, column 1", "blank, line 1, column 5",
                          "t, in this, line 1, column 1", "t, in this, line 1, column 1",
                          "t, in this, line 1, column 1", "capital T, in This, line 1, column 1"}));
    // The outcome is given once: "wrong" at the fifth look, after x, nothing at the sixth, when
    // the prompt is back, and "right" at the seventh, after T.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"", "", "", "", "wrong", "", "right"}));
}

TEST(SpeechOf, SaysHowACorrectionWentWhatChangedAndWhereTheBoxIs)
{
    // Rows 2, 21 and 22: the text, the legend or prompt, the counters.
    SpokenScreen prompt;
    // The vector counts from 0, so screen row 2 is rows[1]; rows left empty add nothing to the
    // speech.
    prompt.rows.resize(25);
    prompt.rows[1] = "this is";
    prompt.rows[20] = "TYPE THE CORRECT LETTER OR SYMBOL HERE";
    prompt.rows[21] = "MISTAKES TO CORRECT :  10   TRIES : 1";
    prompt.place = "t, in this, line 1, column 1";
    SpokenScreen right = prompt;
    right.rows[1] = "This is";
    right.rows[20] = "=A   =Z";
    right.rows[21] = "MISTAKES TO CORRECT :  9   TRIES : 1";
    right.place = "capital T, in This, line 1, column 1";
    // Only the place differs from the screen before, which keeps the rows and the outcome out of
    // what is said.
    SpokenScreen moved = right;
    moved.place = "h, in This, line 1, column 2";
    EXPECT_EQ(speechOf({}, prompt),
              "this is\nTYPE THE CORRECT LETTER OR SYMBOL HERE\nMISTAKES TO CORRECT :  10   TRIES : 1\n"
              "t, in this, line 1, column 1\n");
    // The order is fixed: how the correction went, the changed rows from top to bottom, then the
    // place.
    EXPECT_EQ(speechOf(prompt, right),
              "right\nThis is\n=A   =Z\nMISTAKES TO CORRECT :  9   TRIES : 1\ncapital T, in This, line 1, "
              "column 1\n");
    EXPECT_EQ(speechOf(right, moved), "h, in This, line 1, column 2\n") << "a move says only the new place";
    EXPECT_EQ(speechOf(moved, moved), "");
}

TEST(SpeechJson, EscapesWhatJsonMust)
{
    SpokenScreen now;
    now.rows = {"SAY \"HI\" \\ OK"};
    EXPECT_EQ(speechJson({}, now),
              R"({"rows":["SAY \"HI\" \\ OK"],"place":null,"say":"SAY \"HI\" \\ OK\u000a"})");
    now.place = "comma, line 1, column 2";
    // Compared with itself the screen has nothing to say, yet its rows and place are still sent in
    // full.
    EXPECT_EQ(speechJson(now, now),
              R"({"rows":["SAY \"HI\" \\ OK"],"place":"comma, line 1, column 2","say":""})");
}

}  // namespace
