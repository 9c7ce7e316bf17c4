// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The steps of the lesson's flow. The screens pass control by returning how
// they ended; nextStep says which step follows. The numbers of the screens
// also name them in a run-time error report, and LessonEnd is the routine of
// the F10 trap.
enum class Step {
    StartLesson = 1,
    MenuOfTexts,
    CorrectionExercise,
    ResultsScreen,
    LessonEnd,
    ScoreFile,
    TeachersMenu,
    // After a close: the score file, as the end of the lesson would write it
    // once a login name is accepted, then the end of the program.
    KeepScore,
    ProgramEnd,
};

// How a step ended: its own ways on, and the exits that unwind it.
enum class Exit {
    Done,            // the step's one way on
    TextChosen,      // the menu: a slot to correct
    ChoiceRefused,   // the menu: an empty or finished slot
    AllTextsDone,    // the menu: ten done marks
    TrapEntered,     // F10 taken at a step boundary
    CloseRequested,  // the host asked the program to end
    Restart,         // the teacher's choice to run the lesson again
};

// The step that follows, or none where a step cannot end that way (F10 once
// the end of the lesson holds it, a second close, a restart outside the
// teacher's menu).
std::optional<Step> nextStep(Step from, Exit how);

// Whether a close at this step writes the score file first: not once the
// teacher's menu shows, since the file is written then.
bool keepsScoreOnClose(Step at);
