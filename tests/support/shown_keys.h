// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/keyboard.h"

// Keys as their codes, "[0 68 ][83 ]", so that a failing comparison shows them.
inline std::string shown(const std::vector<Key>& keys)
{
    std::string out;
    for (const Key& key : keys) {
        out += "[";
        for (const char c : key.text()) {
            out += std::to_string(static_cast<unsigned char>(c)) + " ";
        }
        out += "]";
    }
    return out;
}
