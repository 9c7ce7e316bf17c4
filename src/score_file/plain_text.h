// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Pieces of the texts the program writes for people, wherever it writes them.

// The text without the blanks at its end.
std::string_view withoutTrailingBlanks(std::string_view text);

// A JSON string of a UTF-8 text: quotes, backslashes and control characters
// escaped, and "<" and ">" too, so that it may stand inside a page's markup.
std::string jsonString(std::string_view utf8);

// A count and its noun, made plural with an "s": "1 file", "2 files".
std::string counted(std::size_t count, std::string_view noun);

// The lines of a text file a teacher wrote (the class's texts, a roster):
// without a UTF-8 byte-order mark before the first, each without its line
// end (a line feed, or a carriage return and a line feed).
std::vector<std::string_view> textFileLines(std::string_view bytes);
