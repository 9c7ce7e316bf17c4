// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The non-local exits of the program. The lesson and the machine throw and
// catch nothing else: a host that ends a run early throws a type of its own
// from its pacer, and it passes through them untouched.

// endProgram or runtimeError: unwinds to runProgram, which returns the status.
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
