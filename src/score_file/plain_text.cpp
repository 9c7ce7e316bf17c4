// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/plain_text.h"

// Two helpers for wording: one cuts blanks, but no other white space, and returns a view that
// lives only as long as the caller's text; the other joins a count and its noun.
std::string_view withoutTrailingBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string counted(std::size_t count, std::string_view noun)
{
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}
