// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "lesson/lesson_state.h"
#include "platform/pc_keys.h"
#include "support/lesson_driver.h"

// The keys of a student who knows every answer.
inline void loginAs(LessonDriver& run, const std::string& name, const std::string& section)
{
    run.waitFor("PRESS S TO START THE LESSON")
        .type("S")
        .waitFor("WRITE YOUR LOGIN NAME, PLEASE.")
        .type(name + "\r")
        .waitFor("WRITE YOUR CLASS SECTION, PLEASE")
        .type(section + "\r")
        .waitFor("PRESS C TO CONTINUE")
        .type("C")
        .waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")
        .runFor(1000);  // the frame is drawn after the prompt
}

struct BoxPlace {
    int row = 2;
    int column = 1;
};

// Moves the box from one cell to another with P, O, A and Z.
inline std::string boxMoves(BoxPlace& box, int row, int column)
{
    std::string keys;
    for (; box.column < column; ++box.column) {
        keys += 'P';
    }
    for (; box.column > column; --box.column) {
        keys += 'O';
    }
    for (; box.row < row; ++box.row) {
        keys += 'Z';
    }
    for (; box.row > row; --box.row) {
        keys += 'A';
    }
    return keys;
}

// The keys that correct every mistake of a text, with `wrongTries` wrong
// answers given at its first mistake first.
inline std::string keysToCorrect(const std::string& correct, const std::string& exercise, int wrongTries = 0)
{
    BoxPlace box;
    std::string keys;
    for (std::size_t k = 0; k < correct.size(); ++k) {
        if (correct[k] == exercise[k]) {
            continue;
        }
        keys += boxMoves(box, 2 + static_cast<int>(k) / 40, 1 + static_cast<int>(k) % 40);
        for (; wrongTries > 0; --wrongTries) {
            keys += "\r~";
        }
        keys += '\r';
        keys += correct[k];
    }
    return keys;
}

template <typename Text>
std::string keysToCorrect(const Text& text, int wrongTries = 0)
{
    return keysToCorrect(text.correctText, text.exerciseText, wrongTries);
}

// Chooses a text from the menu, corrects it, and leaves the results with G.
inline LessonDriver& completeText(LessonDriver& run, int slot, int wrongTries = 0)
{
    const std::string keys =
        slot <= kCatalogueSize
            ? keysToCorrect(kTextCatalogue[static_cast<std::size_t>(slot) - 1], wrongTries)
            : keysToCorrect(run.classTexts.at(static_cast<std::size_t>(slot - kCatalogueSize) - 1),
                            wrongTries);
    return run.type(std::to_string(slot % 10) + keys).waitFor("PRESS G TO CONTINUE").type("G");
}

// completeText, and the menu asks for the next text.
inline LessonDriver& finishText(LessonDriver& run, int slot, int wrongTries = 0)
{
    return completeText(run, slot, wrongTries).waitFor("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.");
}

// ENTER at the stop screen: the score file is written and the teacher's menu
// waits for a choice.
inline LessonDriver& enterAtTheStopScreen(LessonDriver& run)
{
    return run.waitFor("PRESS <ENTER> PLEASE.").type("\r").waitFor("YOUR CHOICE: ? ");
}

// F10, ENTER at the stop screen, and the teacher's menu.
inline LessonDriver& endTheLesson(LessonDriver& run)
{
    return enterAtTheStopScreen(run.press(scanKey(kScanF10)));
}
