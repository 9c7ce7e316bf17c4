// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/browser_keys.h"

#include <array>
#include <string_view>

#include "host/pc_key_rules.h"
#include "score_file/code_page.h"

namespace {

// The page's key codes that the PC keyboard's rules name.
struct NamedKey {
    std::string_view code;
    KeyName name;
};

constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {"Enter", KeyName::Enter},
    {"NumpadEnter", KeyName::KeypadEnter},
    {"Backspace", KeyName::Backspace},
    {"Tab", KeyName::Tab},
    {"Escape", KeyName::Escape},
    {"F1", KeyName::F1},
    {"F2", KeyName::F2},
    {"F3", KeyName::F3},
    {"F4", KeyName::F4},
    {"F5", KeyName::F5},
    {"F6", KeyName::F6},
    {"F7", KeyName::F7},
    {"F8", KeyName::F8},
    {"F9", KeyName::F9},
    {"F10", KeyName::F10},
    {"F12", KeyName::F12},
    {"Home", KeyName::Home},
    {"ArrowUp", KeyName::Up},
    {"PageUp", KeyName::PageUp},
    {"ArrowLeft", KeyName::Left},
    {"ArrowRight", KeyName::Right},
    {"End", KeyName::End},
    {"ArrowDown", KeyName::Down},
    {"PageDown", KeyName::PageDown},
    {"Insert", KeyName::Insert},
    {"Delete", KeyName::Delete},
    {"BracketLeft", KeyName::LeftBracket},
    {"Backslash", KeyName::Backslash},
    {"BracketRight", KeyName::RightBracket},
    {"Minus", KeyName::Minus},
    {"Equal", KeyName::Equals},
    {"Space", KeyName::Space},
}};

// With Num Lock off the keypad is a second block of cursor keys: its key then
// names the cursor key, not a digit.
constexpr std::array<std::string_view, 11> kKeypadKeys = {
    "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",       "Numpad5",
    "Numpad6", "Numpad7", "Numpad8", "Numpad9", "NumpadDecimal",
};

constexpr std::array<std::string_view, 12> kModifierKeys = {
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",    "AltRight",
    "MetaLeft",  "MetaRight",  "CapsLock",    "NumLock",      "ScrollLock", "AltGraph",
};

template <std::size_t N>
bool isOneOf(std::string_view code, const std::array<std::string_view, N>& names)
{
    for (const std::string_view name : names) {
        if (name == code) {
            return true;
        }
    }
    return false;
}

KeyPlace placeOf(std::string_view code)
{
    KeyPlace place;
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        place.letter = code[3];
    } else if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        place.digit = code[5] - '0';
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) {
            place.name = key.name;
        }
    }
    return place;
}

// The character a key typed, when its key is one code page character.
std::optional<Key> typedCharacter(const std::string& typed)
{
    const std::optional<std::string> codes = codesFromUtf8(typed);
    if (!codes || codes->size() != 1 || static_cast<unsigned char>((*codes)[0]) < 32) {
        return std::nullopt;
    }
    return characterKey(static_cast<unsigned char>((*codes)[0]));
}

// The physical key of a press. A keypad key with Num Lock off is named after
// the cursor key it is; a key that an on-screen keyboard reports without a
// physical key is named by its key where that names a key without a character
// (Enter, Backspace, the cursor keys).
std::string_view physicalCode(const BrowserKeyEvent& event)
{
    if (event.code.empty()) {
        return placeOf(event.key).name != KeyName::Other ? std::string_view(event.key) : std::string_view();
    }
    return isOneOf(event.code, kKeypadKeys) && event.key.size() > 1 ? std::string_view(event.key)
                                                                    : std::string_view(event.code);
}

}  // namespace

std::optional<Key> pcKeyOfBrowserKey(const BrowserKeyEvent& event)
{
    const std::string_view code = physicalCode(event);
    const bool enter = code == "Enter" || code == "NumpadEnter";
    // F11 and F12 are the window's own keys there (fullscreen, contrast) and the
    // browser's here.
    if (code == "F11" || code == "F12" || event.key == "F11" || event.key == "F12" || (enter && event.alt) ||
        isOneOf(code, kModifierKeys)) {
        return std::nullopt;
    }
    const KeyPlace place = placeOf(code);
    if (const std::optional<PcCode> pcCode =
            commandCode(place, {event.shift, event.ctrl, event.alt || event.altGraph})) {
        return pcCode->key();
    }
    // AltGr types a character; without Ctrl and Alt the layout's character
    // counts; with them the physical key does.
    if (event.altGraph || (!event.ctrl && !event.alt)) {
        return typedCharacter(event.key);
    }
    if (event.ctrl && event.alt) {
        return std::nullopt;
    }
    return (event.alt ? altCode(place) : ctrlCode(place)).key();
}
