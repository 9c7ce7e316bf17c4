// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/pc_key_rules.h"

#include <array>

#include "platform/pc_keys.h"

namespace {

// Turns a key's place and modifiers into the character or scan code of a PC keyboard. Keys that
// type no character are looked up in one table by commandCode, while ctrlCode and altCode compute
// a code from the letter or digit first and then go by the key's name. A key with no code in some
// state gives kNone, which key() turns into an empty optional.
constexpr PcCode ch(unsigned char value)
{
    return {PcCode::Kind::Character, value};
}

constexpr PcCode sc(unsigned char value)
{
    return {PcCode::Kind::Scan, value};
}

constexpr PcCode kNone{};

// A key that types no character: its code alone, with Shift, with Ctrl, with Alt.
struct CommandCodes {
    // The table's rows fill these fields by position, so their order here and there must agree.
    KeyName name;
    PcCode plain;
    PcCode shift;
    PcCode ctrl;
    PcCode alt;
};

// F1 to F12 in their four forms.
constexpr CommandCodes functionKey(KeyName name, int number)
{
    return {name, sc(functionKeyScan(number, KeyForm::plain)), sc(functionKeyScan(number, KeyForm::shift)),
            sc(functionKeyScan(number, KeyForm::ctrl)), sc(functionKeyScan(number, KeyForm::alt))};
}

// The size must match the rows. One row too many does not compile; one too few leaves an entry of
// zeros named KeyName::Other, and commandCode would then answer kNone for such keys instead of an
// empty optional.
constexpr std::array<CommandCodes, 26> kCommandKeys = {{
    {KeyName::Enter, ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {KeyName::KeypadEnter, ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {KeyName::Backspace, ch(kBackspace), ch(kBackspace), ch(kCtrlBackspace), sc(kScanAltBackspace)},
    {KeyName::Tab, ch(kTab), sc(kScanShiftTab), sc(kScanCtrlTab), kNone},
    {KeyName::Escape, ch(kEscape), ch(kEscape), ch(kEscape), sc(kScanAltEscape)},
    functionKey(KeyName::F1, 1),
    functionKey(KeyName::F2, 2),
    functionKey(KeyName::F3, 3),
    functionKey(KeyName::F4, 4),
    functionKey(KeyName::F5, 5),
    functionKey(KeyName::F6, 6),
    functionKey(KeyName::F7, 7),
    functionKey(KeyName::F8, 8),
    functionKey(KeyName::F9, 9),
    functionKey(KeyName::F10, 10),
    functionKey(KeyName::F12, 12),
    {KeyName::Home, sc(kScanHome), sc(kScanHome), sc(kScanCtrlHome), sc(kScanAltHome)},
    {KeyName::Up, sc(kScanUp), sc(kScanUp), sc(kScanCtrlUp), sc(kScanAltUp)},
    {KeyName::PageUp, sc(kScanPageUp), sc(kScanPageUp), sc(kScanCtrlPageUp), sc(kScanAltPageUp)},
    {KeyName::Left, sc(kScanLeft), sc(kScanLeft), sc(kScanCtrlLeft), sc(kScanAltLeft)},
    {KeyName::Right, sc(kScanRight), sc(kScanRight), sc(kScanCtrlRight), sc(kScanAltRight)},
    {KeyName::End, sc(kScanEnd), sc(kScanEnd), sc(kScanCtrlEnd), sc(kScanAltEnd)},
    {KeyName::Down, sc(kScanDown), sc(kScanDown), sc(kScanCtrlDown), sc(kScanAltDown)},
    {KeyName::PageDown, sc(kScanPageDown), sc(kScanPageDown), sc(kScanCtrlPageDown), sc(kScanAltPageDown)},
    {KeyName::Insert, sc(kScanInsert), sc(kScanInsert), sc(kScanCtrlInsert), sc(kScanAltInsert)},
    {KeyName::Delete, sc(kScanDelete), sc(kScanDelete), sc(kScanCtrlDelete), sc(kScanAltDelete)},
}};

}  // namespace

std::optional<Key> PcCode::key() const
{
    switch (kind) {
        case Kind::Character:
            return characterKey(value);
        case Kind::Scan:
            return scanKey(value);
        case Kind::None:
            break;
    }
    // Reached with Kind::None, whose value is not looked at.
    return std::nullopt;
}

std::optional<PcCode> commandCode(const KeyPlace& place, const KeyModifiers& modifiers)
{
    for (const CommandCodes& key : kCommandKeys) {
        if (key.name == place.name) {
            // One modifier decides, Alt before Ctrl before Shift: Ctrl+Shift+Tab gives the Ctrl
            // code. A kNone in the chosen column stands, with no fallback to another, so Alt+Enter
            // gives no key.
            return modifiers.alt     ? key.alt
                   : modifiers.ctrl  ? key.ctrl
                   : modifiers.shift ? key.shift
                                     : key.plain;
        }
    }
    // Empty means that the key is not in the table, unlike a kNone inside, which means a known key
    // without a code.
    return std::nullopt;
}

PcCode ctrlCode(const KeyPlace& place)
{
    if (place.letter != 0) {
        // 'C' is 2 past 'A' and gives kCtrlA + 2. The letter must be a capital: 'c' would add 34.
        return ch(static_cast<unsigned char>(kCtrlA + (place.letter - 'A')));
    }
    // Of the digits, 2 and 6 have a Ctrl code; the others go on to the switch and get kNone as
    // long as their name is Other.
    if (place.digit == 2) {
        return sc(kScanCtrlAt);
    }
    if (place.digit == 6) {
        return ch(kCtrlCaret);
    }
    switch (place.name) {
        // The same character as the Escape key.
        case KeyName::LeftBracket:
            return ch(kEscape);
        case KeyName::Backslash:
            return ch(kCtrlBackslash);
        case KeyName::RightBracket:
            return ch(kCtrlRightBracket);
        case KeyName::Minus:
            return ch(kCtrlMinus);
        case KeyName::Space:
            return ch(kSpace);
        default:
            return kNone;
    }
}

PcCode altCode(const KeyPlace& place)
{
    if (place.letter != 0) {
        return sc(letterScanCode(place.letter));
    }
    // 1 gives offset 0, 9 gives 8 and 0 gives 9, so the ten codes must follow one another from
    // kScanAlt1. The test keeps out -1, no digit, which would otherwise give 8, the code of 9.
    if (place.digit >= 0) {
        // Alt with 1 to 9, then 0.
        return sc(static_cast<unsigned char>(kScanAlt1 + (place.digit + 9) % 10));
    }
    // Brackets, backslash and space have no Alt code here.
    switch (place.name) {
        case KeyName::Minus:
            return sc(kScanAltMinus);
        case KeyName::Equals:
            return sc(kScanAltEquals);
        default:
            return kNone;
    }
}
