// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/png_image.h"

// Writes pictures with writePng, reads them back with readPng and compares all 320 x 200 pixels. A
// framebuffer goes out with its four display colours and comes back as a palette image; a picture
// of 32-bit values keeps its own colours. writePng returns an empty string on success and the
// reason otherwise.
TEST(ScriptPng, WritesEveryPixelInItsDisplayColour)
{
    Framebuffer framebuffer;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            // Runs of three equal pixels, moved on by one colour in each row, do not line up with
            // groups of four or eight, so pixels swapped or shifted within a byte would show.
            framebuffer.at(x, y) = static_cast<std::uint8_t>((x / 3 + y) % 4);
        }
    }
    ScreenState state;
    state.backgroundColour = 8;
    state.palette = 1;
    const std::array<Rgb, 4> colours = displayColours(state);
    const std::string path = (std::filesystem::temp_directory_path() / "script_png_test.png").string();

    ASSERT_EQ(writePng(path, framebuffer, colours), "");
    const PngImage image = readPng(path);
    std::filesystem::remove(path);

    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_TRUE(image.palette);
    EXPECT_EQ(colours[0], (Rgb{0x55, 0x55, 0x55}));
    EXPECT_EQ(colours[1], (Rgb{0x00, 0xAA, 0xAA}));
    EXPECT_EQ(colours[3], (Rgb{0xAA, 0xAA, 0xAA}));
    // Mismatches are counted, so a broken picture gives one failure instead of up to 64,000.
    int wrong = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            wrong += image.at(x, y) == colours[framebuffer.at(x, y)] ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(image.at(319, 199), colours[framebuffer.at(319, 199)]);
}

TEST(ScriptPng, WritesAPictureInItsOwnColours)
{
    std::vector<std::uint32_t> picture(kScreenWidthPx * kScreenHeightPx);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // The multiplier is odd, so the low 24 bits differ for each of the 64,000 pixels, far more
        // colours than a palette of 256 could hold. The top byte is not compared.
        picture[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "script_png_picture.png").string();

    ASSERT_EQ(writePng(path, picture), "");
    const PngImage image = readPng(path);
    std::filesystem::remove(path);

    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    int wrong = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            const std::uint32_t p = picture[static_cast<std::size_t>(y * kScreenWidthPx + x)];
            // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            const Rgb expected{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p)};
            wrong += image.at(x, y) == expected ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ScriptPng, SaysWhyAFileCannotBeWritten)
{
    const std::string error =
        writePng("/nonexistent-folder/x.png", Framebuffer{}, displayColours(ScreenState{}));
    EXPECT_NE(error, "");
}
