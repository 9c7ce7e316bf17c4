// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The character writer's cursor rules, apart from the pixels: what each
// character does to the text cursor and which cells and rows it changes.
// Rows and columns count from 1.

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;
inline constexpr int kScrollRows = 24;

struct Cell {
    int row = 1;
    int column = 1;
    bool operator==(const Cell&) const = default;
};

// Where the next character goes, and whether a full last row of the scrolling
// area still owes its scroll (the cursor then stands at row 24, column 1).
struct TextCursor {
    Cell cell;
    bool wrapPending = false;
    bool operator==(const TextCursor&) const = default;
};

enum class WriterAction { move, bell, glyph, clearScreen, tab };

// What one character does, in this order: the owed scroll, the action, the
// scroll the action causes. The cursor stands at `cursor` after the owed
// scroll and again after the action and its scroll.
struct WriterStep {
    bool payOwedScroll = false;
    WriterAction action = WriterAction::move;
    Cell glyphCell;     // glyph: the cell it repaints
    int tabBlanks = 0;  // tab: the blanks to write, each a character of its own
    bool scroll = false;
    TextCursor cursor;
};

// A full last row scrolls at once when the operation still has characters to
// write, and owes the scroll when this was its last one.
WriterStep writerStep(TextCursor cursor, std::uint8_t code, bool lastOfOperation);

// The fitting rule of printText: a text that fits on a row is never split.
bool startsOnNextRow(const TextCursor& cursor, int length);

// The column tabTo(n) writes blanks up to.
int tabColumn(int n);

// The cell that line entry blanks when it takes a character back.
Cell previousCell(const TextCursor& cursor);
