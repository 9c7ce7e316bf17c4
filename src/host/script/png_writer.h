#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/display_colours.h"
#include "platform/screen.h"

// Each writes a 320 x 200 PNG and returns an empty text, or why the file could
// not be written.

// The framebuffer in the given display colours.
std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours);
// A picture of 0xAARRGGBB pixels, row by row (the alpha is left out).
std::string writePng(const std::string& path, const std::vector<std::uint32_t>& picture);
