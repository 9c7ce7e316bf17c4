// SPDX-License-Identifier: GPL-3.0-or-later
// The correction exercise: the box cursor over the text, RETURN and one key to
// correct the character under it.
#include <string>

#include "lesson/scoring.h"
#include "lesson/steps.h"
#include "platform/pc_keys.h"

namespace {

constexpr int kFirstTextRow = 2;
constexpr int kLastBoxRow = 13;
constexpr char kBoxOutline[] = "D8 R8 U8 L8";

enum class Attempt { Ended, Completed };

struct BoxStep {
    Number BoxCursor::*field;
    int change;
    const char* path;
};

void moveBox(Machine& pc, LessonState& state, const BoxStep& step)
{
    state.cursor.*step.field = state.cursor.*step.field + static_cast<Number>(step.change);
    pc.drawPath("C0");
    pc.drawPath(kBoxOutline);
    pc.drawPath(step.path);
    pc.drawPath("C1");
    pc.drawPath(kBoxOutline);
}

void moveBoxLeft(Machine& pc, LessonState& state)
{
    moveBox(pc, state, {&BoxCursor::column, -1, "L8 "});
}

void moveBoxRight(Machine& pc, LessonState& state)
{
    moveBox(pc, state, {&BoxCursor::column, +1, "R8 "});
}

void moveBoxUp(Machine& pc, LessonState& state)
{
    moveBox(pc, state, {&BoxCursor::row, -1, "U8"});
}

void moveBoxDown(Machine& pc, LessonState& state)
{
    moveBox(pc, state, {&BoxCursor::row, +1, "D8"});
}

void writeLegend(Machine& pc)
{
    pc.moveCursor(21, 1);
    pc.printText("\x18");
    pc.printText("=A   ");
    pc.printText("\x19");
    pc.printText("=Z   ");
    pc.printText("\x1b");
    pc.printText("=O    ");
    pc.printText("\x1a");
    pc.printText("=P    RETURN=CORRECT");
    pc.newLine();
}

void writeCounters(Machine& pc, const LessonState& state, const TextSlot& slot)
{
    pc.moveCursor(22, 1);
    pc.printText("MISTAKES TO CORRECT : ");
    pc.printNumber(slot.mistakeCount - state.correctionsFound);
    pc.printText("  TRIES :");
    pc.printNumber(state.tries);
    pc.newLine();
}

// The busy idle pass: counters, a poll, the box, the working text over it.
void idleUntilKey(Machine& pc, LessonState& state, const TextSlot& slot)
{
    do {
        pc.checkTraps();
        writeCounters(pc, state, slot);
        pc.checkTraps();
        state.lastKey = pc.pollKey().text();
        pc.checkTraps();
        pc.drawPath(kBoxOutline);
        pc.checkTraps();
        pc.moveCursor(kFirstTextRow, 1);
        pc.printText(slot.workingText);
        pc.newLine();
    } while (state.lastKey.empty());
}

// Returns the first character code of the key.
int dispatchKey(Machine& pc, LessonState& state)
{
    pc.checkTraps();
    const auto k = static_cast<unsigned char>(state.lastKey[0]);
    const BoxCursor& box = state.cursor;
    if (k == 'P' && box.column < kTextColumns) {
        moveBoxRight(pc, state);
    }
    if (k == 'O' && box.column > 1) {
        moveBoxLeft(pc, state);
    }
    if (k == 'A' && box.row > kFirstTextRow) {
        moveBoxUp(pc, state);
    }
    if (k == 'Z' && box.row < kLastBoxRow) {
        moveBoxDown(pc, state);
    }
    if (k == kCtrlRightBracket && box.column > 1) {
        moveBoxLeft(pc, state);
    }
    return k;
}

// The one character of a text at a position counted from 1; empty past its end.
std::string pieceAt(const std::string& text, int position)
{
    return position <= static_cast<int>(text.size()) ? text.substr(position - 1, 1) : std::string();
}

Attempt correctionAttempt(Machine& pc, LessonState& state, TextSlot& slot)
{
    pc.checkTraps();
    const int row = static_cast<int>(state.cursor.row);
    const int column = static_cast<int>(state.cursor.column);
    const int positionIndex = column + kTextColumns * (row - kFirstTextRow);
    state.tries = state.tries + 1;
    pc.checkTraps();
    pc.moveCursor(21, 1);
    pc.printText("TYPE THE CORRECT LETTER OR SYMBOL HERE  ");
    pc.newLine();
    pc.checkTraps();
    pc.moveCursor(row, column);
    // No step boundary lies between the poll and what the key does, so that a
    // key once taken is never lost to F10 or a close.
    for (;;) {
        pc.checkTraps();
        state.lastKey = pc.pollKey().text();
        const std::string correct = pieceAt(slot.correctText, positionIndex);
        if (pieceAt(slot.workingText, positionIndex) == correct) {
            return Attempt::Ended;
        }
        if (state.lastKey.empty()) {
            continue;
        }
        if (state.lastKey != correct) {
            return Attempt::Ended;
        }
        pc.printText(state.lastKey);
        pc.newLine();
        state.correctionsFound = state.correctionsFound + 1;
        slot.workingText[positionIndex - 1] = correct[0];
        break;
    }
    if (state.correctionsFound == slot.mistakeCount) {
        // The last correction, the done mark and the accuracy are kept together:
        // F10 or a close never finds a finished text without the other two.
        slot.doneMark = kDoneMark;
        slot.accuracy = textAccuracy(state);
        return Attempt::Completed;
    }
    pc.checkTraps();
    return Attempt::Ended;
}

}  // namespace

Exit correctionExercise(Machine& pc, LessonState& state)
{
    atStep(pc, Step::CorrectionExercise, 1);
    TextSlot& slot = state.slot(static_cast<int>(state.chosenSlot));
    pc.checkTraps();
    pc.clearScreen();
    pc.checkTraps();
    pc.printText(std::string(11, ' '));
    pc.printText(slot.title);
    pc.newLine();
    pc.checkTraps();
    pc.printText(slot.exerciseText);
    pc.newLine();
    pc.checkTraps();
    slot.workingText = slot.exerciseText;
    pc.checkTraps();
    pc.drawPath("C1");
    pc.drawPath("BU93 BL161");
    pc.drawPath(kBoxOutline);
    pc.checkTraps();
    state.cursor.row = kFirstTextRow;
    state.cursor.column = 1;
    for (;;) {
        pc.checkTraps();
        writeLegend(pc);
        do {
            idleUntilKey(pc, state, slot);
        } while (dispatchKey(pc, state) != kEnter);
        if (correctionAttempt(pc, state, slot) == Attempt::Completed) {
            return Exit::Done;
        }
    }
}
