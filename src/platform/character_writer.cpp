// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/character_writer.h"

#include <algorithm>

namespace {

// Turns character codes into cursor moves on a 40-column screen without drawing anything. The
// caller carries out each step that writerStep returns and passes its cursor into the next call. A
// full row 24 scrolls at once or leaves wrapPending set, which the next step pays and previousCell
// reads.
constexpr int kTabWidth = 8;
constexpr int kLargestTab = 256;

// True when the scrolling area scrolls.
bool lineEnd(Cell& cell)
{
    cell.column = 1;
    if (++cell.row < kTextRows) {
        return false;
    }
    // Leaving row 24, or row 25 below the scrolling area, lands on row 24.
    cell.row = kScrollRows;
    return true;
}

}  // namespace

WriterStep writerStep(TextCursor cursor, std::uint8_t code, bool lastOfOperation)
{
    WriterStep step;
    step.payOwedScroll = cursor.wrapPending;
    cursor.wrapPending = false;
    Cell& cell = cursor.cell;
    switch (code) {
        case 7:
            step.action = WriterAction::bell;
            break;
        case 9:
            step.action = WriterAction::tab;
            // Column 1 gives 8 blanks, column 8 gives 1. The cursor stays put here, as the blanks
            // move it when written.
            step.tabBlanks = kTabWidth - (cell.column - 1) % kTabWidth;
            break;
        case 10:
        case 13:
            step.scroll = lineEnd(cell);
            break;
        case 11:
            cell = Cell{1, 1};
            break;
        case 12:
            step.action = WriterAction::clearScreen;
            cell = Cell{1, 1};
            break;
        case 28:
            if (cell.column < kTextColumns) {
                ++cell.column;
            } else if (cell.row < kScrollRows) {
                cell = Cell{cell.row + 1, 1};
            }
            break;
        case 29:
            if (cell.column > 1) {
                --cell.column;
            } else if (cell.row > 1) {
                cell = Cell{cell.row - 1, kTextColumns};
            }
            break;
        case 30:
            cell.row = std::max(cell.row - 1, 1);
            break;
        case 31:
            if (cell.row < kScrollRows) {
                ++cell.row;
            }
            break;
        default:
            step.action = WriterAction::glyph;
            step.glyphCell = cell;
            // From row 24, column 40, lineEnd leaves row 24, column 1; lastOfOperation then
            // decides between scrolling now and owing it.
            if (++cell.column > kTextColumns && lineEnd(cell)) {
                step.scroll = !lastOfOperation;
                cursor.wrapPending = lastOfOperation;
            }
            break;
    }
    step.cursor = cursor;
    return step;
}

bool startsOnNextRow(const TextCursor& cursor, int length)
{
    // At column 36, length 5 ends in column 40 and stays, while 6 moves down. Lengths over 40 fit
    // nowhere, so they start in place.
    return cursor.cell.column + length - 1 > kTextColumns && length <= kTextColumns;
}

int tabColumn(int n)
{
    // 41 gives column 1 and 80 gives column 40.
    return (n >= 1 && n <= kLargestTab) ? ((n - 1) % kTextColumns) + 1 : 1;
}

Cell previousCell(const TextCursor& cursor)
{
    const Cell cell = cursor.cell;
    if (cursor.wrapPending) {
        // The last character stands in column 40 of row 24, its scroll still owed.
        return Cell{cell.row, kTextColumns};
    }
    if (cell.column > 1) {
        return Cell{cell.row, cell.column - 1};
    }
    if (cell.row > 1) {
        return Cell{cell.row - 1, kTextColumns};
    }
    return cell;
}
