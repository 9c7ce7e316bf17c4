// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "lesson/lesson_state.h"

class Machine;

// Lets a caller look at the records of the run in progress (tests do), and
// tells it when each run begins (the page clears its notes then).
struct LessonWatch {
    const LessonState* state = nullptr;
    std::function<void()> runStarted;
};

// Runs the lesson, and again after each restart, until the program ends;
// returns the exit status. The class's own texts, if any, fill slots 8 to 10
// of every run.
int runProgram(Machine& pc, const ClassTexts& classTexts = {}, LessonWatch* watch = nullptr);
