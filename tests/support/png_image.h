// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/display_colours.h"

// A PNG file read back as RGB, for checking what a snap or the writer wrote.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgb;
    // Says how the file stored its pixels; rgb holds plain RGB either way.
    bool palette = false;

    Rgb at(int xPx, int yPx) const
    {
        // Three bytes a pixel, row after row without padding: in an image 4 wide, pixel (1, 2)
        // begins at byte 3 * (2 * 4 + 1) = 27.
        const std::size_t i = 3 * (static_cast<std::size_t>(yPx) * width + xPx);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline PngImage readPng(const std::string& path)
{
    PngImage result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return result;
    }
    // Must come before the next line, which overwrites the file's format with the one wanted.
    // PNG_IMAGE_SIZE depends on that wanted format, so the buffer is sized after it.
    result.palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    png_image_free(&image);
    return result;
}
