// SPDX-License-Identifier: GPL-3.0-or-later
// The results screen: the corrected text, the tries and the accuracy.
#include "lesson/steps.h"

// The exercise has stored the accuracy with the done mark; this screen shows them.
Exit resultsScreen(Machine& pc, LessonState& state)
{
    atStep(pc, Step::ResultsScreen, 1);
    const TextSlot& slot = state.slot(static_cast<int>(state.chosenSlot));
    pc.checkTraps();
    pc.clearScreen();
    pc.checkTraps();
    pc.printText(slot.title);
    pc.newLine();
    pc.checkTraps();
    pc.printText(slot.correctText);
    pc.newLine();
    pc.checkTraps();
    pc.moveCursor(17, 1);
    pc.printText("THERE WERE ");
    pc.printNumber(slot.mistakeCount);
    pc.printText(" CORRECTIONS.");
    pc.newLine();
    pc.checkTraps();
    pc.printText("YOU FOUND THEM ALL.");
    pc.newLine();
    pc.checkTraps();
    pc.printText(" YOU DID THIS IN ");
    pc.printNumber(state.tries);
    pc.printText(" TRIES.");
    pc.newLine();
    pc.checkTraps();
    pc.printText("THIS EQUALS ");
    pc.printNumber(slot.accuracy);
    pc.printText(" %");
    pc.newLine();
    pauseThenPrompt(pc, state, {21, 1, "PRESS G TO CONTINUE", "G"});
    return Exit::Done;
}
