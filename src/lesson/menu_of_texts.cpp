// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of texts: the ten slots with their accuracies, and a digit to choose.
#include <string>

#include "lesson/steps.h"
#include "platform/format.h"

namespace {

// Draws the menu and turns one key press into state.chosenSlot, which resultsScreen reads later.
// Each entry clears the counters of the previous text, rebuilds the report lines from the
// accuracies and counts the done marks afresh. When all ten slots are done it returns before it
// asks for a key. Otherwise the choice ends as refused or accepted.
constexpr int kAccuracyColumn = 30;

void writeSlotLine(Machine& pc, const TextSlot& slot, int number)
{
    pc.printNumber(static_cast<Number>(number));
    pc.printText(". ");
    pc.printText(slot.title);
    pc.tabTo(kAccuracyColumn);
    pc.printNumber(roundDown(slot.accuracy));
    pc.newLine();
}

void drawFrame(Machine& pc)
{
    pc.drawPath("C1");
    // The moves are relative and B lifts the pen, so the frame depends on where the pen stands.
    // From (160, 100) it goes to (0, 15), and the next path closes a box down to (319, 115).
    pc.drawPath("BU85 BL160");
    pc.drawPath("D100 R319 U100 L319");
}

// Waits for a key; every key that is not a digit beeps and ends a line.
int chooseSlot(Machine& pc, LessonState& state)
{
    for (;;) {
        do {
            pc.checkTraps();
            state.lastKey = pc.pollKey().text();
        } while (state.lastKey.empty());
        pc.checkTraps();
        // A key of two characters is judged by its first one alone.
        const auto code = static_cast<unsigned char>(state.lastKey[0]);
        if (code >= '0' && code <= '9') {
            // The result is 1 to 10, so it can go straight to state.slot(): "7" gives 55 - 48 = 7,
            // and "0" stands for slot 10.
            return state.lastKey == "0" ? kSlotCount : code - '0';
        }
        pc.beep();
        pc.newLine();
    }
}

Exit refuseChoice(Machine& pc, const char* message)
{
    pc.moveCursor(21, 1);
    pc.printText(message);
    pc.newLine();
    pc.pause(40000);
    return Exit::ChoiceRefused;
}

Exit acceptChoice(Machine& pc, LessonState& state)
{
    const std::string prompt = " YOU CHOSE TEXT NUMBER ";
    const std::string number = pc.displayText(state.chosenSlot);
    pc.moveCursor(21, 1);
    pc.printText(prompt);
    pc.printNumber(state.chosenSlot);
    // The blanks fill the rest of the row, so nothing of the longer question on row 21 stays
    // behind the 23-character prompt and its number.
    pc.printText(std::string(kTextColumns - prompt.size() - number.size(), ' '));
    pc.newLine();
    pc.checkTraps();
    pc.moveCursor(17, 1);
    pc.printText(std::string(kTextColumns, ' '));
    pc.newLine();
    pc.pause(2000);
    return Exit::TextChosen;
}

}  // namespace

Exit menuOfTexts(Machine& pc, LessonState& state)
{
    atStep(pc, Step::MenuOfTexts, 1);
    pc.checkTraps();
    pc.clearScreen();
    pc.checkTraps();
    pc.printText(std::string(10, ' ') + "MENU OF TEXTS");
    pc.newLine();
    pc.checkTraps();
    // textAccuracy divides this count by the tries, so both must start from zero for the next
    // text.
    state.correctionsFound = 0;
    state.doneCount = 0;
    pc.checkTraps();
    pc.newLine();
    pc.newLine();
    buildReportLines(pc, state);
    for (int s = 1; s <= kSlotCount; ++s) {
        pc.checkTraps();
        writeSlotLine(pc, state.slot(s), s);
    }
    pc.checkTraps();
    for (int s = 1; s <= kSlotCount; ++s) {
        if (state.slot(s).doneMark == kDoneMark) {
            state.doneCount = state.doneCount + 1;
        }
    }
    pc.checkTraps();
    // Slots left empty carry the done mark too: without class texts three are done from the start,
    // and the seventh finished text makes ten.
    if (state.doneCount == kSlotCount) {
        return Exit::AllTextsDone;
    }
    pc.checkTraps();
    pc.moveCursor(17, 1);
    pc.printText("NOTE: PRESS 0 FOR TEXT NUMBER 10");
    pc.newLine();
    state.tries = 0;
    pc.checkTraps();
    pc.moveCursor(21, 1);
    pc.printText("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.");
    pc.newLine();
    pc.checkTraps();
    drawFrame(pc);

    // The choice is stored before it is checked, so a refused one stays in chosenSlot until the
    // next key.
    state.chosenSlot = static_cast<Number>(chooseSlot(pc, state));
    const TextSlot& chosen = state.slot(static_cast<int>(state.chosenSlot));
    pc.checkTraps();
    // This test comes before the done mark because an empty slot is also marked done and would
    // otherwise get the wrong message.
    if (chosen.title.empty()) {
        return refuseChoice(pc, "THAT ONE IS EMPTY. CHOOSE ANOTHER ONE   ");
    }
    if (chosen.doneMark == kDoneMark) {
        return refuseChoice(pc, "YOU DID THAT ONE BEFORE. CHOOSE AGAIN.  ");
    }
    return acceptChoice(pc, state);
}
