#include "host/web/browser_keys.h"

#include <array>
#include <string_view>

#include "host/pc_code.h"
#include "platform/code_page.h"
#include "platform/pc_keys.h"

namespace {

using pc_code::ch;
using pc_code::kNone;
using pc_code::sc;

// A key that types no character: its code alone, with Shift, with Ctrl, with Alt.
struct CommandKey {
    std::string_view code;
    PcCode plain;
    PcCode shift;
    PcCode ctrl;
    PcCode alt;
};

// F1 to F12 in their four forms.
constexpr CommandKey functionKey(std::string_view code, int number)
{
    return {code, sc(functionKeyScan(number, KeyForm::plain)), sc(functionKeyScan(number, KeyForm::shift)),
            sc(functionKeyScan(number, KeyForm::ctrl)), sc(functionKeyScan(number, KeyForm::alt))};
}

constexpr std::array<CommandKey, 26> kCommandKeys = {{
    {"Enter", ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {"NumpadEnter", ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {"Backspace", ch(kBackspace), ch(kBackspace), ch(kCtrlBackspace), sc(kScanAltBackspace)},
    {"Tab", ch(kTab), sc(kScanShiftTab), sc(kScanCtrlTab), kNone},
    {"Escape", ch(kEscape), ch(kEscape), ch(kEscape), sc(kScanAltEscape)},
    functionKey("F1", 1),
    functionKey("F2", 2),
    functionKey("F3", 3),
    functionKey("F4", 4),
    functionKey("F5", 5),
    functionKey("F6", 6),
    functionKey("F7", 7),
    functionKey("F8", 8),
    functionKey("F9", 9),
    functionKey("F10", 10),
    functionKey("F12", 12),
    {"Home", sc(kScanHome), sc(kScanHome), sc(kScanCtrlHome), sc(kScanAltHome)},
    {"ArrowUp", sc(kScanUp), sc(kScanUp), sc(kScanCtrlUp), sc(kScanAltUp)},
    {"PageUp", sc(kScanPageUp), sc(kScanPageUp), sc(kScanCtrlPageUp), sc(kScanAltPageUp)},
    {"ArrowLeft", sc(kScanLeft), sc(kScanLeft), sc(kScanCtrlLeft), sc(kScanAltLeft)},
    {"ArrowRight", sc(kScanRight), sc(kScanRight), sc(kScanCtrlRight), sc(kScanAltRight)},
    {"End", sc(kScanEnd), sc(kScanEnd), sc(kScanCtrlEnd), sc(kScanAltEnd)},
    {"ArrowDown", sc(kScanDown), sc(kScanDown), sc(kScanCtrlDown), sc(kScanAltDown)},
    {"PageDown", sc(kScanPageDown), sc(kScanPageDown), sc(kScanCtrlPageDown), sc(kScanAltPageDown)},
    {"Insert", sc(kScanInsert), sc(kScanInsert), sc(kScanCtrlInsert), sc(kScanAltInsert)},
    {"Delete", sc(kScanDelete), sc(kScanDelete), sc(kScanCtrlDelete), sc(kScanAltDelete)},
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

// 'A' for "KeyA", 0 for any other code.
char letterOf(std::string_view code)
{
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return code[3];
    }
    return 0;
}

// 1 to 9 and 10 for "Digit1" to "Digit9" and "Digit0", 0 for any other code.
int digitRowPlace(std::string_view code)
{
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return code[5] == '0' ? 10 : code[5] - '0';
    }
    return 0;
}

// Ctrl with a character key, by its place on a US keyboard.
PcCode ctrlCode(std::string_view code)
{
    if (const char letter = letterOf(code)) {
        return ch(static_cast<unsigned char>(kCtrlA + (letter - 'A')));
    }
    if (code == "BracketLeft") {
        return ch(kEscape);
    }
    if (code == "Backslash") {
        return ch(kCtrlBackslash);
    }
    if (code == "BracketRight") {
        return ch(kCtrlRightBracket);
    }
    if (code == "Digit6") {
        return ch(kCtrlCaret);
    }
    if (code == "Minus") {
        return ch(kCtrlMinus);
    }
    if (code == "Digit2") {
        return sc(kScanCtrlAt);
    }
    if (code == "Space") {
        return ch(kSpace);
    }
    return kNone;
}

// Alt with a character key: the letter's scan code, or the codes of the row
// of digits, minus and equals.
PcCode altCode(std::string_view code)
{
    if (const char letter = letterOf(code)) {
        return sc(letterScanCode(letter));
    }
    if (const int place = digitRowPlace(code)) {
        return sc(static_cast<unsigned char>(kScanAlt1 + place - 1));
    }
    if (code == "Minus") {
        return sc(kScanAltMinus);
    }
    if (code == "Equal") {
        return sc(kScanAltEquals);
    }
    return kNone;
}

const CommandKey* commandKey(std::string_view code)
{
    for (const CommandKey& key : kCommandKeys) {
        if (key.code == code) {
            return &key;
        }
    }
    return nullptr;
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

}  // namespace

std::optional<Key> pcKeyOfBrowserKey(const BrowserKeyEvent& event)
{
    const bool enter = event.code == "Enter" || event.code == "NumpadEnter";
    if (event.code == "F11" || (enter && event.alt) || isOneOf(event.code, kModifierKeys)) {
        return std::nullopt;
    }
    // A keypad key with Num Lock off is named after the cursor key it is.
    const std::string_view code =
        isOneOf(event.code, kKeypadKeys) && event.key.size() > 1 ? std::string_view(event.key) : event.code;
    if (const CommandKey* key = commandKey(code)) {
        const bool anyAlt = event.alt || event.altGraph;
        return (anyAlt ? key->alt : event.ctrl ? key->ctrl : event.shift ? key->shift : key->plain).key();
    }
    // AltGr types a character; without Ctrl and Alt the layout's character
    // counts; with them the physical key does.
    if (event.altGraph || (!event.ctrl && !event.alt)) {
        return typedCharacter(event.key);
    }
    if (event.ctrl && event.alt) {
        return std::nullopt;
    }
    return (event.alt ? altCode(code) : ctrlCode(code)).key();
}
