#pragma once

// The non-local exits of the program. Nothing else uses exceptions for control.

// endProgram, runtimeError, or a host that stops the run: unwinds to main.
struct ProgramExit {
    int status = 0;
};

// restartProgram: unwinds to the top, which starts a new run.
struct ProgramRestart {};

// checkTraps entering a trap's routine: the lesson's dispatcher goes on there.
struct TrapEntered {
    int routine = 0;
};

// The host asked the program to end (window closed, a signal): taken at the
// next step boundary, so that the lesson can keep its score first.
struct CloseRequested {};
