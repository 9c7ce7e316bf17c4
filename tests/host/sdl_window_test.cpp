// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace {

// Checks the window's arithmetic without opening a window: where the picture lies in a given area,
// which whole scale fits a desktop, and which rows of a frame changed. The sizes build on a
// picture of 320 x 240 units, or 320 x 200 with square pixels.
TEST(WindowGeometry, KeepsThePictureShapeCentredWithBars)
{
    struct Case {
        int width;
        int height;
        bool squarePixels;
        PictureRect expected;
    };
    // At 1920 x 1080 the height decides: 1080 x 4 / 3 is 1440 wide, and half of the 480 left over
    // gives x = 240. Fractions are cut off, so the odd column of 961 moves nothing and a 1 x 1
    // window gets a height of 0.
    const Case cases[] = {
        {960, 720, false, {0, 0, 960, 720}},
        {1920, 1080, false, {240, 0, 1440, 1080}},  // bars left and right
        {1000, 1000, false, {0, 125, 1000, 750}},   // bars above and below
        {961, 720, false, {0, 0, 960, 720}},
        {640, 400, true, {0, 0, 640, 400}},
        {1280, 720, true, {64, 0, 1152, 720}},
        {1, 1, false, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureRect(c.width, c.height, c.squarePixels), c.expected) << c.width << "x" << c.height;
    }
}

TEST(WindowGeometry, OpensAtTheLargestWholeScaleThatFits)
{
    // Scale 4 needs 1280 x 960, which fits; scale 5 would need 1600 x 1200, or only 1600 x 1000
    // with square pixels.
    EXPECT_EQ(fittingScale(1280, 1024, false), 4);
    EXPECT_EQ(fittingScale(1920, 1050, false), 4);
    EXPECT_EQ(fittingScale(1920, 1200, false), 5);
    EXPECT_EQ(fittingScale(1920, 1050, true), 5);
    EXPECT_EQ(fittingScale(800, 600, false), 2);
    EXPECT_EQ(fittingScale(320, 240, false), 2) << "at least 2";
    EXPECT_EQ(fittingScale(0, 0, false), 2) << "no desktop size known";
    EXPECT_EQ(windowSizeAtScale(3, false), (PictureRect{0, 0, 960, 720}));
    EXPECT_EQ(windowSizeAtScale(3, true), (PictureRect{0, 0, 960, 600}));
}

TEST(WindowGeometry, AScaleTooLargeForTheDesktopOpensAtTheLargestThatFits)
{
    struct Case {
        int requested;
        int usableWidth;
        int usableHeight;
        bool squarePixels;
        int expected;
    };
    // Unlike fittingScale, a requested scale may go down to 1: 600 x 400 can't hold the 640 x 480
    // of scale 2. With no desktop size there is nothing to limit it, so 16 stays 16.
    const Case cases[] = {
        {16, 1280, 1024, false, 4},                             // 5120 x 3840 asked for
        {4, 1280, 1024, false, 4},                              // 1280 x 960 fits exactly
        {4, 1279, 1024, false, 3},  {5, 1920, 1050, false, 4},  // the height decides
        {5, 1920, 1050, true, 5},                               // 1600 x 1000 with square pixels
        {3, 600, 400, false, 1},                                // smaller than 2 only when asked for
        {1, 200, 100, false, 1},                                // never below 1
        {16, 0, 0, false, 16},                                  // no desktop size known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaleThatFits(c.requested, c.usableWidth, c.usableHeight, c.squarePixels), c.expected)
            << "--scale " << c.requested << " on " << c.usableWidth << "x" << c.usableHeight;
    }
}

TEST(WindowPicture, OnlyTheRowsFromTheFirstChangeToTheLastGoToTheTexture)
{
    // The span is a first row and a count, not a last row: changes in rows 10 and 150 give {10,
    // 141}, with the unchanged rows between them included. No change gives a count of 0.
    struct Case {
        std::vector<int> changedPixels;  // row * 320 + column
        RowSpan expected;
    };
    const Case cases[] = {
        {{}, {0, 0}},
        {{0}, {0, 1}},
        {{kScreenWidthPx - 1}, {0, 1}},                             // the last pixel of the first row
        {{kScreenWidthPx * kScreenHeightPx - 1}, {199, 1}},         // the very last pixel
        {{kScreenWidthPx * 48 + 5, kScreenWidthPx * 55}, {48, 8}},  // a box of one text row
        {{kScreenWidthPx * 10, kScreenWidthPx * 150 + 319}, {10, 141}},
    };
    const std::vector<std::uint32_t> before(kScreenWidthPx * kScreenHeightPx, 0xFF555555);
    for (const Case& c : cases) {
        // Each case changes its own copy, so that pixels from an earlier case can't widen the
        // span.
        std::vector<std::uint32_t> after = before;
        for (const int pixel : c.changedPixels) {
            after[static_cast<std::size_t>(pixel)] = 0xFFAAAAAA;
        }
        EXPECT_EQ(changedRows(before.data(), after.data()), c.expected)
            << c.changedPixels.size() << " pixels";
    }
}

}  // namespace
