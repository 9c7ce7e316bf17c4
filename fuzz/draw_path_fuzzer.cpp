// SPDX-License-Identifier: GPL-3.0-or-later
// drawPath on any command string. The path language is tracePath's own; what
// is checked here holds whatever it says: every line runs along a row or a
// column inside the pen's range, the pixels are exactly those of the traced
// lines clipped to the screen, and the pen ends where the trace says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/screen.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool fitsPen(int coordinate)
{
    return coordinate >= INT16_MIN && coordinate <= INT16_MAX;
}

void checkLine(const PathLine& line)
{
    check(line.x0 == line.x1 || line.y0 == line.y1);
    check(fitsPen(line.x0) && fitsPen(line.y0) && fitsPen(line.x1) && fitsPen(line.y1));
    check(line.colour >= 0 && line.colour <= 3);
}

// Every point of the line that lies on the screen, both end points included.
void paint(Framebuffer& pixels, const PathLine& line)
{
    const int top = std::max(std::min(line.y0, line.y1), 0);
    const int bottom = std::min(std::max(line.y0, line.y1), kScreenHeightPx - 1);
    const int left = std::max(std::min(line.x0, line.x1), 0);
    const int right = std::min(std::max(line.x0, line.x1), kScreenWidthPx - 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            pixels.at(x, y) = static_cast<std::uint8_t>(line.colour);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view commands(reinterpret_cast<const char*>(data), size);
    Screen screen;
    screen.setGraphicsMode();
    screen.clearScreen();
    const Pen start{screen.state().penX, screen.state().penY, screen.state().penColour};

    PathTrace trace;
    tracePath(commands, start, trace);
    check(trace.carriedOut >= -1 && trace.carriedOut <= static_cast<int>(size));
    check(trace.carriedOut == -1 || static_cast<int>(trace.lines.size()) <= trace.carriedOut);
    Framebuffer expected;
    for (const PathLine& line : trace.lines) {
        checkLine(line);
        paint(expected, line);
    }

    check(screen.drawPath(commands) == trace.carriedOut);
    check(expected.pixels == screen.framebuffer().pixels);
    // A failing command changes nothing; those before it stand.
    const Pen after{screen.state().penX, screen.state().penY, screen.state().penColour};
    check(after == trace.pen);
    return 0;
}
