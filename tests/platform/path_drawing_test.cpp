// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/run_time_errors.h"
#include "support/program_end.h"
#include "support/test_machine.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// A machine in graphics mode with a cleared screen. The cases rely on its starting pen: (160,
// 100), drawing in colour 3.
struct Canvas : TestMachine {
    Canvas()
    {
        pc.setGraphicsMode();
        pc.clearScreen();
    }
    Points pointsOf(int colour) const
    {
        Points points;
        for (int y = 0; y < kScreenHeightPx; ++y) {
            for (int x = 0; x < kScreenWidthPx; ++x) {
                if (pixel(x, y) == colour) {
                    points.insert({x, y});
                }
            }
        }
        return points;
    }
    std::pair<int, int> pen() const { return {pc.screen().state().penX, pc.screen().state().penY}; }
};

// Gives the pixels of a rectangle's border, both ends included, and leaves out those off the
// screen, so a clipped side vanishes and is not moved to the screen's edge: with left = -1, column
// -1 is missing. Corners are inserted twice, which the set absorbs.
Points outline(int left, int top, int right, int bottom)
{
    Points points;
    for (int x = left; x <= right; ++x) {
        for (int y : {top, bottom}) {
            if (x >= 0 && x < kScreenWidthPx && y >= 0 && y < kScreenHeightPx) {
                points.insert({x, y});
            }
        }
    }
    for (int y = top; y <= bottom; ++y) {
        for (int x : {left, right}) {
            if (x >= 0 && x < kScreenWidthPx && y >= 0 && y < kScreenHeightPx) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

TEST(PathDrawing, DrawsTheBoxOutlineClippedAtTheLeftEdge)
{
    Canvas c;
    c.pc.drawPath("C1");
    c.pc.drawPath("BU93 BL161");
    EXPECT_EQ(c.pen(), std::make_pair(-1, 7));
    c.pc.drawPath("D8 R8 U8 L8");
    // D8 runs along x = -1 and leaves no pixels; the other three sides show from x = 0 to 7. Eight
    // steps cover nine pixels, hence rows 7 to 15.
    EXPECT_EQ(c.pointsOf(1), outline(-1, 7, 7, 15));
    EXPECT_EQ(c.pen(), std::make_pair(-1, 7));
}

TEST(PathDrawing, DrawsTheTitleAndMenuFrames)
{
    Canvas title;
    title.pc.drawPath("C1");
    title.pc.drawPath("BU75 BR100");
    title.pc.drawPath("L200 D40 R200 U40");
    EXPECT_EQ(title.pointsOf(1), outline(60, 25, 260, 65));

    // A new canvas, because the pen and the picture last from one call to the next.
    Canvas menu;
    menu.pc.drawPath("C1");
    menu.pc.drawPath("BU85 BL160");
    menu.pc.drawPath("D100 R319 U100 L319");
    EXPECT_EQ(menu.pointsOf(1), outline(0, 15, 319, 115));
}

TEST(PathDrawing, ColourZeroErasesAndTheColourIsKeptBetweenCalls)
{
    Canvas c;
    c.pc.drawPath("C1 D8 R8 U8 L8");
    c.pc.drawPath("C0");
    // The first box brought the pen back to its start, so this one runs over the same pixels.
    c.pc.drawPath("D8 R8 U8 L8");
    EXPECT_TRUE(c.pointsOf(1).empty());
    EXPECT_EQ(c.pc.screen().state().penColour, 0);
}

TEST(PathDrawing, ReadsCommandsLeniently)
{
    struct Case {
        std::string commands;
        std::pair<int, int> pen;
        std::size_t drawn;
    };
    // A missing number counts as 1, letters may be small, and blanks, commas and semicolons
    // separate. The third case goes to (162, 100), (162, 103) and (161, 103), which colours 3 + 3
    // + 1 = 7 pixels, as a line includes its starting pixel.
    const Case cases[] = {
        {"L8 ", {152, 100}, 9},       {"U", {160, 99}, 2},           {"c1;r2,d  3\tl\n", {161, 103}, 7},
        {"D\t3 L\n2", {158, 103}, 6},  // a tab or a line feed before a number is a blank too
        {"BR5", {165, 100}, 0},       {"B C2 R5 R5", {170, 100}, 6},  // B holds for the next move only
        {"C7", {160, 100}, 0},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.pc.drawPath(k.commands);
        EXPECT_EQ(c.pen(), k.pen) << k.commands;
        EXPECT_EQ(c.pointsOf(3).size() + c.pointsOf(1).size() + c.pointsOf(2).size(), k.drawn) << k.commands;
    }
}

TEST(PathDrawing, PenMayLeaveTheScreen)
{
    Canvas c;
    c.pc.drawPath("BL200 R100");
    EXPECT_EQ(c.pen(), std::make_pair(60, 100));
    EXPECT_EQ(c.pointsOf(3), outline(0, 100, 60, 100));
    c.pc.drawPath("BD500 R50");
    EXPECT_TRUE(c.pointsOf(3).count({80, 600}) == 0);
    // BD500 puts the pen at y = 600, so R50 adds nothing to the 61 pixels from x = 0 to 60.
    EXPECT_EQ(c.pointsOf(3).size(), 61u);
}

TEST(PathDrawing, UnknownCommandsAndNoGraphicsModeAreError5)
{
    for (const std::string commands : {"X", "M10,10", "R8 Q", "P1", "R99999"}) {
        Canvas c;
        EXPECT_EQ(programEndOf([&] { c.pc.drawPath(commands); }).status, kIllegalArgument) << commands;
    }
    // No graphics mode is set here; R1 itself is valid, so the error comes from the mode.
    TestMachine off;
    EXPECT_EQ(programEndOf([&] { off.pc.drawPath("R1"); }).status, kIllegalArgument);
}

TEST(TracePath, GivesTheLinesAndThePenWithoutDrawing)
{
    PathTrace trace;
    tracePath("BU93 BL161 D8 R8 U8 L8", Pen{160, 100, 3}, trace);
    EXPECT_EQ(trace.carriedOut, 8);  // each B counts too
    EXPECT_EQ(trace.pen, (Pen{-1, 7, 3}));
    ASSERT_EQ(trace.lines.size(), 4u);
    // The lines keep their coordinates off the screen: this one ends at x = -1.
    EXPECT_EQ(std::make_pair(trace.lines[0].x1, trace.lines[0].y1), std::make_pair(-1, 15));
    EXPECT_EQ(std::make_pair(trace.lines[3].x0, trace.lines[3].x1), std::make_pair(7, -1));

    // A failing command keeps what came before it; a trace filled again
    // holds nothing of the last one.
    tracePath("C2 R5 X R5", Pen{0, 0, 3}, trace);
    EXPECT_EQ(trace.carriedOut, -1);
    EXPECT_EQ(trace.pen, (Pen{5, 0, 2}));
    EXPECT_EQ(trace.lines.size(), 1u);
    // The move would end at 32768, past the largest signed 16-bit value.
    tracePath("R1", Pen{32767, 0, 3}, trace);
    EXPECT_EQ(trace.carriedOut, -1);
}

}  // namespace
