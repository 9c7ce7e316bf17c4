// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/qr_code.h"

#include <memory>

#include <qrencode.h>

namespace {

constexpr int kQuietModules = 4;
// Black on bright white, and back to the terminal's own colours.
constexpr char kBlackOnWhite[] = "\x1b[30;107m";
constexpr char kOwnColours[] = "\x1b[0m";

// The glyph of two modules one above the other, a block where inked.
const char* cellOf(bool top, bool bottom)
{
    return top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
}

}  // namespace

std::string qrCodeText(const std::string& text, bool coloured)
{
    // Version 0 lets the library choose the symbol's size, and the final 1 keeps upper and lower
    // case apart. The deleter frees the code on each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        return {};
    }
    const int width = code->width;
    const int side = width + 2 * kQuietModules;
    // Anything outside the symbol counts as light, which is what draws the quiet zone. Only the
    // lowest bit of a module's byte is its colour.
    const auto dark = [&](int row, int column) {
        const int y = row - kQuietModules;
        const int x = column - kQuietModules;
        return x >= 0 && y >= 0 && x < width && y < width && (code->data[y * width + x] & 1) != 0;
    };
    std::string drawn;
    for (int row = 0; row < side; row += 2) {
        drawn += coloured ? kBlackOnWhite : "";
        for (int column = 0; column < side; ++column) {
            const bool top = dark(row, column);
            // A symbol's width is odd, so `side` is too: 21 modules give 29 rows and 15 lines, and
            // the last line has no lower row. It counts as light.
            const bool bottom = row + 1 < side && dark(row + 1, column);
            drawn += coloured ? cellOf(top, bottom) : cellOf(!top, !bottom);
        }
        drawn += coloured ? kOwnColours : "";
        drawn += '\n';
    }
    return drawn;
}
