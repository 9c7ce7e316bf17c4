#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "host/display_colours.h"
#include "platform/screen.h"

// Writes the framebuffer as a 320 x 200 PNG in the given display colours.
// Returns an empty text, or why the file could not be written.
std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours);

// Writes a picture of colour numbers, row after row, as a PNG with one
// colour of the map for each number. Returns as writePng does.
std::string writeColourMappedPng(const std::string& path, int widthPx, int heightPx,
                                 const std::uint8_t* colourNumbers, std::span<const Rgb> colours);
