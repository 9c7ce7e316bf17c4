#pragma once

#include <string>

#include "lesson/lesson_state.h"
#include "platform/machine.h"

// The screens of the lesson pass control by returning the next one; the
// dispatcher in lesson.cpp runs them. The numbers also name the screens in a
// run-time error report, and LessonEnd is the routine of the F10 trap.
enum class Step {
    StartLesson = 1,
    MenuOfTexts,
    CorrectionExercise,
    ResultsScreen,
    LessonEnd,
    ScoreFile,
    TeachersMenu,
};

Step startLesson(Machine& pc, LessonState& state, const ClassTexts& classTexts);
Step menuOfTexts(Machine& pc, LessonState& state);
Step correctionExercise(Machine& pc, LessonState& state);
Step resultsScreen(Machine& pc, LessonState& state);
Step lessonEnd(Machine& pc, LessonState& state);
Step scoreFile(Machine& pc, LessonState& state);
[[noreturn]] void teachersMenu(Machine& pc, LessonState& state);

// Shared by the screens.
void waitForKey(Machine& pc, LessonState& state, const std::string& wanted);
// The position of a failing step in the run-time error report.
void atStep(Machine& pc, Step screen, int step);

// The report line of each slot, lines 3 to 12 of the score file ("N. PERCENT
// ACCURACY: A"); the menu builds them at each entry, the end of the lesson again.
void buildReportLines(Machine& pc, LessonState& state);
