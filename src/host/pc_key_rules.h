// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "platform/keyboard.h"

// The rules of a PC keyboard that every host's key mapping follows. A host
// names its physical key as a KeyPlace; the codes come from here.

// One entry of a PC keyboard's table: a character, a scan code after
// character 0, or nothing.
struct PcCode {
    enum class Kind { None, Character, Scan };
    Kind kind = Kind::None;
    unsigned char value = 0;

    std::optional<Key> key() const;
};

// The keys whose codes do not come from the keyboard layout, and the keys
// whose place gives the code with Ctrl or Alt.
enum class KeyName {
    Other,
    // Keys that type no character.
    Enter,
    KeypadEnter,
    Backspace,
    Tab,
    Escape,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F12,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
    // Character keys by their place on a US keyboard.
    LeftBracket,
    Backslash,
    RightBracket,
    Minus,
    Equals,
    Space,
};

struct KeyPlace {
    KeyName name = KeyName::Other;
    char letter = 0;  // 'A' to 'Z' for a letter key
    int digit = -1;   // 0 to 9 for a key of the row of digits
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The code of a key that types no character in the modifiers' state; empty for
// a key that types one.
std::optional<PcCode> commandCode(const KeyPlace& place, const KeyModifiers& modifiers);
// Ctrl with a character key, by its place.
PcCode ctrlCode(const KeyPlace& place);
// Alt with a character key: the letter's scan code, or the codes of the row of
// digits, minus and equals.
PcCode altCode(const KeyPlace& place);
