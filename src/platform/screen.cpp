// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/glyphs.h"

namespace {

// Draws text and paths into a buffer of one colour number per pixel, and keeps the cursor and pen
// that the next operation starts from. Text passes through writeCharacter one code at a time:
// writerStep decides where the cursor goes, what is drawn and when the area scrolls, and the code
// here carries that out. A path is traced into lines first, then painted and its pen stored.
// Operations that may change pixels or the visible mode call touch(), so that a host comparing
// generations does not miss a change.
constexpr int kPenHomeX = 160;
constexpr int kPenHomeY = 100;

// Each glyph row as eight bytes of 0 or 1 in pixel order, so that a row is
// painted by one multiplication with the ink.
using GlyphRowBytes = std::array<std::array<std::uint64_t, kCellPx>, 256>;

const GlyphRowBytes& glyphRowBytes()
{
    // Built on the first call and kept for the run. Copying the bytes into the word, and later out
    // of it, keeps the pixel order on any byte order of the machine.
    static const GlyphRowBytes table = [] {
        GlyphRowBytes rows{};
        for (int code = 0; code < 256; ++code) {
            for (int dy = 0; dy < kCellPx; ++dy) {
                std::uint8_t bytes[kCellPx];
                for (int dx = 0; dx < kCellPx; ++dx) {
                    // The top bit is the left pixel: a row of 0xC0 becomes 1, 1, 0, 0, 0, 0, 0, 0.
                    bytes[dx] = (glyphTable()[code][dy] & (0x80 >> dx)) ? 1 : 0;
                }
                std::memcpy(&rows[code][dy], bytes, sizeof bytes);
            }
        }
        return rows;
    }();
    return table;
}

}  // namespace

void Screen::setGraphicsMode()
{
    // Only the switch from off to on wipes the pixels and homes the cursor; a call while graphics
    // are on resets just the pen.
    if (!state_.graphicsOn) {
        state_.graphicsOn = true;
        framebuffer_.pixels.fill(0);
        setTextCursor(TextCursor{});
    }
    state_.penColour = 3;
    state_.penX = kPenHomeX;
    state_.penY = kPenHomeY;
    touch();
}

void Screen::leaveGraphicsMode()
{
    // The pixels and the cursor stay as they are until setGraphicsMode wipes them.
    state_.graphicsOn = false;
    touch();
}

void Screen::setColors(int background, int palette)
{
    // Values wrap instead of failing: background 17 becomes 1, palette 2 becomes 0.
    state_.backgroundColour = background & 15;
    state_.palette = palette & 1;
    touch();
}

void Screen::clearScreen()
{
    // The pen goes home but keeps its colour, unlike in setGraphicsMode.
    framebuffer_.pixels.fill(0);
    setTextCursor(TextCursor{});
    state_.penX = kPenHomeX;
    state_.penY = kPenHomeY;
    touch();
}

bool Screen::moveCursor(int row, int column)
{
    if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
        return false;
    }
    // An explicit move also drops a pending wrap.
    setTextCursor(TextCursor{Cell{row, column}, false});
    return true;
}

Written Screen::printText(std::string_view text)
{
    const int length = static_cast<int>(text.size());
    if (length == 0) {
        return {};
    }
    int handled = 0;
    // The line break counts as a handled character: five characters moved to the next row report
    // six. It must come before writeRaw, which resets the bell count.
    if (startsOnNextRow(textCursor(), length)) {
        handled += newLine();
    }
    Written written = writeRaw(text);
    written.characters += handled;
    return written;
}

Written Screen::writeRaw(std::string_view text)
{
    bellsMet_ = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        writeCharacter(static_cast<std::uint8_t>(text[i]), i + 1 == text.size());
    }
    return {static_cast<int>(text.size()), bellsMet_};
}

int Screen::newLine()
{
    writeCharacter(13, true);
    return 1;
}

int Screen::tabTo(int n)
{
    const int target = tabColumn(n);
    int handled = 0;
    // Blanks are counted after the possible line break, from the column the cursor then has. From
    // column 10 to target 15, five are written.
    if (target < state_.cursorColumn) {
        handled += newLine();
    }
    const int blanks = target - state_.cursorColumn;
    for (int i = 0; i < blanks; ++i) {
        writeCharacter(' ', i + 1 == blanks);
    }
    return handled + std::max(blanks, 0);
}

void Screen::invertCell(Cell cell)
{
    for (int y = 8 * (cell.row - 1); y < 8 * cell.row; ++y) {
        for (int x = 8 * (cell.column - 1); x < 8 * cell.column; ++x) {
            // The inversion undoes itself: 0 and 3 change places, as do 1 and 2, so a second call
            // restores the cell.
            framebuffer_.at(x, y) = static_cast<std::uint8_t>(3 - framebuffer_.at(x, y));
        }
    }
    touch();
}

void Screen::blankPreviousCell()
{
    // The cursor has to move first, because the cell wiped is the one it then stands on.
    setTextCursor(TextCursor{previousCell(textCursor()), false});
    fillCell(cursor(), 0);
    touch();
}

void Screen::setTextCursor(const TextCursor& cursor)
{
    state_.cursorRow = cursor.cell.row;
    state_.cursorColumn = cursor.cell.column;
    state_.wrapPending = cursor.wrapPending;
}

void Screen::writeCharacter(std::uint8_t code, bool lastOfOperation)
{
    const WriterStep step = writerStep(textCursor(), code, lastOfOperation);
    // A scroll owed from earlier is paid before anything is drawn, or the new glyph would move up
    // with the old rows.
    if (step.payOwedScroll) {
        scroll();
    }
    setTextCursor(step.cursor);
    switch (step.action) {
        case WriterAction::move:
            break;
        case WriterAction::bell:
            ++bellsMet_;
            break;
        case WriterAction::glyph:
            drawGlyph(code, step.glyphCell);
            break;
        case WriterAction::clearScreen:
            clearScreen();
            break;
        case WriterAction::tab:
            // The blanks take the normal path and so can wrap and scroll; only the last one can
            // end the operation.
            for (int i = 0; i < step.tabBlanks; ++i) {
                writeCharacter(' ', lastOfOperation && i + 1 == step.tabBlanks);
            }
            break;
    }
    if (step.scroll) {
        scroll();
    }
}

void Screen::scroll()
{
    constexpr std::size_t rowBytes = static_cast<std::size_t>(kScreenWidthPx) * kCellPx;
    constexpr std::size_t areaBytes = rowBytes * kScrollRows;
    std::uint8_t* area = framebuffer_.pixels.data();
    // The ranges overlap, so memcpy would not do. Rows below kScrollRows are left alone.
    std::memmove(area, area + rowBytes, areaBytes - rowBytes);
    std::memset(area + areaBytes - rowBytes, 0, rowBytes);
    touch();
}

void Screen::drawGlyph(std::uint8_t code, Cell cell)
{
    const auto& rows = glyphRowBytes()[code];
    const int left = kCellPx * (cell.column - 1);
    const int top = kCellPx * (cell.row - 1);
    const std::uint64_t ink = std::uint64_t{kTextColour};
    for (int dy = 0; dy < kCellPx; ++dy) {
        // Each byte is 0 or 1 and the ink is 3, so no product carries into its neighbour. The
        // zeros are written too, which erases what the cell showed.
        const std::uint64_t pixels = rows[dy] * ink;
        std::memcpy(&framebuffer_.at(left, top + dy), &pixels, sizeof pixels);
    }
    touch();
}

void Screen::fillCell(Cell cell, std::uint8_t colour)
{
    // Does not call touch(); the caller has to.
    for (int dy = 0; dy < kCellPx; ++dy) {
        std::uint8_t* line = &framebuffer_.at(kCellPx * (cell.column - 1), kCellPx * (cell.row - 1) + dy);
        std::memset(line, colour, kCellPx);
    }
}

int Screen::drawPath(std::string_view commands)
{
    if (!state_.graphicsOn) {
        return -1;
    }
    tracePath(commands, Pen{state_.penX, state_.penY, state_.penColour}, trace_);
    // Lines and pen are taken over whatever count the trace reports.
    for (const PathLine& line : trace_.lines) {
        drawLine(line);
    }
    state_.penX = trace_.pen.x;
    state_.penY = trace_.pen.y;
    state_.penColour = trace_.pen.colour;
    return trace_.carriedOut;
}

// Clipped to the screen: pixels outside it are not drawn.
void Screen::drawLine(const PathLine& line)
{
    const auto colour = static_cast<std::uint8_t>(line.colour);
    // Lines must be horizontal or vertical, as each branch holds one coordinate fixed. From x -5
    // to 10, pixels 0 to 10 are painted; a single point takes this branch.
    if (line.y0 == line.y1) {
        if (line.y0 < 0 || line.y0 >= kScreenHeightPx) {
            return;
        }
        const int from = std::max(std::min(line.x0, line.x1), 0);
        const int to = std::min(std::max(line.x0, line.x1), kScreenWidthPx - 1);
        for (int x = from; x <= to; ++x) {
            framebuffer_.at(x, line.y0) = colour;
        }
    } else {
        if (line.x0 < 0 || line.x0 >= kScreenWidthPx) {
            return;
        }
        const int from = std::max(std::min(line.y0, line.y1), 0);
        const int to = std::min(std::max(line.y0, line.y1), kScreenHeightPx - 1);
        for (int y = from; y <= to; ++y) {
            framebuffer_.at(line.x0, y) = colour;
        }
    }
    touch();
}
