#include <gtest/gtest.h>

#include <string>

#include "support/lesson_keys.h"

namespace {

TEST(ResultsScreen, ShowsTheCorrectTextTriesAndAccuracy)
{
    struct Case {
        int wrongTries;
        std::string tries;
        std::string equals;
        Number accuracy;
    };
    const Case cases[] = {
        {0, " YOU DID THIS IN  10  TRIES.", "THIS EQUALS  100  %", 100},
        {1, " YOU DID THIS IN  11  TRIES.", "THIS EQUALS  90  %", 90},
        {2, " YOU DID THIS IN  12  TRIES.", "THIS EQUALS  83  %", 83},
    };
    for (const Case& c : cases) {
        LessonDriver run;
        loginAs(run, "KIM", "OPA");
        run.type("1" + keysToCorrect(TextCatalogue[0], c.wrongTries))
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
            .type("gG")
            .waitFor("PRESS G TO CONTINUE")
            .waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")
            .then([&] {
                const std::string shown = std::to_string(int(c.accuracy));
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
    run.type("1" + keysToCorrect(TextCatalogue[0]))
        .waitFor("PRESS G TO CONTINUE")
        .type("g\r ")
        .press(scanKey(34))
        .runFor(500000)
        .then([&] { EXPECT_TRUE(run.onScreen("PRESS G TO CONTINUE")); })
        .type("G")
        .waitFor("MENU OF TEXTS");
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
