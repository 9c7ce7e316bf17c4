// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"
#include "support/program_end.h"

namespace {

// Plays whole lessons through LessonDriver and checks the score file they leave in the in-memory
// folder. Each test scripts a login, some finished texts and an ending, runs the program to its
// stop, and only then reads run.m.files, because a file gets its name when it is closed. The cases
// cover the layout of the lines, the name built from section and login, names already held or
// taken meanwhile, the rounding of the time, and a disk that refuses the file.
const Key kF10 = scanKey(kScanF10);

// Only slots 1 and 4 can differ from zero, so a test that uses this may finish no other text.
std::string reportLines(int accuracyOfSlot1, int accuracyOfSlot4)
{
    std::string lines;
    for (int s = 1; s <= 10; ++s) {
        const int accuracy = s == 1 ? accuracyOfSlot1 : s == 4 ? accuracyOfSlot4 : 0;
        lines += " " + std::to_string(s) + ". PERCENT ACCURACY:  " + std::to_string(accuracy) + "\r\n";
    }
    return lines;
}

TEST(ScoreFile, WritesTheTwelveLinesOfTheWorkedExample)
{
    LessonDriver run;
    // The header holds the time of day, so the clock must stand still for the whole file to equal
    // a fixed text.
    run.m.clock.advances = false;
    loginAs(run, "BARDOX.03", "OPA");
    finishText(run, 1);
    endTheLesson(finishText(run, 4, 2));
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    ASSERT_EQ(run.actionsLeft(), 0u);
    ASSERT_EQ(run.m.files.files.count("ABARDOX.QV7"), 1u);
    EXPECT_EQ(run.m.files.files["ABARDOX.QV7"],
              "ABARDOX.QV7   03-14-2000    10:05:27      BARDOX.0OPA   "
              "OVERALL SCORES FOR BARDOX.0:  180\r\n"
              "SCORE=         180 \r\n" +
                  reportLines(100, 80));
    EXPECT_TRUE(run.m.files.openHandles.empty()) << "closed";
    EXPECT_EQ(run.m.files.calls.back(), "close 3");
    EXPECT_EQ(run.m.files.calls.front(), "look ABARDOX.QV7") << "the folder looked at first";
}

TEST(ScoreFile, WithNoStudentHoldsOnlyNameDateAndTime)
{
    LessonDriver run;
    run.m.clock.advances = false;
    endTheLesson(run.waitFor("PRESS S TO START THE LESSON"));
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    ASSERT_EQ(run.actionsLeft(), 0u);
    // With no login the name is just the extension, 4 characters and 10 blanks, and the zone for
    // login and section is 14 blanks.
    EXPECT_EQ(run.m.files.files[".QV7"], ".QV7          03-14-2000    10:05:27      " + std::string(14, ' ') +
                                             "\r\n" + "SCORE=         0 \r\n" + reportLines(0, 0));
}

TEST(ScoreFile, NamesTheFileFromSectionAndLogin)
{
    struct Case {
        std::string login;
        std::string section;
        std::string file;
        std::string firstItem;
    };
    const Case cases[] = {
        {"LIN", "OPB", "BLIN.QV7", "BLIN.QV7"},
        {"bardox.0", "OPA", "ABARDOX.QV7", "Abardox.QV7"},
        {"ABCDEFGH", "OPF", "FABCDEF.QV7", "FABCDEF.QV7"},
        {"A:B*C?", "OPA", "AA_B_C_.QV7", "AA:B*C?.QV7"},
        {"Q\"<>|", "OPC", "CQ____.QV7", "CQ\"<>|.QV7"},
    };
    for (const Case& c : cases) {
        LessonDriver run;
        loginAs(run, c.login, c.section);
        endTheLesson(run);
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        ASSERT_EQ(run.m.files.files.count(c.file), 1u)
            << c.login << " wrote "
            << (run.m.files.files.empty() ? "nothing" : run.m.files.files.begin()->first);
        // One character more than the item is compared, so a longer name that merely begins the
        // same way fails.
        EXPECT_EQ(run.m.files.files[c.file].substr(0, c.firstItem.size() + 1), c.firstItem + " ");
    }
}

// Another student's file of the name is kept: the name is numbered, on disk
// and on line 1, with the letters as the login has them.
TEST(ScoreFile, NumbersTheNameThatAnotherStudentsFileHolds)
{
    LessonDriver other;
    // The two logins differ only after the dot, which the file name leaves out, so both lessons
    // ask for ABARDOX.QV7.
    loginAs(other, "bardox.2", "OPA");
    endTheLesson(other);
    EXPECT_EQ(other.run(), LessonDriver::kStopped);
    const std::string theirs = other.m.files.files.at("ABARDOX.QV7");

    LessonDriver run;
    run.m.files.files["ABARDOX.QV7"] = theirs;
    loginAs(run, "bardox.1", "OPA");
    endTheLesson(run);
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.m.files.files.at("ABARDOX.QV7"), theirs);
    ASSERT_EQ(run.m.files.files.count("ABARDOX1.QV7"), 1u);
    // The numbered name has 12 characters, so 2 blanks fill its zone instead of 3 and the date
    // stays in its column.
    EXPECT_TRUE(run.m.files.files["ABARDOX1.QV7"].starts_with("Abardox1.QV7  03-14-2000"));
    EXPECT_EQ(run.m.files.files.size(), 2u);
}

// The bytes of a lesson of `login` in OPA that ended on its directions.
std::string lessonOf(const std::string& login)
{
    LessonDriver other;
    loginAs(other, login, "OPA");
    endTheLesson(other);
    EXPECT_EQ(other.run(), LessonDriver::kStopped);
    return other.m.files.files.begin()->second;
}

// Another lesson ending at the same moment takes the name while this one
// writes: a name taken by another student's file is passed by, with line 1
// naming the name the file gets; one taken by this student's own file (the
// same student at two computers) is replaced, that file kept as earlier.
TEST(ScoreFile, ANameTakenMeanwhileIsLookedForAgain)
{
    // What the lesson writes when nobody competes for the name, as the reference for everything
    // after the name.
    const std::string alone = lessonOf("bardox.1");
    for (const bool sameStudent : {false, true}) {
        const std::string theirs = lessonOf(sameStudent ? "bardox.1" : "bardox.2");
        LessonDriver run;
        bool taken = false;
        run.m.files.beforePutInPlace = [&](const std::string& name) {
            // The hook runs at every close, but the exchange lets the rival take a name only the
            // first time, so the second attempt can succeed.
            if (!std::exchange(taken, true)) {
                run.m.files.files.emplace(name, theirs);
            }
        };
        loginAs(run, "bardox.1", "OPA");
        endTheLesson(run);
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
        const std::string mine = sameStudent ? "ABARDOX.QV7" : "ABARDOX1.QV7";
        ASSERT_EQ(run.m.files.files.count(mine), 1u) << sameStudent;
        EXPECT_EQ(run.m.files.files[mine].substr(0, 14), sameStudent ? "Abardox.QV7   " : "Abardox1.QV7  ");
        // The first 14 columns are the zone of the name. A renamed file may differ there and
        // nowhere else.
        EXPECT_EQ(run.m.files.files[mine].substr(14), alone.substr(14)) << "the rest as it was";
        if (sameStudent) {
            EXPECT_EQ(run.m.files.earlier, std::vector<std::string>{theirs});
            EXPECT_EQ(run.m.files.files.size(), 1u);
        } else {
            EXPECT_EQ(run.m.files.files.at("ABARDOX.QV7"), theirs);
            EXPECT_TRUE(run.m.files.earlier.empty());
            EXPECT_EQ(run.m.files.files.size(), 2u);
        }
        EXPECT_TRUE(run.m.files.lost.empty());
    }
}

// The student's file of an earlier lesson is the one replaced, and is kept.
TEST(ScoreFile, ReplacesTheStudentsEarlierFileAndKeepsIt)
{
    const std::string earlier = lessonOf("bardox.1");
    LessonDriver run;
    // The student's own file sits under the numbered name while another student holds the plain
    // one, so the search has to go past ABARDOX.QV7 and recognise its own file behind it.
    run.m.files.files["ABARDOX1.QV7"] = earlier;
    run.m.files.files["ABARDOX.QV7"] = lessonOf("bardox.2");
    loginAs(run, "bardox.1", "OPA");
    // A finished text makes the new scores differ from the earlier ones; otherwise the comparison
    // below could not tell a replaced file from an untouched one.
    finishText(run, 1);
    endTheLesson(run);
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_NE(run.m.files.files.at("ABARDOX1.QV7"), earlier);
    EXPECT_EQ(run.m.files.earlier, std::vector<std::string>{earlier});
    EXPECT_EQ(run.m.files.files.size(), 2u);
}

TEST(ScoreFile, TakesTheDateOfTheRoundedTime)
{
    LessonDriver run;
    run.m.clock.advances = false;
    // The final 50 is enough to round 23:59:59 up to midnight, which carries through day, month
    // and year to 01-01-2000. A date taken before rounding would still say 12-31-1999.
    run.m.clock.start = {1999, 12, 31, 23, 59, 59, 50};
    endTheLesson(run.waitFor("PRESS S TO START THE LESSON"));
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    // 42 characters are the three zones of name, date and time.
    EXPECT_EQ(run.m.files.files[".QV7"].substr(0, 42), ".QV7          01-01-2000    00:00:00      ");
}

TEST(ScoreFile, AFileThatCannotBeCreatedEndsWithItsError)
{
    LessonDriver run;
    run.m.files.createErrno = EROFS;
    run.waitFor("PRESS S TO START THE LESSON")
        .press(kF10)
        .waitFor("PRESS <ENTER> PLEASE.")
        .type("\r")
        .toTheEnd();
    // The exit status is checked inside the call that captures standard error, so a single run
    // gives both.
    EXPECT_EQ(standardErrorOf([&] { EXPECT_EQ(run.run(), 70); }), "Error 70  at pgm-ctr: 602 \n");
    EXPECT_FALSE(run.onScreen("TEACHER'S MENU"));
}

}  // namespace
