// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/scoring.h"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic of the scores directly on LessonState records, with no screen or keys.
// textAccuracy rates one text; lessonScore and summarize work on the whole run. summarize only
// returns its result, and keepTotals and keepSummaryTexts then store it in the records.
TEST(Scoring, TextAccuracyIsCorrectionsPerTryRoundedDown)
{
    struct Case {
        Number correctionsFound;
        Number tries;
        Number accuracy;
    };
    // The results depend on dividing first and multiplying by 100 afterwards. Whole-number
    // arithmetic would give 53 for 53 in 100, where 52 is expected.
    const Case cases[] = {
        {10, 10, 100}, {10, 11, 90}, {10, 12, 83},
        {22, 22, 100}, {8, 25, 32},  {53, 100, 52},  // the quotient rounds below 0.53
        {29, 50, 58},                                // and below 0.58
        {1, 101, 0},                                 // 0 only past 100 tries a correction
    };
    for (const Case& c : cases) {
        LessonState state;
        state.correctionsFound = c.correctionsFound;
        state.tries = c.tries;
        EXPECT_EQ(textAccuracy(state), c.accuracy) << c.correctionsFound << " in " << c.tries;
    }
}

LessonState finishedRun()
{
    LessonState state;
    loadCatalogue(state);
    state.studentCount = 1;
    state.student(1) = {"BARDOX.0", "OPA", 0};
    // Slots 6 and 7 get accuracies above 0 so that a sum over too many slots shows. The last three
    // entries, not given here, are 0.
    const Number accuracies[kSlotCount] = {100, 0, 0, 80, 0, 70, 60};
    for (int s = 1; s <= kSlotCount; ++s) {
        state.slot(s).accuracy = accuracies[s - 1];
    }
    for (int s : {1, 4, 6, 7}) {
        state.slot(s).doneMark = kDoneMark;
    }
    return state;
}

TEST(Scoring, OnlySlotsOneToFiveCount)
{
    const LessonState state = finishedRun();
    // 100 + 0 + 0 + 80 + 0; with slots 6 and 7 it would be 310.
    EXPECT_EQ(lessonScore(state), 180);
    const LessonSummary summary = summarize(state);
    EXPECT_EQ(summary.score, 180);
    EXPECT_EQ(summary.doneCount, 2) << "slots 1 and 4; 6, 7 and the empty 8 to 10 do not count";
    EXPECT_EQ(summary.namesAndSections, "BARDOX.0OPA");
    EXPECT_EQ(summary.overallScores, "OVERALL SCORES FOR BARDOX.0:  180");
}

TEST(Scoring, ASecondSummaryOfTheSameRecordsIsTheSame)
{
    LessonState state = finishedRun();
    const LessonSummary first = summarize(state);
    // The first summary is stored before the second is made. If summarize added to the stored
    // score, the second would come to 360.
    keepTotals(state, first);
    keepSummaryTexts(state, first);
    const LessonSummary second = summarize(state);
    EXPECT_EQ(second.score, first.score);
    EXPECT_EQ(second.doneCount, first.doneCount);
    EXPECT_EQ(second.namesAndSections, first.namesAndSections);
    EXPECT_EQ(second.overallScores, first.overallScores);
    EXPECT_EQ(state.student(1).score, 180);
    EXPECT_EQ(state.doneCount, 2);
    EXPECT_EQ(state.overallScores, "OVERALL SCORES FOR BARDOX.0:  180");
}

TEST(Scoring, ARunWithNoStudentHasEmptySummaryTexts)
{
    // The texts stay empty because no student is counted. An empty name alone does not do that, as
    // the next test shows.
    const LessonSummary summary = summarize(LessonState{});
    EXPECT_EQ(summary.score, 0);
    EXPECT_EQ(summary.namesAndSections, "");
    EXPECT_EQ(summary.overallScores, "");
}

TEST(Scoring, TheTextsCarryTheNameAndSectionAsHeld)
{
    LessonState state;
    state.studentCount = 1;
    // An unfinished section and an empty login are taken over as they are, with no filler in their
    // place.
    state.student(1) = {"", "OP", 0};
    EXPECT_EQ(summarize(state).namesAndSections, "OP");
    EXPECT_EQ(summarize(state).overallScores, "OVERALL SCORES FOR :  0");
    state.student(1).loginName = "LONGNAMEXYZ";
    EXPECT_EQ(summarize(state).overallScores, "OVERALL SCORES FOR LONGNAMEXYZ:  0");
}

}  // namespace
