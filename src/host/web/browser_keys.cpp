#include "host/web/browser_keys.h"

#include <array>
#include <string_view>

#include "host/pc_code.h"
#include "platform/code_page.h"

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

constexpr std::array<CommandKey, 26> kCommandKeys = {{
    {"Enter", ch(13), ch(13), ch(10), kNone},         {"NumpadEnter", ch(13), ch(13), ch(10), kNone},
    {"Backspace", ch(8), ch(8), ch(127), sc(14)},     {"Tab", ch(9), sc(15), sc(148), kNone},
    {"Escape", ch(27), ch(27), ch(27), sc(1)},        {"F1", sc(59), sc(84), sc(94), sc(104)},
    {"F2", sc(60), sc(85), sc(95), sc(105)},          {"F3", sc(61), sc(86), sc(96), sc(106)},
    {"F4", sc(62), sc(87), sc(97), sc(107)},          {"F5", sc(63), sc(88), sc(98), sc(108)},
    {"F6", sc(64), sc(89), sc(99), sc(109)},          {"F7", sc(65), sc(90), sc(100), sc(110)},
    {"F8", sc(66), sc(91), sc(101), sc(111)},         {"F9", sc(67), sc(92), sc(102), sc(112)},
    {"F10", sc(68), sc(93), sc(103), sc(113)},        {"F12", sc(134), sc(136), sc(138), sc(140)},
    {"Home", sc(71), sc(71), sc(119), sc(151)},       {"ArrowUp", sc(72), sc(72), sc(141), sc(152)},
    {"PageUp", sc(73), sc(73), sc(132), sc(153)},     {"ArrowLeft", sc(75), sc(75), sc(115), sc(155)},
    {"ArrowRight", sc(77), sc(77), sc(116), sc(157)}, {"End", sc(79), sc(79), sc(117), sc(159)},
    {"ArrowDown", sc(80), sc(80), sc(145), sc(160)},  {"PageDown", sc(81), sc(81), sc(118), sc(161)},
    {"Insert", sc(82), sc(82), sc(146), sc(162)},     {"Delete", sc(83), sc(83), sc(147), sc(163)},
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
        return ch(static_cast<unsigned char>(1 + (letter - 'A')));
    }
    if (code == "BracketLeft") {
        return ch(27);
    }
    if (code == "Backslash") {
        return ch(28);
    }
    if (code == "BracketRight") {
        return ch(29);
    }
    if (code == "Digit6") {
        return ch(30);
    }
    if (code == "Minus") {
        return ch(31);
    }
    if (code == "Digit2") {
        return sc(3);
    }
    if (code == "Space") {
        return ch(32);
    }
    return kNone;
}

// Alt with a character key: the letter's scan code, or 120 to 131 for the
// row of digits, minus and equals.
PcCode altCode(std::string_view code)
{
    if (const char letter = letterOf(code)) {
        return sc(letterScanCode(letter));
    }
    if (const int place = digitRowPlace(code)) {
        return sc(static_cast<unsigned char>(119 + place));
    }
    if (code == "Minus") {
        return sc(130);
    }
    if (code == "Equal") {
        return sc(131);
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
