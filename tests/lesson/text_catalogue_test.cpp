// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/lesson_state.h"

namespace {

// Checks the table of lesson texts and the function that copies it into a LessonState. Each text
// comes as a correct and an exercise version of equal length, so comparing them index by index
// yields the mistakes, which the tests count, classify and place by line and column. A text is one
// string laid out in 40-column lines without line breaks, and a second layout built from its words
// alone confirms the padding. Text and slot numbers start at 1, while the arrays start at 0.
constexpr std::size_t kLineWidth = 40;

struct ExpectedText {
    std::string title;
    std::size_t length;
    std::size_t lines;
    // The sum of the five counts below it: 10 = 4 + 4 + 1 + 1 + 0 for the first text.
    int mistakeCount;
    int capitals;
    int fullStops;
    int commas;
    int apostrophes;
    int hyphens;
};

const ExpectedText kExpected[kCatalogueSize] = {
    {"Do Me First", 170, 5, 10, 4, 4, 1, 1, 0}, {"American TV", 173, 5, 22, 17, 3, 2, 0, 0},
    {"Mr. Vorl", 134, 4, 14, 5, 4, 1, 3, 1},    {"Weather Maps", 187, 5, 8, 3, 3, 1, 1, 0},
    {"Arkansas", 199, 5, 10, 7, 3, 0, 0, 0},    {"Lightning", 200, 5, 9, 4, 4, 1, 0, 0},
    {"At Sea", 235, 6, 12, 5, 5, 1, 1, 0},
};

constexpr int kArkansas = 5;
constexpr int kAtSea = 7;

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isMark(char c)
{
    return c == '.' || c == ',' || c == '\'' || c == '-';
}

// Text 5 keeps its parentheses and hyphens in both versions.
bool isKeptPunctuation(int text, char c)
{
    // These hyphens are not mistakes, which is why the expected hyphen count of this text is 0
    // though it holds two.
    return text == kArkansas && (c == '(' || c == ')' || c == '-');
}

// Lays the words out as the screen shows them: as many whole words per line as fit
// in 40 columns, single blanks between them, blanks up to column 40 on every line
// but the last.
std::string greedyLayout(const std::string& text)
{
    std::istringstream words(text);
    // One empty line to begin with keeps lines.back() valid even for a text without words.
    std::vector<std::string> lines(1);
    std::string word;
    while (words >> word) {
        std::string& line = lines.back();
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= kLineWidth) {
            // The 1 in the test is the blank: a line of 34 takes a word of 5 (34 + 1 + 5 = 40),
            // while a word of 6 goes to the next line.
            line += ' ' + word;
        } else {
            // May move the lines in memory, so the reference `line` must not be used after this.
            lines.push_back(word);
        }
    }
    std::string laidOut;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // Words must be no longer than 40 characters, because the subtraction is unsigned. A line
        // of 37 characters gets 3 blanks.
        laidOut += lines[i] + std::string(kLineWidth - lines[i].size(), ' ');
    }
    return laidOut + lines.back();
}

std::string lineOf(const std::string& text, std::size_t index)
{
    // The index counts from 0. The last line may come back shorter than 40, and a start beyond the
    // end of the text throws std::out_of_range.
    return text.substr(index * kLineWidth, kLineWidth);
}

struct Mistake {
    // Line and column both count from 1.
    std::size_t line;
    std::size_t column;
    char correct;
    bool operator==(const Mistake&) const = default;
};

// The ten mistakes of "Do Me First", by line and column.
const std::vector<Mistake> kFirstTextMistakes = {
    {1, 1, 'T'},  {1, 28, '.'},  {1, 30, 'Y'}, {3, 5, ','}, {3, 10, '.'},
    {3, 12, 'I'}, {3, 13, '\''}, {3, 37, '.'}, {4, 1, 'T'}, {5, 10, '.'},
};

TextSlot filledSlot(int number)
{
    LessonState state;
    loadCatalogue(state);
    // Returned as a copy, because state ends with this function.
    return state.slot(number);
}

TEST(TextCatalogue, MatchesTheCatalogueTable)
{
    for (int n = 1; n <= kCatalogueSize; ++n) {
        const CatalogueText& text = kTextCatalogue[n - 1];
        const ExpectedText& want = kExpected[n - 1];
        const std::string correct = text.correctText;
        const std::string exercise = text.exerciseText;
        SCOPED_TRACE("text " + std::to_string(n));

        EXPECT_EQ(text.title, want.title);
        EXPECT_EQ(correct.size(), want.length);
        // An ASSERT, since the loop below indexes both strings with the same i.
        ASSERT_EQ(exercise.size(), correct.size());
        // Rounds up to whole lines: 170 gives (170 + 39) / 40 = 5, and exactly 200 also gives 5.
        EXPECT_EQ((correct.size() + kLineWidth - 1) / kLineWidth, want.lines);
        EXPECT_EQ(text.mistakeCount, want.mistakeCount);

        int differences = 0;
        int capitals = 0;
        int fullStops = 0;
        int commas = 0;
        int apostrophes = 0;
        int hyphens = 0;
        for (std::size_t i = 0; i < correct.size(); ++i) {
            const char c = correct[i];
            const char e = exercise[i];
            if (c == e) {
                continue;
            }
            ++differences;
            if (isCapital(c)) {
                // A capital may differ only by case, so T has to become t.
                EXPECT_EQ(e, static_cast<char>(std::tolower(c))) << "at " << i + 1;
                ++capitals;
            } else if (isMark(c)) {
                EXPECT_EQ(e, ' ') << "at " << i + 1;
                fullStops += c == '.';
                commas += c == ',';
                apostrophes += c == '\'';
                hyphens += c == '-';
            } else {
                // A difference at any other character, such as a small letter or a parenthesis, is
                // an error in the table.
                ADD_FAILURE() << "'" << c << "' became '" << e << "' at " << i + 1;
            }
        }
        EXPECT_EQ(differences, text.mistakeCount);
        EXPECT_EQ(capitals, want.capitals);
        EXPECT_EQ(fullStops, want.fullStops);
        EXPECT_EQ(commas, want.commas);
        EXPECT_EQ(apostrophes, want.apostrophes);
        EXPECT_EQ(hyphens, want.hyphens);
    }
}

TEST(TextCatalogue, BreaksLinesWhereAGreedyFillBreaks)
{
    for (int n = 1; n <= kCatalogueSize; ++n) {
        const std::string correct = kTextCatalogue[n - 1].correctText;
        const std::string exercise = kTextCatalogue[n - 1].exerciseText;
        SCOPED_TRACE("text " + std::to_string(n));

        // Text 7 carries one blank after its final full stop; the others end on
        // their final mark, with no fill on the last line.
        const std::string trailer = n == kAtSea ? ". " : ".";
        ASSERT_GE(correct.size(), trailer.size());
        EXPECT_EQ(correct.substr(correct.size() - trailer.size()), trailer);
        EXPECT_EQ(exercise.substr(exercise.size() - trailer.size()), std::string(trailer.size(), ' '));

        // Reading word by word drops trailing blanks, so the one of text 7 has to be added back:
        // 234 + 1 = 235.
        const std::string expected = greedyLayout(correct) + (n == kAtSea ? " " : "");
        EXPECT_EQ(correct, expected);
        const std::size_t lines = (correct.size() + kLineWidth - 1) / kLineWidth;
        EXPECT_GE(lines, 4U);
        EXPECT_LE(lines, 6U);
    }
}

TEST(TextCatalogue, MarksEveryCapitalAndMarkAsAMistakeAndNothingElse)
{
    for (int n = 1; n <= kCatalogueSize; ++n) {
        const std::string correct = kTextCatalogue[n - 1].correctText;
        const std::string exercise = kTextCatalogue[n - 1].exerciseText;
        ASSERT_EQ(exercise.size(), correct.size());
        SCOPED_TRACE("text " + std::to_string(n));

        for (std::size_t i = 0; i < correct.size(); ++i) {
            const char c = correct[i];
            const bool letterOrBlank = (c >= 'a' && c <= 'z') || isCapital(c) || c == ' ';
            EXPECT_TRUE(letterOrBlank || isMark(c) || isKeptPunctuation(n, c))
                << "'" << c << "' at " << i + 1;
            EXPECT_FALSE(isCapital(exercise[i])) << "at " << i + 1;
            // Has to come before the isMark test, which also accepts the hyphens that text 5
            // keeps.
            if (isKeptPunctuation(n, c)) {
                EXPECT_EQ(exercise[i], c) << "at " << i + 1;
            } else if (isCapital(c) || isMark(c)) {
                EXPECT_NE(exercise[i], c) << "at " << i + 1;
            }
        }
    }

    const std::string arkansas = kTextCatalogue[kArkansas - 1].exerciseText;
    EXPECT_EQ(std::count(arkansas.begin(), arkansas.end(), '('), 1);
    EXPECT_EQ(std::count(arkansas.begin(), arkansas.end(), ')'), 1);
    EXPECT_EQ(std::count(arkansas.begin(), arkansas.end(), '-'), 2);
    EXPECT_LT(arkansas.find('('), arkansas.find(')'));
}

TEST(TextCatalogue, FirstTextHasTheTenListedMistakes)
{
    const std::string correct = kTextCatalogue[0].correctText;
    const std::string exercise = kTextCatalogue[0].exerciseText;
    ASSERT_EQ(exercise.size(), correct.size());

    std::vector<Mistake> found;
    for (std::size_t i = 0; i < correct.size(); ++i) {
        if (correct[i] != exercise[i]) {
            found.push_back({i / kLineWidth + 1, i % kLineWidth + 1, correct[i]});
        }
    }
    EXPECT_EQ(found, kFirstTextMistakes);
    EXPECT_EQ(lineOf(correct, 2), "them, too. I'll help you get started.   ");
    EXPECT_EQ(lineOf(exercise, 2), "them  too  i ll help you get started    ");
}

TEST(LoadCatalogue, FillsSlotsOneToSevenAndMarksTheEmptySlotsDone)
{
    LessonState state;
    loadCatalogue(state);

    int doneMarks = 0;
    for (int s = 1; s <= kSlotCount; ++s) {
        const TextSlot& slot = state.slot(s);
        SCOPED_TRACE("slot " + std::to_string(s));
        if (s <= kCatalogueSize) {
            const CatalogueText& text = kTextCatalogue[s - 1];
            EXPECT_EQ(slot.title, text.title);
            EXPECT_EQ(slot.correctText, text.correctText);
            EXPECT_EQ(slot.exerciseText, text.exerciseText);
            EXPECT_EQ(slot.mistakeCount, static_cast<Number>(text.mistakeCount));
            EXPECT_EQ(slot.doneMark, "");
        } else {
            EXPECT_EQ(slot.title, "");
            EXPECT_EQ(slot.correctText, "");
            EXPECT_EQ(slot.exerciseText, "");
            EXPECT_EQ(slot.mistakeCount, 0);
            EXPECT_EQ(slot.doneMark, "X");
        }
        EXPECT_EQ(slot.workingText, "");
        EXPECT_EQ(slot.accuracy, 0);
        EXPECT_EQ(slot.reportLine, "");
        doneMarks += slot.doneMark == "X";
    }
    // Slots 8 to 10, the ones the catalogue leaves empty.
    EXPECT_EQ(doneMarks, 3);
}

TEST(LoadCatalogue, TouchesNoOtherField)
{
    LessonState state;
    // Gives the fields that loading must leave alone values that a reset would visibly change.
    for (int s = 1; s <= kSlotCount; ++s) {
        TextSlot& slot = state.slot(s);
        slot.workingText = "working";
        slot.accuracy = 83;
        slot.reportLine = "report";
    }
    // Slot 2 holds a text, so this checks that loading doesn't clear a mark already set on a
    // filled slot.
    state.slot(2).doneMark = "X";
    state.student(1) = {"PAT", "OPB", 190};
    state.studentCount = 1;
    state.chosenSlot = 4;
    state.tries = 12;
    state.correctionsFound = 9;
    state.doneCount = 2;
    state.lastKey = "G";
    state.cursor = {17, 5};
    state.namesAndSections = "PATOPB";
    state.overallScores = "PAT 190";

    loadCatalogue(state);

    for (int s = 1; s <= kSlotCount; ++s) {
        const TextSlot& slot = state.slot(s);
        SCOPED_TRACE("slot " + std::to_string(s));
        EXPECT_EQ(slot.workingText, "working");
        EXPECT_EQ(slot.accuracy, 83);
        EXPECT_EQ(slot.reportLine, "report");
    }
    EXPECT_EQ(state.slot(1).doneMark, "");
    EXPECT_EQ(state.slot(2).doneMark, "X");
    EXPECT_EQ(state.student(1).loginName, "PAT");
    EXPECT_EQ(state.student(1).classSection, "OPB");
    EXPECT_EQ(state.student(1).score, 190);
    EXPECT_EQ(state.studentCount, 1);
    EXPECT_EQ(state.chosenSlot, 4);
    EXPECT_EQ(state.tries, 12);
    EXPECT_EQ(state.correctionsFound, 9);
    EXPECT_EQ(state.doneCount, 2);
    EXPECT_EQ(state.lastKey, "G");
    EXPECT_EQ(state.cursor.column, 17);
    EXPECT_EQ(state.cursor.row, 5);
    EXPECT_EQ(state.namesAndSections, "PATOPB");
    EXPECT_EQ(state.overallScores, "PAT 190");
}

TEST(LoadCatalogue, CorrectingTheListedMistakesOfTheFirstTextRestoresIt)
{
    TextSlot slot = filledSlot(1);
    slot.workingText = slot.exerciseText;

    // Each correction lands in the cell under the box, which the exercise screen
    // shows from row 2.
    for (const Mistake& mistake : kFirstTextMistakes) {
        const std::size_t row = mistake.line + 1;
        const std::size_t at = mistake.column + kLineWidth * (row - 2) - 1;
        ASSERT_LT(at, slot.workingText.size());
        // The place must still be wrong at this point, which also catches a place listed twice.
        EXPECT_NE(slot.workingText[at], mistake.correct);
        slot.workingText[at] = mistake.correct;
    }
    // With equal counts here and equal texts below, the list holds every mistake and nothing more.
    EXPECT_EQ(static_cast<Number>(kFirstTextMistakes.size()), slot.mistakeCount);
    EXPECT_EQ(slot.workingText, slot.correctText);
}

}  // namespace
