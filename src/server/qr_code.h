// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The text as a QR code drawn for a terminal, two rows of modules to a line,
// with the quiet zone of four modules around it. `coloured`: dark modules are
// black blocks on a white ground, set by the terminal's colour codes, so that
// it reads alike on a light and on a dark terminal. Otherwise, for a file or
// a log, light modules are blocks and dark ones blanks, as a terminal with a
// dark background shows it. Empty when the text does not fit in a QR code.
std::string qrCodeText(const std::string& text, bool coloured);
