// drawPath on any command string, against a model of the path language: the
// same pen, colour and count, the same error, and the same pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace {

constexpr int kPenStartX = 160;
constexpr int kPenStartY = 100;
constexpr long kLargestNumber = 32767;

struct NoBell final : WriterEvents {
    void bell() override {}
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

struct Segment {
    long x0, y0, x1, y1;
    int colour;
};

struct ModelResult {
    int carriedOut = 0;  // -1: error 5
    long penX = kPenStartX;
    long penY = kPenStartY;
    int colour = 3;
    std::vector<Segment> segments;
};

bool fitsPen(long v)
{
    return v >= -32768 && v <= 32767;
}

// Blanks may precede the number; none means 1.
bool number(std::string_view text, std::size_t& at, long& value)
{
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        value = 1;
        return true;
    }
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > kLargestNumber) {
            return false;
        }
        ++at;
    }
    return true;
}

ModelResult model(std::string_view text)
{
    ModelResult r;
    bool blank = false;
    for (std::size_t at = 0; at < text.size();) {
        char c = text[at++];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (isBlank(c) || c == ',' || c == ';') {
            continue;
        }
        long n = 1;
        if (c == 'B') {
            blank = true;
        } else if (c == 'C') {
            if (!number(text, at, n)) {
                r.carriedOut = -1;
                return r;
            }
            r.colour = static_cast<int>(n & 3);
        } else if (c == 'U' || c == 'D' || c == 'L' || c == 'R') {
            if (!number(text, at, n)) {
                r.carriedOut = -1;
                return r;
            }
            const long x = r.penX + (c == 'R' ? n : c == 'L' ? -n : 0);
            const long y = r.penY + (c == 'D' ? n : c == 'U' ? -n : 0);
            if (!fitsPen(x) || !fitsPen(y)) {
                r.carriedOut = -1;
                return r;
            }
            if (!blank) {
                r.segments.push_back({r.penX, r.penY, x, y, r.colour});
            }
            blank = false;
            r.penX = x;
            r.penY = y;
        } else {
            r.carriedOut = -1;
            return r;
        }
        ++r.carriedOut;
    }
    return r;
}

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view commands(reinterpret_cast<const char*>(data), size);
    NoBell events;
    Screen screen(events);
    screen.setGraphicsMode();
    screen.clearScreen();
    const int carriedOut = screen.drawPath(commands);

    const ModelResult expected = model(commands);
    check(carriedOut == expected.carriedOut);
    Framebuffer pixels;
    // Every line runs along a row or a column, both end points drawn, clipped.
    for (const Segment& s : expected.segments) {
        const long top = std::max(std::min(s.y0, s.y1), 0L);
        const long bottom = std::min(std::max(s.y0, s.y1), static_cast<long>(kScreenHeightPx - 1));
        const long left = std::max(std::min(s.x0, s.x1), 0L);
        const long right = std::min(std::max(s.x0, s.x1), static_cast<long>(kScreenWidthPx - 1));
        for (long y = top; y <= bottom; ++y) {
            for (long x = left; x <= right; ++x) {
                pixels.at(static_cast<int>(x), static_cast<int>(y)) = static_cast<std::uint8_t>(s.colour);
            }
        }
    }
    check(pixels.pixels == screen.framebuffer().pixels);
    // A failing command changes nothing; those before it stand.
    check(screen.state().penX == expected.penX && screen.state().penY == expected.penY);
    check(screen.state().penColour == expected.colour);
    return 0;
}
