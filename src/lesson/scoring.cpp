// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/scoring.h"

#include <cassert>

#include "platform/format.h"

// Turns the counts of one text into a percentage, and the first five slots into the totals and
// texts of the score file. summarize only reads the state; keepTotals and keepSummaryTexts copy
// its result back in two separate parts.
Number textAccuracy(const LessonState& state)
{
    assert(state.tries >= 1);
    // With 10 corrections in 13 tries this is 10 / 13 * 100 = 76.9, kept as 76.
    return roundDown(static_cast<WideNumber>(state.correctionsFound) / static_cast<WideNumber>(state.tries) *
                     100);
}

Number lessonScore(const LessonState& state)
{
    Number score = 0;
    for (int slot = 1; slot <= kScoredSlots; ++slot) {
        // The score is a sum and not an average: five texts at 100 give 500.
        score = score + state.slot(slot).accuracy;
    }
    return score;
}

LessonSummary summarize(const LessonState& state)
{
    LessonSummary summary;
    summary.score = lessonScore(state);
    for (int slot = 1; slot <= kScoredSlots; ++slot) {
        if (state.slot(slot).doneMark == kDoneMark) {
            summary.doneCount = summary.doneCount + 1;
        }
    }
    // The run has one student (studentCount is 0 or 1), whose score this is.
    for (int j = 1; j <= state.studentCount; ++j) {
        const Student& student = state.student(j);
        summary.namesAndSections += student.loginName + student.classSection;
        summary.overallScores +=
            std::string(kOverallScoresLabel) + student.loginName + ": " + numberText(summary.score);
    }
    return summary;
}

void keepTotals(LessonState& state, const LessonSummary& summary)
{
    // menuOfTexts counts all ten slots in this same field; from here on it holds the count of
    // slots 1 to 5.
    state.doneCount = summary.doneCount;
    state.student(1).score = summary.score;
}

void keepSummaryTexts(LessonState& state, const LessonSummary& summary)
{
    state.namesAndSections = summary.namesAndSections;
    state.overallScores = summary.overallScores;
}
