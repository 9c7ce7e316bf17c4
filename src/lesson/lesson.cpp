#include "lesson/lesson.h"

#include "lesson/scoring.h"
#include "lesson/steps.h"
#include "platform/program_exits.h"

namespace {

Step runStep(Step step, Machine& pc, LessonState& state, const ClassTexts& classTexts)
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
            teachersMenu(pc, state);
    }
    return Step::StartLesson;
}

// A run the host closes keeps its score: once a login name is accepted, the
// score file is written as the end of the lesson would write it.
void keepScore(Machine& pc, LessonState& state, Step interrupted)
{
    if (state.student(1).loginName.empty() || interrupted == Step::TeachersMenu) {
        return;
    }
    const LessonSummary summary = summarize(state);
    keepTotals(state, summary);
    keepSummaryTexts(state, summary);
    buildReportLines(pc, state);
    scoreFile(pc, state);
}

[[noreturn]] void runLesson(Machine& pc, const ClassTexts& classTexts, LessonWatch* watch)
{
    LessonState state;
    if (watch != nullptr) {
        watch->state = &state;
        if (watch->runStarted) {
            watch->runStarted();
        }
    }
    Step step = Step::StartLesson;
    for (;;) {
        try {
            step = runStep(step, pc, state, classTexts);
        } catch (const TrapEntered& trap) {
            step = static_cast<Step>(trap.routine);
        } catch (const CloseRequested&) {
            keepScore(pc, state, step);
            pc.endProgram();
        }
    }
}

}  // namespace

void waitForKey(Machine& pc, LessonState& state, const std::string& wanted)
{
    do {
        pc.checkTraps();
        state.lastKey = pc.pollKey();
    } while (state.lastKey != wanted);
}

void atStep(Machine& pc, Step screen, int step)
{
    pc.setProgramCounter(100 * static_cast<int>(screen) + step);
}

int runProgram(Machine& pc, const ClassTexts& classTexts, LessonWatch* watch)
{
    for (;;) {
        try {
            runLesson(pc, classTexts, watch);
        } catch (const ProgramRestart&) {
        } catch (const ProgramExit& exit) {
            return exit.status;
        }
    }
}
