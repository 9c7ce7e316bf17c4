// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers the other tests stand on: a fault here would let them pass
// wrongly or fail without saying why.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/lesson_keys.h"
#include "support/program_end.h"

namespace {

using ::testing::HasSubstr;

// Runs the driver and gives the one failure it reports.
std::string theFailureOf(LessonDriver& run)
{
    testing::TestPartResultArray failures;
    {
        // In this scope the thread's failures go into the array instead of failing the test. A run
        // that does not return kStopped adds a second one, which the count below then reports. The
        // scope must end before that check, or its own failure would be caught too.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_EQ(run.run(), LessonDriver::kStopped);
    }
    EXPECT_EQ(failures.size(), 1);
    // The array may not be asked for a part it does not hold, so a run without a failure gives an
    // empty text.
    return failures.size() == 0 ? std::string() : failures.GetTestPartResult(0).message();
}

TEST(LessonDriver, AWaitThatNeverHoldsFailsWithTheTextAndTheScreen)
{
    LessonDriver run;
    run.waitLimitUs = 2'000'000;
    run.waitFor("PRESS X TO START");
    const std::string failure = theFailureOf(run);
    EXPECT_THAT(failure, HasSubstr("\"PRESS X TO START\" has not appeared after 2 s of program time"));
    EXPECT_THAT(failure, HasSubstr("\n|      PRESS S TO START THE LESSON       |\n"));
    // The driver looks at its limit only at step boundaries, so the program may pass 2 s by a
    // step. The message cuts the wait to whole seconds, and thus still says 2 below 3 s.
    EXPECT_LT(run.m.pc.nowUs(), 3'000'000) << "stopped at the limit";
}

// The same text is waited for twice, before and after S. The runFor(1) between them matters:
// without it the second wait would be tried at the very boundary where S is pressed, at rest with
// the title still up, and would hold at once.
TEST(LessonDriver, AWaitHoldsOnlyWhileTheProgramIsAtRest)
{
    LessonDriver run;
    run.waitLimitUs = 1'000'000;
    // The check runs in the same boundary that satisfied the wait, so the pacer still gives the
    // kind of boundary the wait saw.
    run.waitFor("PRESS S TO START THE LESSON").then([&] { EXPECT_TRUE(atRest(run.m.pacer.boundary)); });
    // The title stands a moment longer after S is taken, but only between two
    // steps: a student never sees it again.
    run.type("S").runFor(1).waitFor("PRESS S TO START THE LESSON");
    const std::string failure = theFailureOf(run);
    EXPECT_THAT(failure, HasSubstr("\"PRESS S TO START THE LESSON\" has not appeared"));
    EXPECT_THAT(failure, HasSubstr("| WRITE YOUR LOGIN NAME, PLEASE."));
}

TEST(LessonDriver, RunForLetsProgramTimePass)
{
    LessonDriver run;
    // Set by the first check. The runFor after it starts counting at that same boundary, so the
    // difference below measures its wait alone.
    std::int64_t startUs = 0;
    run.waitFor("PRESS S TO START THE LESSON")
        .then([&] { startUs = run.m.pc.nowUs(); })
        .runFor(500'000)
        .then([&] {
            EXPECT_GE(run.m.pc.nowUs() - startUs, 500'000);
            // The wait ends at the first boundary at or after 500 ms; the 10 ms above that leave
            // room for the distance between boundaries.
            EXPECT_LT(run.m.pc.nowUs() - startUs, 510'000);
        });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    // kStopped also stands for a wait that failed, so the count shows that the script was played
    // to its end.
    EXPECT_EQ(run.actionsLeft(), 0u);
}

TEST(LessonKeys, BoxMovesGoStraightToTheCell)
{
    // The box keeps its place between the calls, so each line starts from the cell the line before
    // reached. Columns are moved before rows: from row 2, column 1 to row 3, column 4 takes three
    // P and then one Z.
    BoxPlace box;
    EXPECT_EQ(boxMoves(box, 3, 4), "PPPZ");
    EXPECT_EQ(boxMoves(box, 2, 1), "OOOA");
    EXPECT_EQ(boxMoves(box, 2, 1), "");
    EXPECT_EQ(boxMoves(box, 13, 40), std::string(39, 'P') + std::string(11, 'Z'));
}

// Plays the keys on the exercise text as the exercise would: the box moves,
// and a RETURN followed by a key puts that key under the box.
std::string corrected(const std::string& exercise, const std::string& keys)
{
    std::string text = exercise;
    BoxPlace box;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        switch (keys[k]) {
            case 'P':
                ++box.column;
                break;
            case 'O':
                --box.column;
                break;
            case 'Z':
                ++box.row;
                break;
            case 'A':
                --box.row;
                break;
            case '\r':
                // The reverse of the place keysToCorrect works out: row 3, column 4 is character 3
                // + 40 * 1 = 43. The answer is taken here with ++k, so that a corrected letter P
                // or A is not played as a move. Both at() calls throw if the box has left the text
                // or no key follows the RETURN.
                text.at(static_cast<std::size_t>(box.column - 1 + 40 * (box.row - 2))) = keys.at(++k);
                break;
            default:
                ADD_FAILURE() << "a key no box move or correction begins with: " << keys[k];
        }
    }
    return text;
}

TEST(LessonKeys, KeysToCorrectTurnEveryCatalogueTextIntoItsCorrectText)
{
    for (const CatalogueText& text : kTextCatalogue) {
        const std::string keys = keysToCorrect(text);
        EXPECT_EQ(corrected(text.exerciseText, keys), text.correctText) << text.title;
        const std::string withWrongTries = keysToCorrect(text, 2);
        // Each wrong try is two keys, RETURN and ~, so two tries add four. They are used up at the
        // first mistake and later ones get none; a catalogue text without any mistake would fail
        // here.
        EXPECT_EQ(withWrongTries.size(), keys.size() + 4) << text.title;
        EXPECT_THAT(withWrongTries, HasSubstr("\r~\r~\r")) << text.title;
    }
}

TEST(TestMachine, ReadsRowsAndDumpsTheScreen)
{
    TestMachine m;
    m.pc.setGraphicsMode();
    m.pc.moveCursor(2, 3);
    m.pc.printText("AB \x18");
    // The cursor counts from 1, so column 3 leaves two blanks before the four characters, and 34
    // more fill the row of 40.
    EXPECT_EQ(m.row(2), "  AB \x18" + std::string(34, ' '));
    EXPECT_EQ(m.trimmedRow(2), "  AB \x18");
    EXPECT_EQ(m.trimmedRow(3), "");
    const std::string dump = m.screenDump();
    // A row holds screen codes, the dump UTF-8: the single code 0x18 comes out as an arrow of
    // several bytes. The blank row before it shows that the dump begins at row 1.
    EXPECT_THAT(dump, HasSubstr("|" + std::string(40, ' ') + "|\n|  AB ↑" + std::string(34, ' ') + "|\n"));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), kTextRows);
}

TEST(TestClock, StandsAtItsMomentPlusTheProgramTime)
{
    TestClock clock;
    // The 59.99 s make 27 s into 86 s and 99 hundredths, which is one minute more and 26 s; 10:06
    // plus 14 hours is then 24:06, shown as 0:06.
    const CalendarTime later = clock.now(59'990'000 + 14LL * 3600 * 1000 * 1000);
    EXPECT_EQ(later.hour, 0) << "14 hours after 10:05 wrap past midnight";
    EXPECT_EQ(later.minute, 6);
    EXPECT_EQ(later.second, 26);
    EXPECT_EQ(later.hundredths, 99);
    EXPECT_EQ(later.day, 14) << "the date does not move";
    clock.advances = false;
    EXPECT_EQ(clock.now(5'000'000).second, 27);
}

TEST(ProgramEndOf, GivesTheStatusAndWhatWentToStandardError)
{
    // The exit is caught inside the capture of standard error, so the text written before the
    // throw is still returned with the status.
    const ProgramEnd ended = programEndOf([] {
        std::fputs("Error 61\n", stderr);
        throw ProgramExit{61};
    });
    EXPECT_EQ(ended.status, 61);
    EXPECT_EQ(ended.report, "Error 61\n");
    // A second capture can start only when the first has ended, so this also shows that the first
    // was closed.
    const ProgramEnd returned = programEndOf([] {});
    EXPECT_EQ(returned.status, std::nullopt);
    EXPECT_EQ(returned.report, "");
}

}  // namespace
