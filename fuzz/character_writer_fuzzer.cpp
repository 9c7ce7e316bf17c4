// SPDX-License-Identifier: GPL-3.0-or-later
// The character writer on any bytes from any cursor position. Its rules are
// writerStep's own; what is checked here holds whatever they say: the cursor
// stays on the grid, a step of the rules from any cell keeps to the grid, and
// every cell shows one glyph of the table in the text colour, so that the text
// read back from the pixels paints the same pixels again.
//
// Input: operations, each an operation byte and its arguments: printText and
// writeRaw take a length byte and that many bytes, tabTo a byte for n,
// moveCursor a row byte and a column byte (out of range too), a single step of
// the rules a row, a column and a code byte; newLine and clearScreen take
// nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/glyphs.h"
#include "platform/screen.h"
#include "platform/screen_reader.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

int bellsIn(std::string_view text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\a'));
}

bool onTheGrid(const Cell& cell)
{
    return cell.row >= 1 && cell.row <= kTextRows && cell.column >= 1 && cell.column <= kTextColumns;
}

// An owed scroll leaves the cursor at the start of the last scrolling row.
bool validCursor(const TextCursor& cursor)
{
    return onTheGrid(cursor.cell) && (!cursor.wrapPending || cursor.cell == Cell{kScrollRows, 1});
}

void checkStep(const TextCursor& from, std::uint8_t code, bool last)
{
    const WriterStep step = writerStep(from, code, last);
    check(validCursor(step.cursor));
    check(step.payOwedScroll == from.wrapPending);
    if (step.action == WriterAction::glyph) {
        check(step.glyphCell == from.cell);
    }
    if (step.action == WriterAction::tab) {
        check(step.tabBlanks >= 1 && step.tabBlanks <= 8);
        check(from.cell.column + step.tabBlanks - 1 <= kTextColumns);
    }
    check(onTheGrid(previousCell(from)));
}

// Every pixel of the cell is the glyph read back from it, in colour 3 on 0.
void checkCellRepaints(const Framebuffer& pixels, int row, int column)
{
    const int code = cellCode(pixels, row, column);
    check(code != kNoGlyph);
    const Glyph& glyph = glyphTable()[static_cast<std::size_t>(code)];
    for (int dy = 0; dy < kCellPx; ++dy) {
        for (int dx = 0; dx < kCellPx; ++dx) {
            const int ink = (glyph[dy] & (0x80 >> dx)) != 0 ? 3 : 0;
            check(pixels.at(kCellPx * (column - 1) + dx, kCellPx * (row - 1) + dy) == ink);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Screen screen;
    screen.setGraphicsMode();
    screen.clearScreen();

    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const int operation = next() % 7;
        const TextCursor before{screen.cursor(), screen.state().wrapPending};
        if (operation <= 1) {
            const std::size_t length = std::min<std::size_t>(next(), size - at);
            const std::string_view text(reinterpret_cast<const char*>(data + at), length);
            at += length;
            if (operation == 0) {
                const int lineEnds = startsOnNextRow(before, static_cast<int>(length)) ? 1 : 0;
                const Written written = screen.printText(text);
                check(written.characters == static_cast<int>(length) + lineEnds);
                check(written.bells == bellsIn(text));
            } else {
                const Written written = screen.writeRaw(text);
                check(written.characters == static_cast<int>(length));
                check(written.bells == bellsIn(text));
            }
        } else if (operation == 2) {
            check(screen.newLine() == 1);
        } else if (operation == 3) {
            const int handled = screen.tabTo(static_cast<std::int8_t>(next()) * 3);
            check(handled >= 0 && handled <= kTextColumns);
        } else if (operation == 4) {
            const int row = next() % (kTextRows + 2);
            const int column = next() % (kTextColumns + 2);
            check(screen.moveCursor(row, column) == onTheGrid(Cell{row, column}));
        } else if (operation == 5) {
            screen.clearScreen();
        } else {
            const Cell cell{next() % kTextRows + 1, next() % kTextColumns + 1};
            const std::uint8_t code = next();
            checkStep(TextCursor{cell, false}, code, code % 2 == 0);
            checkStep(TextCursor{Cell{kScrollRows, 1}, true}, code, code % 2 == 0);
        }
        check(validCursor(TextCursor{screen.cursor(), screen.state().wrapPending}));
    }
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            checkCellRepaints(screen.framebuffer(), row, column);
        }
    }
    return 0;
}
