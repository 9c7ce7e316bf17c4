// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "lesson/lesson_state.h"

// The scoring rules, as functions of the records alone: each gives the same
// answer however often it is called, so the end of the lesson and the close
// path share them.

// The slots whose accuracies make the score and whose done marks the end of
// the lesson counts.
inline constexpr int kScoredSlots = 5;

// The accuracy of the text just finished: correctionsFound per try in per cent,
// rounded down. tries is at least 1, since every correction needs its RETURN.
Number textAccuracy(const LessonState& state);

// The student's score: the accuracies of slots 1 to 5 added up.
Number lessonScore(const LessonState& state);

// What the end of the lesson totals and what it builds for the score file.
struct LessonSummary {
    Number score = 0;      // lessonScore, for student 1
    Number doneCount = 0;  // the done marks of slots 1 to 5
    std::string namesAndSections;
    std::string overallScores;
};

LessonSummary summarize(const LessonState& state);

// The totals into the records (the start of the end of the lesson), then the
// summary texts (after its entry).
void keepTotals(LessonState& state, const LessonSummary& summary);
void keepSummaryTexts(LessonState& state, const LessonSummary& summary);
