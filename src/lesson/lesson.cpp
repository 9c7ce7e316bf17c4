// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/lesson.h"

#include <cassert>
#include <optional>

#include "lesson/scoring.h"
#include "lesson/steps.h"
#include "platform/program_exits.h"

namespace {

// A run the host closes keeps its score: once a login name is accepted, the
// score file is written as the end of the lesson would write it.
Exit keepScore(Machine& pc, LessonState& state)
{
    // Without an accepted login name nothing is written, yet Done still leads on to the end of the
    // program.
    if (state.student(1).loginName.empty()) {
        return Exit::Done;
    }
    // Repeats the calls of lessonEnd without its screens; the totals and summary texts are kept
    // before the report lines are built, and the file is written last.
    const LessonSummary summary = summarize(state);
    keepTotals(state, summary);
    keepSummaryTexts(state, summary);
    buildReportLines(pc, state);
    scoreFile(pc, state);
    return Exit::Done;
}

Exit runScreen(Step step, Machine& pc, LessonState& state, const ClassTexts& classTexts)
{
    switch (step) {
        case Step::StartLesson:
            return startLesson(pc, state, classTexts);
        case Step::MenuOfTexts:
            return menuOfTexts(pc, state);
        case Step::CorrectionExercise:
            return correctionExercise(pc, state);
        case Step::ResultsScreen:
            return resultsScreen(pc, state);
        case Step::LessonEnd:
            return lessonEnd(pc, state);
        case Step::ScoreFile:
            return scoreFile(pc, state);
        case Step::TeachersMenu:
            // A restart or a close leaves this menu as an exception that runStep turns into an
            // Exit; nextStep has no row for a plain end here.
            teachersMenu(pc, state);
        case Step::KeepScore:
            return keepScore(pc, state);
        case Step::ProgramEnd:
            pc.endProgram();
    }
    assert(false);
    return Exit::Done;
}

// Runs a step to its end, plain or unwound. The end of the program (and a
// run-time error) passes on to runProgram.
Exit runStep(Step step, Machine& pc, LessonState& state, const ClassTexts& classTexts)
{
    try {
        return runScreen(step, pc, state, classTexts);
    } catch (const TrapEntered& trap) {
        assert(trap.routine == static_cast<int>(Step::LessonEnd));
        return Exit::TrapEntered;
    } catch (const CloseRequested&) {
        return Exit::CloseRequested;
    } catch (const ProgramRestart&) {
        return Exit::Restart;
    }
}

}  // namespace

// Polls until the wanted key comes and drops every other one. The check on each pass lets F10 or a
// close unwind the wait.
void waitForKey(Machine& pc, LessonState& state, const std::string& wanted)
{
    do {
        pc.checkTraps();
        state.lastKey = pc.pollKey().text();
    } while (state.lastKey != wanted);
}

void pauseThenPrompt(Machine& pc, LessonState& state, const Prompt& prompt)
{
    pc.pause(4000);
    pc.checkTraps();
    pc.moveCursor(prompt.row, prompt.column);
    pc.printText(prompt.text);
    pc.newLine();
    waitForKey(pc, state, prompt.key);
}

void atStep(Machine& pc, Step screen, int step)
{
    // Step 1 of CorrectionExercise, screen 3, gives 301; a step of 100 or more would run into the
    // next screen's numbers.
    pc.setProgramCounter(100 * static_cast<int>(screen) + step);
}

int runProgram(Machine& pc, const ClassTexts& classTexts, LessonWatch* watch)
{
    LessonState state;
    // One state object serves every run, so the watcher's pointer holds across restarts but only
    // until this function returns.
    if (watch != nullptr) {
        watch->state = &state;
    }
    Step step = Step::StartLesson;
    try {
        for (;;) {
            if (step == Step::StartLesson && watch != nullptr && watch->runStarted) {
                watch->runStarted();
            }
            const Exit exit = runStep(step, pc, state, classTexts);
            // A new way to end a step needs its row in kFlow, or there is no step to go on to.
            const std::optional<Step> next = nextStep(step, exit);
            assert(next.has_value());
            step = *next;
        }
    } catch (const ProgramExit& exit) {
        // The loop has no exit of its own; ProgramExit carries the status out.
        return exit.status;
    }
}
