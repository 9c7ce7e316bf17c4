// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/run_time_errors.h"
#include "support/program_end.h"
#include "support/test_machine.h"

namespace {

// Checks how text reaches the 40-column graphics screen: whether it fits on the row, where the
// cursor goes next, when rows 1 to 24 scroll, and what control codes do. Tests through the machine
// put the cursor at a known cell, write, and read back rows, cursor or pixels. The last test calls
// writerStep directly, which maps a cursor and one character to an action, the scrolls around it
// and the next cursor. When a text ends in the last cell of row 24, its scroll is owed until the
// next character pays it or a cursor move cancels it.
struct Writer : TestMachine {
    Writer()
    {
        pc.setGraphicsMode();
        pc.clearScreen();
    }
    Cell cursor() const { return pc.screen().cursor(); }
};

TEST(CharacterWriter, KeepsTextThatFitsOnOneRow)
{
    struct Case {
        int column;
        std::string text;
        Cell after;
        const char* why;
    };
    // Five characters from column 37 would end at 37 + 5 - 1 = 41, so they move down; from 36 they
    // end at 40 and stay. A text of 41 fits on no row, so it is split: 40 on row 2 and one on row
    // 3.
    const Case cases[] = {
        {37, "ABCDE", {3, 6}, "would cross column 40: starts on the next row"},
        {36, "ABCDE", {3, 1}, "ends exactly at column 40: the cursor wraps"},
        {1, std::string(41, 'X'), {3, 2}, "longer than a row: starts here and wraps"},
        {37, "", {2, 37}, "an empty text writes nothing"},
    };
    for (const Case& c : cases) {
        Writer w;
        w.pc.moveCursor(2, c.column);
        w.pc.printText(c.text);
        EXPECT_EQ(w.cursor(), c.after) << c.why;
    }
}

TEST(CharacterWriter, PrintNumberCountsBothBlanksForTheFittingRule)
{
    Writer w;
    w.pc.moveCursor(5, 37);
    // Written as a blank, the digits and a blank, five characters in all, so from column 37 it
    // would end at 41 and goes to row 6.
    w.pc.printNumber(100);
    EXPECT_EQ(w.trimmedRow(6), " 100");
    EXPECT_EQ(w.trimmedRow(5), "");

    Writer v;
    v.pc.moveCursor(5, 36);
    v.pc.printNumber(100);
    EXPECT_EQ(v.row(5).substr(35), " 100 ");
    EXPECT_EQ(v.cursor(), (Cell{6, 1}));
}

TEST(CharacterWriter, ScrollsRowsOneToTwentyFourAndLeavesRowTwentyFive)
{
    Writer w;
    w.pc.moveCursor(25, 1);
    w.pc.printText("FOOTER");
    w.pc.moveCursor(1, 1);
    w.pc.printText("TOP");
    w.pc.moveCursor(23, 1);
    w.pc.printText(std::string(40, 'A'));
    EXPECT_EQ(w.cursor(), (Cell{24, 1}));
    // On row 24 a line end scrolls, so the row of A moves from 23 to 22 and the cursor stays on
    // 24.
    w.pc.newLine();
    EXPECT_EQ(w.row(22), std::string(40, 'A'));
    EXPECT_EQ(w.trimmedRow(23), "");
    EXPECT_EQ(w.cursor(), (Cell{24, 1}));
    EXPECT_EQ(w.trimmedRow(25), "FOOTER");
    EXPECT_FALSE(w.row(1).starts_with("TOP")) << "row 1 scrolled away";
}

TEST(CharacterWriter, OwesTheScrollAfterTheLastCellOfRowTwentyFour)
{
    Writer w;
    w.pc.moveCursor(24, 1);
    w.pc.printText(std::string(40, 'B'));
    // A scroll at this point would already move the full row up to 23, so it is only noted until
    // the next character.
    EXPECT_TRUE(w.pc.screen().state().wrapPending);
    EXPECT_EQ(w.row(24), std::string(40, 'B')) << "no scroll yet";

    w.pc.printText("C");
    EXPECT_FALSE(w.pc.screen().state().wrapPending);
    EXPECT_EQ(w.row(23), std::string(40, 'B'));
    EXPECT_EQ(w.trimmedRow(24), "C");

    Writer moved;
    moved.pc.moveCursor(24, 1);
    moved.pc.printText(std::string(40, 'B'));
    moved.pc.moveCursor(10, 1);
    moved.pc.printText("D");
    EXPECT_EQ(moved.row(24), std::string(40, 'B')) << "moveCursor cancels the owed scroll";
}

TEST(CharacterWriter, AFullRowAndALineEndLeaveOneEmptyRow)
{
    Writer w;
    w.pc.moveCursor(24, 1);
    w.pc.printText(std::string(40, 'E'));
    // Scrolls twice: first the scroll owed by the full row, then the one of the line end, which
    // takes the row from 24 over 23 to 22.
    w.pc.newLine();
    EXPECT_EQ(w.row(22), std::string(40, 'E'));
    EXPECT_EQ(w.trimmedRow(23), "");
    EXPECT_EQ(w.cursor(), (Cell{24, 1}));
}

TEST(CharacterWriter, ControlCodesMoveTheCursor)
{
    struct Case {
        Cell from;
        char code;
        Cell after;
    };
    // Cells are {row, column}. A tab goes to the next of columns 9, 17, 25 and 33, and from 33 on
    // to the next row. Right and left (28, 29) cross row ends but stop at the corners, and down
    // (31) does nothing on rows 24 and 25.
    const Case cases[] = {
        {{3, 1}, 9, {3, 9}},   {{3, 8}, 9, {3, 9}},      {{3, 33}, 9, {4, 1}},     {{3, 35}, 9, {4, 1}},
        {{3, 5}, 10, {4, 1}},  {{3, 5}, 13, {4, 1}},     {{7, 9}, 11, {1, 1}},     {{3, 5}, 28, {3, 6}},
        {{3, 40}, 28, {4, 1}}, {{24, 40}, 28, {24, 40}}, {{25, 40}, 28, {25, 40}}, {{3, 5}, 29, {3, 4}},
        {{3, 1}, 29, {2, 40}}, {{1, 1}, 29, {1, 1}},     {{3, 5}, 30, {2, 5}},     {{1, 5}, 30, {1, 5}},
        {{3, 5}, 31, {4, 5}},  {{24, 5}, 31, {24, 5}},   {{25, 5}, 31, {25, 5}},   {{3, 5}, 7, {3, 5}},
    };
    for (const Case& c : cases) {
        Writer w;
        w.pc.moveCursor(c.from.row, c.from.column);
        w.pc.printText(std::string(1, c.code));
        EXPECT_EQ(w.cursor(), c.after)
            << "code " << int(c.code) << " from " << c.from.row << "," << c.from.column;
    }
}

TEST(CharacterWriter, TabWritesBlanksOverTheCells)
{
    Writer w;
    w.pc.moveCursor(3, 1);
    w.pc.printText(std::string(8, 'F'));
    w.pc.moveCursor(3, 1);
    // From column 1 the tab covers columns 1 to 8, just the cells of the F's; a tab that only
    // moved the cursor would leave them.
    w.pc.printText("\t");
    EXPECT_EQ(w.trimmedRow(3), "");
}

TEST(CharacterWriter, FormFeedClearsAndBellBeeps)
{
    Writer w;
    w.pc.printText("HELLO");
    w.pc.printText("\x0c");
    EXPECT_EQ(w.trimmedRow(1), "");
    EXPECT_EQ(w.cursor(), (Cell{1, 1}));
    w.pc.beep();
    EXPECT_EQ(w.pc.beepCount(), 1);
    EXPECT_EQ(w.cursor(), (Cell{1, 1}));
}

TEST(CharacterWriter, EveryDrawnCodeRepaintsItsWholeCell)
{
    Writer w;
    w.pc.drawPath("C1 BU100 BL160 R7 D7 L7 U7");  // the outline of cell 1,1
    w.pc.printText("\x01");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The outline has colour 1, so a pixel still in it would mean that the glyph was laid
            // over the old cell without its background.
            EXPECT_NE(w.pixel(x, y), 1) << x << "," << y;
        }
    }
    w.pc.moveCursor(1, 1);
    w.pc.printText(" ");
    EXPECT_EQ(w.trimmedRow(1), "");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(w.pixel(x, y), 0);
        }
    }
}

TEST(CharacterWriter, TabToMovesOnByBlanks)
{
    struct Case {
        int column;
        int n;
        Cell after;
    };
    // A target left of the cursor is taken on the next row. 70 wraps to 70 - 40 = 30, and 0 acts
    // as 1. 257 also acts as 1, not as 257 - 240 = 17, while 256 gives 256 - 240 = 16.
    const Case cases[] = {
        {35, 30, {4, 30}}, {30, 30, {3, 30}}, {1, 30, {3, 30}},  {5, 70, {3, 30}},
        {5, 0, {4, 1}},    {5, 257, {4, 1}},  {1, 256, {3, 16}},
    };
    for (const Case& c : cases) {
        Writer w;
        w.pc.moveCursor(3, c.column);
        w.pc.tabTo(c.n);
        EXPECT_EQ(w.cursor(), c.after) << "tabTo(" << c.n << ") at column " << c.column;
    }
}

TEST(CharacterWriter, MoveCursorOutOfRangeIsError5)
{
    struct Case {
        int row;
        int column;
        bool fine;
    };
    const Case cases[] = {{25, 1, true},  {1, 40, true}, {26, 1, false},
                          {1, 41, false}, {0, 1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        Writer w;
        if (c.fine) {
            EXPECT_NO_THROW(w.pc.moveCursor(c.row, c.column));
            continue;
        }
        EXPECT_EQ(programEndOf([&] { w.pc.moveCursor(c.row, c.column); }).status, kIllegalArgument)
            << c.row << "," << c.column;
    }
}

TEST(CharacterWriter, ChargesProgramTimePerCharacter)
{
    Writer w;
    const std::int64_t before = w.pc.nowUs();
    w.pc.printText("ABCD");
    EXPECT_EQ(w.pc.nowUs() - before, 4 * 50);
}

TEST(WriterStep, OrdersTheOwedScrollTheCellAndTheScroll)
{
    struct Case {
        const char* what;
        TextCursor from;
        std::uint8_t code;
        bool last;
        bool payOwedScroll;
        WriterAction action;
        bool scroll;
        TextCursor to;
    };
    const TextCursor rowEnd{Cell{24, 40}, false};
    const TextCursor owed{Cell{24, 1}, true};
    const Case cases[] = {
        {"last cell, more to write",
         rowEnd,
         'A',
         false,
         false,
         WriterAction::glyph,
         true,
         {Cell{24, 1}, false}},
        {"last cell, last character",
         rowEnd,
         'A',
         true,
         false,
         WriterAction::glyph,
         false,
         {Cell{24, 1}, true}},
        {"owed scroll, then a glyph",
         owed,
         'A',
         true,
         true,
         WriterAction::glyph,
         false,
         {Cell{24, 2}, false}},
        {"owed scroll, then a line end",
         owed,
         13,
         true,
         true,
         WriterAction::move,
         true,
         {Cell{24, 1}, false}},
        {"line end on row 25",
         {Cell{25, 7}, false},
         10,
         true,
         false,
         WriterAction::move,
         true,
         {Cell{24, 1}, false}},
        {"right at the end of row 24", rowEnd, 28, true, false, WriterAction::move, false, rowEnd},
        {"left from row 1, column 1", {}, 29, true, false, WriterAction::move, false, {}},
        {"bell", {Cell{3, 5}, false}, 7, true, false, WriterAction::bell, false, {Cell{3, 5}, false}},
        {"form feed", {Cell{3, 5}, false}, 12, true, false, WriterAction::clearScreen, false, {}},
    };
    for (const auto& c : cases) {
        // The last argument decides between scrolling now and owing it: a glyph in row 24, column
        // 40 scrolls when more follows and otherwise only sets wrapPending.
        const WriterStep step = writerStep(c.from, c.code, c.last);
        EXPECT_EQ(step.payOwedScroll, c.payOwedScroll) << c.what;
        EXPECT_EQ(step.action, c.action) << c.what;
        EXPECT_EQ(step.scroll, c.scroll) << c.what;
        EXPECT_EQ(step.cursor, c.to) << c.what;
        if (c.action == WriterAction::glyph) {
            EXPECT_EQ(step.glyphCell, c.from.wrapPending ? (Cell{24, 1}) : c.from.cell) << c.what;
        }
    }
    // Blanks up to the next stop, 8 - (column - 1) % 8: column 33 gives 8 - 0 = 8 and column 12
    // gives 8 - 3 = 5.
    EXPECT_EQ(writerStep({Cell{5, 33}, false}, 9, true).tabBlanks, 8);
    EXPECT_EQ(writerStep({Cell{5, 12}, false}, 9, true).tabBlanks, 5);
}

}  // namespace
