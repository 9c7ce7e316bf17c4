#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The RGB values of the four colour numbers: colour 0 is the background colour
// of the sixteen PC colours, 1 to 3 come from the palette.
std::array<Rgb, 4> displayColours(const ScreenState& state);
