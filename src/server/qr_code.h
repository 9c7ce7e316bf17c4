// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The text as a QR code drawn for a terminal, two rows of modules to a line:
// light modules and the quiet zone around the code are blocks, dark modules
// blanks, so a terminal with a dark background shows it as printed. Empty
// when the text does not fit in a QR code.
std::string qrCodeText(const std::string& text);
