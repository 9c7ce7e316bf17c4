// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

// The key that a script names (ENTER, F10, CTRL+A, ALT+F10, CODE:65, SCAN:72, ...),
// in any mix of capitals and small letters; empty for a name it does not know.
std::optional<Key> keyOfName(std::string_view name);
