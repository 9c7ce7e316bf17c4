#pragma once

class Machine;
struct LessonState;

// Lets a caller look at the records of the run in progress (tests do).
struct LessonWatch {
    const LessonState* state = nullptr;
};

// Runs the lesson, and again after each restart, until the program ends;
// returns the exit status.
int runProgram(Machine& pc, LessonWatch* watch = nullptr);
