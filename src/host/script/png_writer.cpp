#include "host/script/png_writer.h"

#include <png.h>

#include <cstring>
#include <vector>

std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours)
{
    return writeColourMappedPng(path, kScreenWidthPx, kScreenHeightPx, framebuffer.pixels.data(), colours);
}

std::string writeColourMappedPng(const std::string& path, int widthPx, int heightPx,
                                 const std::uint8_t* colourNumbers, std::span<const Rgb> colours)
{
    std::vector<png_byte> colourMap;
    for (const Rgb& colour : colours) {
        colourMap.insert(colourMap.end(), {colour.red, colour.green, colour.blue});
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(widthPx);
    image.height = static_cast<png_uint_32>(heightPx);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    const int written =
        png_image_write_to_file(&image, path.c_str(), 0, colourNumbers, widthPx, colourMap.data());
    std::string error;
    if (written == 0) {
        error = image.message[0] != '\0' ? image.message : "cannot write the file";
    }
    png_image_free(&image);
    return error;
}
