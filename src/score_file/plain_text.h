// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Pieces of the texts the program writes for people, wherever it writes them.

// The text without the blanks at its end.
std::string_view withoutTrailingBlanks(std::string_view text);

// A count and its noun, made plural with an "s": "1 file", "2 files".
std::string counted(std::size_t count, std::string_view noun);
