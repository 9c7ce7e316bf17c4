#include "host/script/png_writer.h"

#include <png.h>

#include <cstring>

namespace {

std::string writeImage(const std::string& path, png_uint_32 format, const void* pixels, int rowStride,
                       const void* colourMap, png_uint_32 colourCount)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidthPx;
    image.height = kScreenHeightPx;
    image.format = format;
    image.colormap_entries = colourCount;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, pixels, rowStride, colourMap);
    std::string error;
    if (written == 0) {
        error = image.message[0] != '\0' ? image.message : "cannot write the file";
    }
    png_image_free(&image);
    return error;
}

}  // namespace

std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours)
{
    std::array<png_byte, 3 * 4> colourMap{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colourMap[3 * i] = colours[i].red;
        colourMap[3 * i + 1] = colours[i].green;
        colourMap[3 * i + 2] = colours[i].blue;
    }
    return writeImage(path, PNG_FORMAT_RGB_COLORMAP, framebuffer.pixels.data(), kScreenWidthPx,
                      colourMap.data(), static_cast<png_uint_32>(colours.size()));
}

std::string writePng(const std::string& path, const std::vector<std::uint32_t>& picture)
{
    std::vector<png_byte> rgb;
    rgb.reserve(picture.size() * 3);
    for (const std::uint32_t pixel : picture) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    return writeImage(path, PNG_FORMAT_RGB, rgb.data(), 3 * kScreenWidthPx, nullptr, 0);
}
