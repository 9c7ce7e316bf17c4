// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon as its title screen looks: the name in the
// lesson's own glyphs inside the cyan frame, on the title's dark grey.
//   make_icon OUT_DIR
// writes OUT_DIR/quorvane-N.png for N = 16, 32, 48, 128, 256 (N x N pixels)
// and OUT_DIR/quorvane.svg. Below 128 pixels the name cannot be read, so the
// small icons frame its first letter only.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/display_colours.h"
#include "host/script/png_writer.h"
#include "platform/glyphs.h"

namespace {

// The colour numbers of the title screen.
constexpr std::uint8_t kBackground = 0;
constexpr std::uint8_t kFrame = 1;
constexpr std::uint8_t kText = 3;

// A square picture stored row by row, one colour number per pixel. It starts out filled with the
// background, so the drawing functions set only frame and text pixels. Neither at() checks its
// coordinates: callers must keep both within 0 to sizePx - 1.
struct Picture {
    int sizePx = 0;
    std::vector<std::uint8_t> colourNumbers;

    explicit Picture(int size) : sizePx(size), colourNumbers(size * size, kBackground) {}
    std::uint8_t at(int xPx, int yPx) const { return colourNumbers[yPx * sizePx + xPx]; }
    std::uint8_t& at(int xPx, int yPx) { return colourNumbers[yPx * sizePx + xPx]; }
};

// Both corners are inclusive, so the frame is rightPx - leftPx + 1 pixels wide, with lines one
// pixel thick.
void drawFrame(Picture& picture, int leftPx, int topPx, int rightPx, int bottomPx)
{
    for (int x = leftPx; x <= rightPx; ++x) {
        picture.at(x, topPx) = kFrame;
        picture.at(x, bottomPx) = kFrame;
    }
    for (int y = topPx; y <= bottomPx; ++y) {
        picture.at(leftPx, y) = kFrame;
        picture.at(rightPx, y) = kFrame;
    }
}

void drawText(Picture& picture, int leftPx, int topPx, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps the index within 0 to 255 where char is signed.
        const Glyph& glyph = glyphTable()[static_cast<unsigned char>(text[i])];
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // Bit 7 is the left pixel, so column 0 shifts by 7 and column 7 by 0. Clear bits
                // leave what is already in the picture.
                if ((glyph[row] >> (7 - column)) & 1) {
                    picture.at(leftPx + 8 * static_cast<int>(i) + column, topPx + row) = kText;
                }
            }
        }
    }
}

// 16 x 16: the first letter in its frame.
Picture smallIcon()
{
    Picture picture(16);
    // The letter covers pixels 4 to 11, which leaves two empty pixels between its cell and the
    // frame on every side.
    drawFrame(picture, 1, 1, 14, 14);
    drawText(picture, 4, 4, "Q");
    return picture;
}

// 64 x 64: the whole name in two rows in its frame.
Picture largeIcon()
{
    Picture picture(64);
    // Four glyphs take 32 pixels, 16 to 47, and the two rows span 20 to 43, so seven empty pixels
    // separate the text from the frame on all sides.
    drawFrame(picture, 8, 12, 55, 51);
    drawText(picture, 16, 20, "QUOR");
    drawText(picture, 16, 36, "VANE");
    return picture;
}

// Integer division repeats each source pixel as a factor x factor block: with factor 3, x = 0, 1
// and 2 all read source column 0. No colours are blended, so the result still fits the four-colour
// palette.
Picture scaled(const Picture& picture, int factor)
{
    Picture result(picture.sizePx * factor);
    for (int y = 0; y < result.sizePx; ++y) {
        for (int x = 0; x < result.sizePx; ++x) {
            result.at(x, y) = picture.at(x / factor, y / factor);
        }
    }
    return result;
}

std::string hexOf(const Rgb& colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// One path for each colour, made of the runs of its pixels along the rows.
std::string svgOf(const Picture& picture, const std::array<Rgb, 4>& colours)
{
    const std::string size = std::to_string(picture.sizePx);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
                      "\" viewBox=\"0 0 " + size + " " + size + "\" shape-rendering=\"crispEdges\">\n";
    svg += "<rect width=\"" + size + "\" height=\"" + size + "\" fill=\"" + hexOf(colours[kBackground]) +
           "\"/>\n";
    // The rectangle above already paints the background, so only the other colours in use need a
    // path.
    for (const std::uint8_t colour : {kFrame, kText}) {
        std::string path;
        for (int y = 0; y < picture.sizePx; ++y) {
            for (int x = 0; x < picture.sizePx;) {
                int run = 0;
                while (x + run < picture.sizePx && picture.at(x + run, y) == colour) {
                    ++run;
                }
                if (run > 0) {
                    char rectangle[64];
                    // Each run becomes a closed rectangle one pixel high. The top edge of the
                    // large icon's frame, 48 pixels from x = 8 in row 12, gives "M8 12h48v1h-48z".
                    std::snprintf(rectangle, sizeof rectangle, "M%d %dh%dv1h-%dz", x, y, run, run);
                    path += rectangle;
                }
                // Steps past the whole run, or past one pixel of another colour, so the loop moves
                // on in either case.
                x += run > 0 ? run : 1;
            }
        }
        svg += "<path fill=\"" + hexOf(colours[colour]) + "\" d=\"" + path + "\"/>\n";
    }
    return svg + "</svg>\n";
}

bool writePngFile(const std::string& path, const Picture& picture, const std::array<Rgb, 4>& colours)
{
    const std::string error =
        writeColourMappedPng(path, picture.sizePx, picture.sizePx, picture.colourNumbers.data(), colours);
    if (!error.empty()) {
        std::fprintf(stderr, "make_icon: %s: %s\n", path.c_str(), error.c_str());
    }
    return error.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_icon OUT_DIR\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    ScreenState title;
    title.backgroundColour = 8;
    title.palette = 1;
    // The title's settings must be in place before this call; the PNG files and the SVG share the
    // resulting colours.
    const std::array<Rgb, 4> colours = displayColours(title);

    const Picture small = smallIcon();
    const Picture large = largeIcon();
    struct Size {
        int px;
        const Picture& picture;
    };
    const Size sizes[] = {{16, small}, {32, small}, {48, small}, {128, large}, {256, large}};
    for (const Size& size : sizes) {
        // The size must be a multiple of the source's: 48 / 16 gives 3 and 256 / 64 gives 4, while
        // 100 / 64 would round down to 1 and yield a 64-pixel image.
        const Picture icon = scaled(size.picture, size.px / size.picture.sizePx);
        if (!writePngFile(folder + "/quorvane-" + std::to_string(size.px) + ".png", icon, colours)) {
            return 1;
        }
    }
    const std::string svgPath = folder + "/quorvane.svg";
    std::ofstream svg(svgPath, std::ios::binary);
    svg << svgOf(large, colours);
    // Closing flushes the buffered text, so the test below also catches a write that fails only at
    // this point, as well as a failed open.
    svg.close();
    if (!svg) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", svgPath.c_str());
        return 1;
    }
    return 0;
}
