// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/qr_code.h"

#include <memory>

#include <qrencode.h>

namespace {

// Has libqrencode turn the text into a square of modules, then walks it two rows at a time and
// draws each pair of modules as one half-block character.
constexpr int kQuietModules = 2;

}  // namespace

std::string qrCodeText(const std::string& text)
{
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        return {};
    }
    const int width = code->width;
    const int side = width + 2 * kQuietModules;
    const auto light = [&](int row, int column) {
        const int y = row - kQuietModules;
        const int x = column - kQuietModules;
        if (x < 0 || y < 0 || x >= width || y >= width) {
            // Positions in the quiet zone fall outside the code and count as light.
            return true;
        }
        return (code->data[y * width + x] & 1) == 0;
    };
    std::string drawn;
    for (int row = 0; row < side; row += 2) {
        for (int column = 0; column < side; ++column) {
            const bool top = light(row, column);
            // A QR code's width is odd, so the last line has no lower row: width 21 gives side 25
            // and 13 lines, the last with a light lower half.
            const bool bottom = row + 1 >= side || light(row + 1, column);
            drawn += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        drawn += '\n';
    }
    return drawn;
}
