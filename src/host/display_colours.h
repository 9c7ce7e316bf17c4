// SPDX-License-Identifier: GPL-3.0-or-later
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

// How the screen's colour numbers are shown: as the PC showed them, or in a
// set of high contrast for students who cannot read the faithful one.
enum class Contrast { faithful, high };

// The high-contrast set, whatever the colours chosen: text (colour 3 on
// colour 0) white on black, far above 7 : 1; the lines drawn in colours 1
// and 2 (the box cursor, the frames) at least 3 : 1 against both.
inline constexpr std::array<Rgb, 4> kHighContrastColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x90, 0xE0},
    {0xE0, 0x00, 0xE0},
    {0xFF, 0xFF, 0xFF},
}};

// The RGB values of the four colour numbers: faithfully, colour 0 is the
// background colour of the sixteen PC colours and 1 to 3 come from the
// palette; in high contrast, kHighContrastColours.
std::array<Rgb, 4> displayColours(const ScreenState& state, Contrast contrast = Contrast::faithful);
