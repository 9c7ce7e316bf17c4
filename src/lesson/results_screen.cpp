// The results screen: the corrected text, the tries and the accuracy.
#include "lesson/steps.h"
#include "platform/format.h"
#include "platform/run_time_errors.h"

Step resultsScreen(Machine& pc, LessonState& state)
{
    atStep(pc, Step::ResultsScreen, 1);
    TextSlot& slot = state.slot(static_cast<int>(state.chosenSlot));
    pc.checkTraps();
    if (state.tries == 0) {
        pc.runtimeError(kDivisionByZero);
    }
    // Stored before anything is shown, so that F10 here never loses it.
    const Number accuracy = roundDown(static_cast<WideNumber>(state.correctionsFound) /
                                      static_cast<WideNumber>(state.tries) * 100);
    slot.accuracy = accuracy;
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
    pc.printNumber(accuracy);
    pc.printText(" %");
    pc.newLine();
    pc.pause(4000);
    pc.checkTraps();
    pc.moveCursor(21, 1);
    pc.printText("PRESS G TO CONTINUE");
    pc.newLine();
    waitForKey(pc, state, "G");
    return Step::MenuOfTexts;
}
