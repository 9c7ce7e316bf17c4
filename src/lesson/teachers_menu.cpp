// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's menu: back to the operating system, or the lesson again.
#include <string>

#include "lesson/steps.h"

// Redraws a two-choice menu until the teacher types 1 or 3. The loop has no exit of its own, so
// the function keeps its promise not to return through endProgram and restartProgram.
void teachersMenu(Machine& pc, LessonState&)
{
    atStep(pc, Step::TeachersMenu, 1);
    for (;;) {
        pc.checkTraps();
        pc.clearScreen();
        pc.moveCursor(5, 1);
        pc.printText("TEACHER'S MENU");
        pc.newLine();
        pc.checkTraps();
        pc.moveCursor(12, 1);
        pc.printText("1. RETURN TO DOS");
        pc.newLine();
        pc.checkTraps();
        pc.moveCursor(16, 1);
        pc.printText("3. RUN THIS PROGRAM AGAIN");
        pc.newLine();
        pc.checkTraps();
        pc.newLine();
        pc.newLine();
        pc.checkTraps();
        const std::string choice = pc.readLine("YOUR CHOICE: ");
        pc.checkTraps();
        // The whole line is compared, so "13" matches neither choice and the menu is drawn again.
        if (choice == "1") {
            pc.endProgram();
        }
        if (choice == "3") {
            pc.restartProgram();
        }
    }
}
