#include "platform/screen.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/glyphs.h"

namespace {

constexpr int kPenHomeX = 160;
constexpr int kPenHomeY = 100;
constexpr int kLastColumn = kTextColumns;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isPathSeparator(char c)
{
    return isBlank(c) || c == ',' || c == ';';
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A decimal number after optional leading blanks; 1 when no digit follows.
// False when the number is too large for a pen coordinate.
bool readPathNumber(std::string_view text, std::size_t& at, int& value)
{
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        value = 1;
        return true;
    }
    long number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        if (number > std::numeric_limits<std::int16_t>::max()) {
            return false;
        }
        ++at;
    }
    value = static_cast<int>(number);
    return true;
}

// Each glyph row as eight bytes of 0 or 1 in pixel order, so that a row is
// painted by one multiplication with the ink.
using GlyphRowBytes = std::array<std::array<std::uint64_t, kCellPx>, 256>;

const GlyphRowBytes& glyphRowBytes()
{
    static const GlyphRowBytes table = [] {
        GlyphRowBytes rows{};
        for (int code = 0; code < 256; ++code) {
            for (int dy = 0; dy < kCellPx; ++dy) {
                std::uint8_t bytes[kCellPx];
                for (int dx = 0; dx < kCellPx; ++dx) {
                    bytes[dx] = (glyphTable()[code][dy] & (0x80 >> dx)) ? 1 : 0;
                }
                std::memcpy(&rows[code][dy], bytes, sizeof bytes);
            }
        }
        return rows;
    }();
    return table;
}

bool fitsPen(long coordinate)
{
    return coordinate >= std::numeric_limits<std::int16_t>::min() &&
           coordinate <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

void Screen::setGraphicsMode()
{
    if (!state_.graphicsOn) {
        state_.graphicsOn = true;
        framebuffer_.pixels.fill(0);
        state_.cursorRow = 1;
        state_.cursorColumn = 1;
        state_.wrapPending = false;
    }
    state_.penColour = 3;
    state_.penX = kPenHomeX;
    state_.penY = kPenHomeY;
    touch();
}

void Screen::leaveGraphicsMode()
{
    state_.graphicsOn = false;
    touch();
}

void Screen::setColors(int background, int palette)
{
    state_.backgroundColour = background & 15;
    state_.palette = palette & 1;
    touch();
}

void Screen::clearScreen()
{
    framebuffer_.pixels.fill(0);
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    state_.wrapPending = false;
    state_.penX = kPenHomeX;
    state_.penY = kPenHomeY;
    touch();
}

bool Screen::moveCursor(int row, int column)
{
    if (row < 1 || row > kTextRows || column < 1 || column > kLastColumn) {
        return false;
    }
    state_.cursorRow = row;
    state_.cursorColumn = column;
    state_.wrapPending = false;
    return true;
}

int Screen::printText(std::string_view text)
{
    const int length = static_cast<int>(text.size());
    if (length == 0) {
        return 0;
    }
    int handled = 0;
    if (state_.cursorColumn + length - 1 > kLastColumn && length <= kLastColumn) {
        handled += newLine();
    }
    return handled + writeRaw(text);
}

int Screen::writeRaw(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        writeCharacter(static_cast<std::uint8_t>(text[i]), i + 1 == text.size());
    }
    return static_cast<int>(text.size());
}

int Screen::newLine()
{
    writeCharacter(13, true);
    return 1;
}

int Screen::tabTo(int n)
{
    const int target = (n >= 1 && n <= 256) ? ((n - 1) % kTextColumns) + 1 : 1;
    int handled = 0;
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
            framebuffer_.at(x, y) = static_cast<std::uint8_t>(3 - framebuffer_.at(x, y));
        }
    }
    touch();
}

void Screen::blankPreviousCell()
{
    if (state_.wrapPending) {
        // The last character stands in column 40 of row 24, its scroll still owed.
        state_.wrapPending = false;
        state_.cursorColumn = kLastColumn;
    } else if (state_.cursorColumn > 1) {
        --state_.cursorColumn;
    } else if (state_.cursorRow > 1) {
        --state_.cursorRow;
        state_.cursorColumn = kLastColumn;
    }
    fillCell(state_.cursorRow, state_.cursorColumn, 0);
    touch();
}

void Screen::writeCharacter(std::uint8_t code, bool lastOfOperation)
{
    payOwedScroll();
    ScreenState& s = state_;
    switch (code) {
        case 7:
            events_.bell();
            return;
        case 9: {
            const int blanks = 8 - ((s.cursorColumn - 1) % 8);
            for (int i = 0; i < blanks; ++i) {
                writeCharacter(' ', lastOfOperation && i + 1 == blanks);
            }
            return;
        }
        case 10:
        case 13:
            lineEnd();
            return;
        case 11:
            s.cursorRow = 1;
            s.cursorColumn = 1;
            return;
        case 12:
            clearScreen();
            return;
        case 28:
            if (s.cursorColumn < kLastColumn) {
                ++s.cursorColumn;
            } else if (s.cursorRow < kScrollRows) {
                ++s.cursorRow;
                s.cursorColumn = 1;
            }
            return;
        case 29:
            if (s.cursorColumn > 1) {
                --s.cursorColumn;
            } else if (s.cursorRow > 1) {
                --s.cursorRow;
                s.cursorColumn = kLastColumn;
            }
            return;
        case 30:
            s.cursorRow = std::max(s.cursorRow - 1, 1);
            return;
        case 31:
            if (s.cursorRow < kScrollRows) {
                ++s.cursorRow;
            }
            return;
        default:
            break;
    }
    drawGlyph(code);
    if (++s.cursorColumn <= kLastColumn) {
        return;
    }
    s.cursorColumn = 1;
    if (++s.cursorRow < kTextRows) {
        return;
    }
    s.cursorRow = kScrollRows;
    if (lastOfOperation) {
        s.wrapPending = true;
    } else {
        scroll();
    }
}

void Screen::payOwedScroll()
{
    if (state_.wrapPending) {
        state_.wrapPending = false;
        scroll();
    }
}

void Screen::lineEnd()
{
    state_.cursorColumn = 1;
    if (++state_.cursorRow >= kTextRows) {
        state_.cursorRow = kScrollRows;
        scroll();
    }
}

void Screen::scroll()
{
    constexpr std::size_t rowBytes = static_cast<std::size_t>(kScreenWidthPx) * kCellPx;
    constexpr std::size_t areaBytes = rowBytes * kScrollRows;
    std::uint8_t* area = framebuffer_.pixels.data();
    std::memmove(area, area + rowBytes, areaBytes - rowBytes);
    std::memset(area + areaBytes - rowBytes, 0, rowBytes);
    touch();
}

void Screen::drawGlyph(std::uint8_t code)
{
    const auto& rows = glyphRowBytes()[code];
    const int left = kCellPx * (state_.cursorColumn - 1);
    const int top = kCellPx * (state_.cursorRow - 1);
    const std::uint64_t ink = std::uint64_t{kTextColour};
    for (int dy = 0; dy < kCellPx; ++dy) {
        const std::uint64_t pixels = rows[dy] * ink;
        std::memcpy(&framebuffer_.at(left, top + dy), &pixels, sizeof pixels);
    }
    touch();
}

void Screen::fillCell(int row, int column, std::uint8_t colour)
{
    for (int dy = 0; dy < kCellPx; ++dy) {
        std::uint8_t* line = &framebuffer_.at(kCellPx * (column - 1), kCellPx * (row - 1) + dy);
        std::memset(line, colour, kCellPx);
    }
}

int Screen::drawPath(std::string_view commands)
{
    if (!state_.graphicsOn) {
        return -1;
    }
    int carriedOut = 0;
    bool blankMove = false;
    std::size_t at = 0;
    while (at < commands.size()) {
        const char command = upper(commands[at]);
        if (isPathSeparator(command)) {
            ++at;
            continue;
        }
        ++at;
        int n = 1;
        switch (command) {
            case 'B':
                blankMove = true;
                ++carriedOut;
                continue;
            case 'C':
                if (!readPathNumber(commands, at, n)) {
                    return -1;
                }
                state_.penColour = n & 3;
                ++carriedOut;
                continue;
            case 'U':
            case 'D':
            case 'L':
            case 'R':
                break;
            default:
                return -1;
        }
        if (!readPathNumber(commands, at, n)) {
            return -1;
        }
        long x = state_.penX;
        long y = state_.penY;
        if (command == 'U') {
            y -= n;
        } else if (command == 'D') {
            y += n;
        } else if (command == 'L') {
            x -= n;
        } else {
            x += n;
        }
        if (!fitsPen(x) || !fitsPen(y)) {
            return -1;
        }
        if (!blankMove) {
            drawLine(state_.penX, state_.penY, static_cast<int>(x), static_cast<int>(y));
        }
        blankMove = false;
        state_.penX = static_cast<std::int16_t>(x);
        state_.penY = static_cast<std::int16_t>(y);
        ++carriedOut;
    }
    return carriedOut;
}

// Moves are horizontal or vertical only; both end points are drawn.
void Screen::drawLine(int x0, int y0, int x1, int y1)
{
    if (y0 == y1) {
        if (y0 < 0 || y0 >= kScreenHeightPx) {
            return;
        }
        const int from = std::max(std::min(x0, x1), 0);
        const int to = std::min(std::max(x0, x1), kScreenWidthPx - 1);
        for (int x = from; x <= to; ++x) {
            plot(x, y0);
        }
    } else {
        if (x0 < 0 || x0 >= kScreenWidthPx) {
            return;
        }
        const int from = std::max(std::min(y0, y1), 0);
        const int to = std::min(std::max(y0, y1), kScreenHeightPx - 1);
        for (int y = from; y <= to; ++y) {
            plot(x0, y);
        }
    }
    touch();
}

void Screen::plot(int xPx, int yPx)
{
    framebuffer_.at(xPx, yPx) = static_cast<std::uint8_t>(state_.penColour);
}
