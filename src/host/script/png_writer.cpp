#include "host/script/png_writer.h"

#include <png.h>

#include <cstring>

std::string writePng(const std::string& path, const Framebuffer& framebuffer,
                     const std::array<Rgb, 4>& colours)
{
    std::array<png_byte, 3 * 4> colourMap{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colourMap[3 * i] = colours[i].red;
        colourMap[3 * i + 1] = colours[i].green;
        colourMap[3 * i + 2] = colours[i].blue;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidthPx;
    image.height = kScreenHeightPx;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    const int written = png_image_write_to_file(&image, path.c_str(), 0, framebuffer.pixels.data(),
                                                kScreenWidthPx, colourMap.data());
    std::string error;
    if (written == 0) {
        error = image.message[0] != '\0' ? image.message : "cannot write the file";
    }
    png_image_free(&image);
    return error;
}
