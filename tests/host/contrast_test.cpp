// SPDX-License-Identifier: GPL-3.0-or-later
// The two views measured on the pictures a host shows: the real lesson on a
// test machine, a blender in each view following it as the window's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "host/frame_blender.h"
#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

// The WCAG contrast ratio of two sRGB colours, 1 to 21.
double contrastRatio(std::uint32_t a, std::uint32_t b)
{
    const auto luminance = [](std::uint32_t argb) {
        double sum = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int ch = 0; ch < 3; ++ch) {
            const double s = static_cast<double>((argb >> (16 - 8 * ch)) & 0xFF) / 255;
            sum += weights[ch] * (s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t argbOf(const Rgb& rgb)
{
    return 0xFF000000u | (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
}

// The lesson to the exercise of text 1, with a blender in each view.
struct TwoViews {
    LessonDriver run;
    FrameBlender faithful;
    FrameBlender high;

    TwoViews()
    {
        high.setContrast(Contrast::high);
        run.atEveryBoundary = [this] {
            const Screen& screen = run.m.pc.screen();
            for (FrameBlender* blender : {&faithful, &high}) {
                blender->follow(screen.framebuffer(), screen.state(), screen.generation(), run.m.pc.nowUs());
            }
        };
        loginAs(run, "ANNA", "OPA");
        run.type("1").waitFor("MISTAKES TO CORRECT").runFor(500000);
    }

    std::uint32_t at(const FrameBlender& blender, int xPx, int yPx) const
    {
        return blender.picture()[static_cast<std::size_t>(yPx * kScreenWidthPx + xPx)];
    }
};

// In the cell of row 2, column 3 ("i" of "this"): a pixel of the glyph and
// one beside it.
constexpr int kGlyphX = 19;
constexpr int kGlyphY = 10;
constexpr int kBesideX = 17;
constexpr int kBesideY = 10;

struct BoxSide {
    const char* name;
    int xPx;
    int yPx;
};
// The box at row 2, column 1: its top lies in the title row's blank cells,
// its right side and bottom in the text's.
constexpr BoxSide kBoxSides[] = {{"top", 3, 7}, {"right side", 7, 11}, {"bottom", 3, 15}};

struct Measured {
    std::string what;
    double ratio;
};

std::vector<Measured> measure(const TwoViews& views, const FrameBlender& blender)
{
    const std::uint32_t text = views.at(blender, kGlyphX, kGlyphY);
    const std::uint32_t background = views.at(blender, kBesideX, kBesideY);
    std::vector<Measured> measured = {{"text against the background", contrastRatio(text, background)}};
    for (const BoxSide& side : kBoxSides) {
        const std::uint32_t box = views.at(blender, side.xPx, side.yPx);
        measured.push_back(
            {std::string("the box's ") + side.name + " against the text", contrastRatio(box, text)});
        measured.push_back({std::string("the box's ") + side.name + " against the background",
                            contrastRatio(box, background)});
    }
    return measured;
}

TEST(Contrast, HighContrastViewReachesItsRatiosWhereTheFaithfulOneDoesNot)
{
    TwoViews views;
    std::vector<std::vector<Measured>> faithful;
    std::vector<std::vector<Measured>> high;
    const auto take = [&] {
        faithful.push_back(measure(views, views.faithful));
        high.push_back(measure(views, views.high));
    };
    // Idle in the exercise, then after RETURN on the first mistake, while the
    // lesson waits for the correction and the text no longer flickers.
    views.run.then(take).type("\r").runFor(500000).then(take);
    EXPECT_EQ(views.run.run(), LessonDriver::kStopped);
    ASSERT_EQ(high.size(), 2u);

    const char* moments[] = {"idle", "waiting for the correction"};
    for (std::size_t m = 0; m < high.size(); ++m) {
        for (std::size_t k = 0; k < high[m].size(); ++k) {
            const double least = k == 0 ? 7.0 : 3.0;
            EXPECT_GE(high[m][k].ratio, least) << "high contrast, " << moments[m] << ": " << high[m][k].what;
        }
    }
    // The faithful view as the PC showed it: light grey on dark grey, the box
    // blended over the text, and after RETURN gone from it but for its top.
    EXPECT_NEAR(faithful[0][0].ratio, 3.2, 0.05) << faithful[0][0].what;
    for (std::size_t k = 3; k < faithful[0].size(); ++k) {
        EXPECT_LT(faithful[0][k].ratio, 3.0) << "faithful, idle: " << faithful[0][k].what;
    }
    EXPECT_DOUBLE_EQ(faithful[1][6].ratio, 1.0) << "faithful, waiting: " << faithful[1][6].what;
    for (std::size_t m = 0; m < faithful.size(); ++m) {
        for (const Measured& measured : faithful[m]) {
            std::printf("faithful, %s: %s %.2f : 1\n", moments[m], measured.what.c_str(), measured.ratio);
        }
        for (const Measured& measured : high[m]) {
            std::printf("high contrast, %s: %s %.2f : 1\n", moments[m], measured.what.c_str(),
                        measured.ratio);
        }
    }
}

TEST(Contrast, HighContrastShowsTheBoxWholeWhereItIsAndNowhereElse)
{
    TwoViews views;
    const std::uint32_t line = argbOf(kHighContrastColours[1]);
    const std::uint32_t background = argbOf(kHighContrastColours[0]);
    std::vector<std::string> failures;
    const auto expect = [&](const char* when, int xPx, int yPx, std::uint32_t colour) {
        return [&, when, xPx, yPx, colour] {
            if (views.at(views.high, xPx, yPx) != colour) {
                failures.push_back(std::string(when) + ": pixel " + std::to_string(xPx) + "," +
                                   std::to_string(yPx));
            }
        };
    };
    const auto noLineLeft = [&] {
        const std::vector<std::uint32_t>& picture = views.high.picture();
        if (std::count(picture.begin(), picture.end(), line) != 0) {
            failures.push_back("at the stop screen: the box is still shown");
        }
    };
    views.run.then(expect("idle", 3, 15, line))
        .then(expect("idle", 7, 11, line))
        .type("\r")
        .runFor(2000000)
        .then(expect("waiting for the correction", 3, 15, line))
        .then(expect("waiting for the correction", 7, 11, line))
        .type("TP")
        .runFor(500000)
        .then(expect("after the box moved", 3, 15, background))
        .then(expect("after the box moved", 11, 15, line))
        .type("ZZ")
        .runFor(500000)
        .then(expect("after the box moved down twice", 11, 15, background))
        .then(expect("after the box moved down twice", 11, 31, line))
        .press(scanKey(kScanF10))
        .waitFor("PRESS <ENTER> PLEASE.")
        .runFor(500000)
        .then(noLineLeft);
    EXPECT_EQ(views.run.run(), LessonDriver::kStopped);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
