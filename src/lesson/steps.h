// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "lesson/lesson_flow.h"
#include "lesson/lesson_state.h"
#include "platform/machine.h"

// Each screen returns how it ended; nextStep says which step follows.
Exit startLesson(Machine& pc, LessonState& state, const ClassTexts& classTexts);
Exit menuOfTexts(Machine& pc, LessonState& state);
Exit correctionExercise(Machine& pc, LessonState& state);
Exit resultsScreen(Machine& pc, LessonState& state);
Exit lessonEnd(Machine& pc, LessonState& state);
Exit scoreFile(Machine& pc, LessonState& state);
[[noreturn]] void teachersMenu(Machine& pc, LessonState& state);

// Shared by the screens.
void waitForKey(Machine& pc, LessonState& state, const std::string& wanted);
// A prompt to go on, shown after a pause to read the screen, and its key.
struct Prompt {
    int row;
    int column;
    const char* text;
    const char* key;
};
void pauseThenPrompt(Machine& pc, LessonState& state, const Prompt& prompt);
// The position of a failing step in the run-time error report.
void atStep(Machine& pc, Step screen, int step);

// The report line of each slot, lines 3 to 12 of the score file ("N. PERCENT
// ACCURACY: A"); the menu builds them at each entry, the end of the lesson again.
void buildReportLines(Machine& pc, LessonState& state);
