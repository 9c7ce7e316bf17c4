// The end of the lesson: totals, the stop screen, the call for the teacher.
#include <string>

#include "lesson/steps.h"

namespace {

constexpr int kScoredSlots = 5;

void stopScreen(Machine& pc, LessonState& state, int questionReached)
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
    pc.printNumber(static_cast<Number>(questionReached));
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

// Adds the accuracies of slots 1 to 5 to the score and counts their done
// marks; returns the slot counter as the loop leaves it.
int totalScore(LessonState& state)
{
    state.doneCount = 0;
    int slot = 1;
    for (; slot <= kScoredSlots; ++slot) {
        state.student(1).score = state.student(1).score + state.slot(slot).accuracy;
        if (state.slot(slot).doneMark == kDoneMark) {
            state.doneCount = state.doneCount + 1;
        }
    }
    return slot;
}

void buildSummaryTexts(Machine& pc, LessonState& state)
{
    for (int j = 1; j <= state.studentCount; ++j) {
        const Student& student = state.student(j);
        state.namesAndSections += student.loginName + student.classSection;
        state.overallScores +=
            std::string(kOverallScoresLabel) + student.loginName + ": " + pc.numberText(student.score);
    }
}

Step lessonEnd(Machine& pc, LessonState& state)
{
    atStep(pc, Step::LessonEnd, 1);
    pc.suspendTrap(FunctionKey::F10);
    const int questionReached = totalScore(state);
    stopScreen(pc, state, questionReached);
    callTheTeacher(pc);
    pc.checkTraps();
    pc.moveCursor(20, 1);
    pc.printText("PRESS <ENTER> PLEASE.     ");
    pc.newLine();
    pc.readLine("");
    pc.checkTraps();
    buildSummaryTexts(pc, state);
    // The report lines carry the accuracies the score was totalled from.
    buildReportLines(pc, state);
    return Step::ScoreFile;
}
