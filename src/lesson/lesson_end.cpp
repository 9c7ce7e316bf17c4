// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the lesson: totals, the stop screen, the call for the teacher.
#include <string>

#include "lesson/scoring.h"
#include "lesson/steps.h"

namespace {

void stopScreen(Machine& pc, LessonState& state)
{
    pc.checkTraps();
    pc.clearScreen();
    pc.moveCursor(8, 1);
    pc.printText("STOPPED AFTER PARAGRAPH ");
    pc.printNumber(state.doneCount);
    pc.newLine();
    // Kept on purpose: this line is cleared at once and never seen.
    pc.clearScreen();
    pc.checkTraps();
    pc.moveCursor(9, 1);
    pc.printText("STOPPED AT QUESTION ");
    // Kept on purpose: the totals' slot counter past slot 5, so 6 in every run.
    pc.printNumber(static_cast<Number>(kScoredSlots + 1));
    pc.newLine();
    pc.newLine();
    for (int j = 1; j <= state.studentCount; ++j) {
        const Student& student = state.student(j);
        pc.printText(student.loginName);
        pc.printText("     SCORE: ");
        pc.printNumber(student.score);
        pc.newLine();
    }
}

void callTheTeacher(Machine& pc)
{
    for (int cycle = 1; cycle <= 5; ++cycle) {
        pc.checkTraps();
        pc.moveCursor(20, 1);
        pc.printText(std::string(kTextColumns, ' '));
        pc.newLine();
        pc.pause(500);
        pc.moveCursor(20, 1);
        pc.printText("STOP! CALL THE TEACHER.");
        pc.newLine();
        pc.pause(500);
    }
}

}  // namespace

Exit lessonEnd(Machine& pc, LessonState& state)
{
    atStep(pc, Step::LessonEnd, 1);
    pc.suspendTrap(FunctionKey::F10);
    const LessonSummary summary = summarize(state);
    keepTotals(state, summary);
    stopScreen(pc, state);
    callTheTeacher(pc);
    pc.checkTraps();
    pc.moveCursor(20, 1);
    pc.printText("PRESS <ENTER> PLEASE.     ");
    pc.newLine();
    pc.readLine("");
    pc.checkTraps();
    keepSummaryTexts(state, summary);
    // The report lines carry the accuracies the score was totalled from.
    buildReportLines(pc, state);
    return Exit::Done;
}
