// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "platform/keyboard.h"

// A key press as the page's keydown event reports it: `code` names the
// physical key, `key` what the layout made of it (a character, or a name such
// as "Enter" or "Dead").
struct BrowserKeyEvent {
    std::string code;
    std::string key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool altGraph = false;
};

// The key of a PC keyboard for a browser key press, by the window's rules:
// characters as the layout types them (code page characters only), Ctrl, Alt
// and keys without a character by physical key. Nothing for a modifier, a dead
// key, F11 or Alt+Enter.
std::optional<Key> pcKeyOfBrowserKey(const BrowserKeyEvent& event);
