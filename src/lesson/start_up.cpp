// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and login: title, login name, class section, directions.
#include <array>
#include <string>

#include "lesson/steps.h"

namespace {

// Starts a run from a blank state: it sets the F10 trap, shows the title, asks for the login name
// and section until both are acceptable, shows the directions and then loads the texts. The two
// entry screens write straight into the student's record, so a refused answer stays there until
// the next one replaces it.
constexpr std::size_t kLongestLoginName = 8;
const std::array<std::string, 6> kClassSections = {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};

void titleScreen(Machine& pc, LessonState& state)
{
    pc.checkTraps();
    pc.setGraphicsMode();
    pc.setColors(8, 1);
    pc.clearScreen();
    pc.checkTraps();
    pc.printText("Version 2.0");
    pc.newLine();
    pc.checkTraps();
    pc.moveCursor(5, 9);
    pc.printText("QUORVANE");
    pc.newLine();
    pc.checkTraps();
    pc.drawPath("C1");
    pc.drawPath("BU75 BR100");
    // The path returns to its starting corner. From a pen at (160, 100) the box spans 60 to 260
    // across and 25 to 65 down.
    pc.drawPath("L200 D40 R200 U40");
    pc.checkTraps();
    pc.moveCursor(18, 7);
    pc.printText("PRESS S TO START THE LESSON");
    pc.newLine();
    waitForKey(pc, state, "S");
}

// An empty name is refused with a beep; a long one is cut without a word.
void loginEntry(Machine& pc, Student& student)
{
    for (;;) {
        pc.checkTraps();
        pc.clearScreen();
        pc.moveCursor(10, 2);
        pc.printText("WRITE YOUR LOGIN NAME, PLEASE.");
        pc.newLine();
        pc.newLine();
        pc.printText("FOR EXAMPLE: BARDOX.03 ");
        pc.newLine();
        pc.checkTraps();
        student.loginName = pc.readLine("");
        pc.checkTraps();
        if (!student.loginName.empty()) {
            break;
        }
        pc.beep();
    }
    pc.checkTraps();
    if (student.loginName.size() > kLongestLoginName) {
        // Only the first eight characters stay: "ABCDEFGHIJ" becomes "ABCDEFGH".
        student.loginName.resize(kLongestLoginName);
    }
}

bool isClassSection(const std::string& entry)
{
    for (const std::string& section : kClassSections) {
        // The match is exact, so "opa" or "OPA" with a blank after it is not a section.
        if (entry == section) {
            return true;
        }
    }
    return false;
}

// Anything but one of the six sections is asked again, silently.
void sectionEntry(Machine& pc, Student& student)
{
    for (;;) {
        pc.checkTraps();
        pc.clearScreen();
        pc.moveCursor(10, 1);
        pc.printText("WRITE YOUR CLASS SECTION, PLEASE");
        pc.newLine();
        pc.printText("(OPA, OPB ...)");
        pc.newLine();
        pc.checkTraps();
        student.classSection = pc.readLine("");
        pc.checkTraps();
        if (isClassSection(student.classSection)) {
            return;
        }
    }
}

void directionsScreen(Machine& pc, LessonState& state)
{
    pc.checkTraps();
    pc.clearScreen();
    pc.printText("     DIRECTIONS");
    pc.newLine();
    pc.newLine();
    pc.checkTraps();
    // The blanks inside the sentence fill its first 40 columns, so "IN" begins the next row; the
    // sentence below is padded the same way.
    pc.printText("FIND AND CORRECT ALL OF THE MISTAKES    IN THESE STORIES.");
    pc.newLine();
    pc.newLine();
    pc.newLine();
    pc.checkTraps();
    pc.printText("LOOK FOR CAPITAL LETTERS, COMMAS, AND   OTHER SIGNS WE USE IN SENTENCES.");
    pc.newLine();
    pauseThenPrompt(pc, state, {21, 4, "PRESS C TO CONTINUE", "C"});
}

}  // namespace

Exit startLesson(Machine& pc, LessonState& state, const ClassTexts& classTexts)
{
    atStep(pc, Step::StartLesson, 1);
    // This wipes the student, slots and counters of an earlier run, so it must come before
    // anything is stored.
    state = LessonState{};
    // The trap is set before the title waits for its key, so it already covers the login screens.
    pc.trapFunctionKey(FunctionKey::F10, static_cast<int>(Step::LessonEnd));
    pc.checkTraps();
    pc.hideKeyLabels();
    titleScreen(pc, state);
    pc.checkTraps();
    pc.clearScreen();
    // Until here the count is 0, and summarize would make no names or scores. It may not go above
    // 1, as the state has room for one student and student(2) would throw.
    state.studentCount = 1;
    for (int j = 1; j <= state.studentCount; ++j) {
        loginEntry(pc, state.student(j));
        sectionEntry(pc, state.student(j));
    }
    directionsScreen(pc, state);
    pc.checkTraps();
    // Up to this call the slots are blank records with empty titles and an accuracy of 0.
    loadCatalogue(state, classTexts);
    return Exit::Done;
}
