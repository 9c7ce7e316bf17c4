// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/png_writer.h"

#include <png.h>

#include <cstring>

namespace {

// Writes pictures as PNG files with libpng's simplified interface. Colour numbers go out with a
// colour map, and 32-bit pixels are first packed into three bytes each. Both end in one helper,
// which fills in the image description, writes the file in one call and turns a failure into a
// text.
std::string writeImage(const std::string& path, int widthPx, int heightPx, png_uint_32 format,
                       const void* pixels, int rowStride, const void* colourMap, png_uint_32 colourCount)
{
    png_image image;
    // libpng wants the whole structure zeroed before the version is set, its opaque pointer
    // included.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(widthPx);
    image.height = static_cast<png_uint_32>(heightPx);
    image.format = format;
    image.colormap_entries = colourCount;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, pixels, rowStride, colourMap);
    std::string error;
    if (written == 0) {
        // The fallback keeps a failure without a message from returning an empty text, which means
        // success.
        error = image.message[0] != '\0' ? image.message : "cannot write the file";
    }
    png_image_free(&image);
    return error;
}

}  // namespace

std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours)
{
    return writeColourMappedPng(path, kScreenWidthPx, kScreenHeightPx, framebuffer.pixels.data(), colours);
}

std::string writePng(const std::string& path, const std::vector<std::uint32_t>& picture)
{
    std::vector<png_byte> rgb;
    rgb.reserve(picture.size() * 3);
    for (const std::uint32_t pixel : picture) {
        // The casts keep the low eight bits: 0xFF102030 gives 0x10, 0x20, 0x30, and the alpha is
        // lost.
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    // The stride is 3 x 320 = 960 bytes, so the picture must hold all 64000 pixels.
    return writeImage(path, kScreenWidthPx, kScreenHeightPx, PNG_FORMAT_RGB, rgb.data(), 3 * kScreenWidthPx,
                      nullptr, 0);
}

std::string writeColourMappedPng(const std::string& path, int widthPx, int heightPx,
                                 const std::uint8_t* colourNumbers, std::span<const Rgb> colours)
{
    std::vector<png_byte> colourMap;
    for (const Rgb& colour : colours) {
        // The map is packed as red, green, blue, so colour number n starts at byte 3 x n.
        colourMap.insert(colourMap.end(), {colour.red, colour.green, colour.blue});
    }
    // One byte per pixel without padding, so the stride equals the width.
    return writeImage(path, widthPx, heightPx, PNG_FORMAT_RGB_COLORMAP, colourNumbers, widthPx,
                      colourMap.data(), static_cast<png_uint_32>(colours.size()));
}
