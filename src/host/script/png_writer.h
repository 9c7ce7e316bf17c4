// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/display_colours.h"
#include "platform/screen.h"

// Each writes a PNG and returns an empty text, or why the file could not be
// written.

// The framebuffer, 320 x 200, in the given display colours.
std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours);
// A 320 x 200 picture of 0xAARRGGBB pixels, row by row (the alpha is left out).
std::string writePng(const std::string& path, const std::vector<std::uint32_t>& picture);
// A picture of any size in colour numbers, row by row, each number standing
// for that colour of the map.
std::string writeColourMappedPng(const std::string& path, int widthPx, int heightPx,
                                 const std::uint8_t* colourNumbers, std::span<const Rgb> colours);
