#pragma once

#include <array>
#include <string>

#include "host/display_colours.h"
#include "platform/screen.h"

// Writes the framebuffer as a 320 x 200 PNG in the given display colours.
// Returns an empty text, or why the file could not be written.
std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours);
