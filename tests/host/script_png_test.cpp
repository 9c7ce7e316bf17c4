#include "host/script/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

struct ReadImage {
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgb;
    bool palette = false;

    Rgb at(int xPx, int yPx) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(yPx) * width + xPx);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

ReadImage readPng(const std::string& path)
{
    ReadImage result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << image.message;
        return result;
    }
    result.palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << image.message;
    }
    png_image_free(&image);
    return result;
}

}  // namespace

TEST(ScriptPng, WritesEveryPixelInItsDisplayColour)
{
    Framebuffer framebuffer;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            framebuffer.at(x, y) = static_cast<std::uint8_t>((x / 3 + y) % 4);
        }
    }
    ScreenState state;
    state.backgroundColour = 8;
    state.palette = 1;
    const std::array<Rgb, 4> colours = displayColours(state);
    const std::string path = (std::filesystem::temp_directory_path() / "script_png_test.png").string();

    ASSERT_EQ(writePng(path, framebuffer, colours), "");
    const ReadImage image = readPng(path);
    std::filesystem::remove(path);

    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_TRUE(image.palette);
    EXPECT_EQ(colours[0], (Rgb{0x55, 0x55, 0x55}));
    EXPECT_EQ(colours[1], (Rgb{0x00, 0xAA, 0xAA}));
    EXPECT_EQ(colours[3], (Rgb{0xAA, 0xAA, 0xAA}));
    int wrong = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            wrong += image.at(x, y) == colours[framebuffer.at(x, y)] ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(image.at(319, 199), colours[framebuffer.at(319, 199)]);
}

TEST(ScriptPng, SaysWhyAFileCannotBeWritten)
{
    const std::string error =
        writePng("/nonexistent-folder/x.png", Framebuffer{}, displayColours(ScreenState{}));
    EXPECT_NE(error, "");
}
