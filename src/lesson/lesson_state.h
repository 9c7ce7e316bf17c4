// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/number.h"
#include "score_file/score_file_format.h"

// The mark of a finished (or empty) slot.
inline const std::string kDoneMark = "X";

struct TextSlot {
    std::string title;
    std::string correctText;
    std::string exerciseText;
    std::string workingText;
    Number mistakeCount = 0;
    std::string doneMark;
    Number accuracy = 0;
    // Kept as a record, as the menu (and the end of the lesson) last built it
    // from the accuracy, because the score file writes the record.
    std::string reportLine;
};

struct Student {
    std::string loginName;
    std::string classSection;
    Number score = 0;
};

struct BoxCursor {
    Number column = 0;
    Number row = 0;
};

// Everything one run of the lesson remembers. Slots and students are numbered
// from 1, as the screens count them. The counters are Numbers (stored in single
// precision, computed wide) and the texts strings of the code page, as the
// lesson's arithmetic and comparisons are defined on them.
struct LessonState {
    std::array<TextSlot, kSlotCount> slots;
    std::array<Student, 1> students;
    Number studentCount = 0;
    Number chosenSlot = 0;
    Number tries = 0;
    Number correctionsFound = 0;
    Number doneCount = 0;
    // The last poll's key as the lesson compares it: its one or two
    // characters (Key::text), empty when no key was waiting.
    std::string lastKey;
    BoxCursor cursor;
    // What summarize() makes of the students, kept as records because the
    // score file writes them as the end of the lesson left them.
    std::string namesAndSections;
    std::string overallScores;

    TextSlot& slot(int number) { return slots.at(number - 1); }
    const TextSlot& slot(int number) const { return slots.at(number - 1); }
    Student& student(int number) { return students.at(number - 1); }
    const Student& student(int number) const { return students.at(number - 1); }
};

struct CatalogueText {
    const char* title;
    const char* correctText;
    const char* exerciseText;
    int mistakeCount;
};

// The seven built-in texts, for slots 1 to 7.
extern const std::array<CatalogueText, kCatalogueSize> kTextCatalogue;

// A text of the class's own (class_texts.h reads them from a file); up to
// three fill slots 8, 9 and 10.
struct ClassText {
    std::string title;
    std::string correctText;
    std::string exerciseText;
    int mistakeCount = 0;
};
using ClassTexts = std::vector<ClassText>;
inline constexpr int kClassTextSlots = kSlotCount - kCatalogueSize;

// Fills slots 1 to 7 from the catalogue and the next slots from the class's
// own texts, and marks the slots left empty done.
void loadCatalogue(LessonState& state, const ClassTexts& classTexts = {});
