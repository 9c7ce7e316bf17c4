// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/path_language.h"

#include <limits>

namespace {

// Turns a string of pen commands into a list of lines and a final pen position, without touching
// pixels. tracePath reads one command letter at a time, and readPathNumber moves the shared index
// past its number. movePen then checks the target before it records a line or moves the pen. The
// first failure ends the trace with -1.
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

bool fitsPen(long coordinate)
{
    return coordinate >= std::numeric_limits<std::int16_t>::min() &&
           coordinate <= std::numeric_limits<std::int16_t>::max();
}

// A decimal number after optional leading blanks; 1 when no digit follows.
// False when the number is too large for a pen coordinate.
bool readPathNumber(std::string_view text, std::size_t& at, int& value)
{
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    // Only digits count: "U,5" moves up 1, skips the comma, then fails at the 5.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        value = 1;
        return true;
    }
    long number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        // Tested after each digit, so a long run of digits cannot overflow; 32768 is refused.
        if (number > std::numeric_limits<std::int16_t>::max()) {
            return false;
        }
        ++at;
    }
    value = static_cast<int>(number);
    return true;
}

// Moves the pen by a U, D, L or R command; false when it would leave the pen's range.
bool movePen(PathTrace& trace, char command, int n, bool blankMove)
{
    Pen& pen = trace.pen;
    const long x = pen.x + (command == 'R' ? n : command == 'L' ? -n : 0);
    const long y = pen.y + (command == 'D' ? n : command == 'U' ? -n : 0);
    if (!fitsPen(x) || !fitsPen(y)) {
        return false;
    }
    // The line starts at the old position, so it is stored before the pen moves.
    if (!blankMove) {
        trace.lines.push_back(PathLine{pen.x, pen.y, static_cast<int>(x), static_cast<int>(y), pen.colour});
    }
    pen.x = static_cast<std::int16_t>(x);
    pen.y = static_cast<std::int16_t>(y);
    return true;
}

}  // namespace

void tracePath(std::string_view commands, Pen pen, PathTrace& trace)
{
    trace.carriedOut = 0;
    trace.pen = pen;
    trace.lines.clear();
    bool blankMove = false;
    std::size_t at = 0;
    while (at < commands.size()) {
        const char command = upper(commands[at++]);
        if (isPathSeparator(command)) {
            continue;
        }
        int n = 1;
        // B counts as a command and holds until the next move: in "BC2U5", U5 draws nothing and
        // the count is 3.
        if (command == 'B') {
            blankMove = true;
        } else if (command == 'C' && readPathNumber(commands, at, n)) {
            // Only the low two bits are kept, so C6 selects colour 2.
            trace.pen.colour = n & 3;
        } else if ((command == 'U' || command == 'D' || command == 'L' || command == 'R') &&
                   readPathNumber(commands, at, n) && movePen(trace, command, n, blankMove)) {
            blankMove = false;
        } else {
            trace.carriedOut = -1;
            return;
        }
        ++trace.carriedOut;
    }
}
