// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_format.h"

#include <cassert>

// Arithmetic for zones and numbers: a line of 11 characters needs 3 blanks, one of 14 needs 14,
// and digits are read without sign or blanks.
std::size_t zoneFill(std::size_t lineLength)
{
    return kZoneWidth - lineLength % kZoneWidth;
}

std::optional<int> decimalNumber(std::string_view digits, std::size_t maxDigits)
{
    // Nine digits stay within a 32-bit int.
    assert(maxDigits <= 9);
    if (digits.empty() || digits.size() > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}
