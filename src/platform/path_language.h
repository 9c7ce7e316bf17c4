// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The path language of drawPath, apart from the pixels: where the pen goes and
// which lines it draws.

struct Pen {
    std::int16_t x = 0;
    std::int16_t y = 0;
    int colour = 0;
    bool operator==(const Pen&) const = default;
};

// A line along a row or a column, both end points drawn; it may lie partly or
// wholly off the screen.
struct PathLine {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    int colour = 0;
};

struct PathTrace {
    // The commands carried out, or -1 for a character that is no command or
    // a move beyond the pen's range (error 5).
    int carriedOut = 0;
    // The pen and the lines after the commands carried out; a failing command
    // changes nothing, those before it stand.
    Pen pen;
    std::vector<PathLine> lines;
};

// Fills `trace` anew from the pen at `pen`. The storage of its lines is kept,
// so that a path drawn on every idle pass allocates nothing.
void tracePath(std::string_view commands, Pen pen, PathTrace& trace);
