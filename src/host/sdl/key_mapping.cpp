#include "host/sdl/key_mapping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "host/pc_code.h"
#include "platform/code_page.h"
#include "platform/pc_keys.h"

namespace {

using pc_code::ch;
using pc_code::kNone;
using pc_code::sc;

// A key that types no character: its code alone, with Shift, with Ctrl, with Alt.
struct CommandKey {
    SDL_Scancode scancode;
    PcCode plain;
    PcCode shift;
    PcCode ctrl;
    PcCode alt;
};

// F1 to F12 in their four forms.
constexpr CommandKey functionKey(SDL_Scancode scancode, int number)
{
    return {scancode, sc(functionKeyScan(number, KeyForm::plain)),
            sc(functionKeyScan(number, KeyForm::shift)), sc(functionKeyScan(number, KeyForm::ctrl)),
            sc(functionKeyScan(number, KeyForm::alt))};
}

constexpr std::array<CommandKey, 26> kCommandKeys = {{
    {SDL_SCANCODE_RETURN, ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {SDL_SCANCODE_KP_ENTER, ch(kEnter), ch(kEnter), ch(kCtrlEnter), kNone},
    {SDL_SCANCODE_BACKSPACE, ch(kBackspace), ch(kBackspace), ch(kCtrlBackspace), sc(kScanAltBackspace)},
    {SDL_SCANCODE_TAB, ch(kTab), sc(kScanShiftTab), sc(kScanCtrlTab), kNone},
    {SDL_SCANCODE_ESCAPE, ch(kEscape), ch(kEscape), ch(kEscape), sc(kScanAltEscape)},
    functionKey(SDL_SCANCODE_F1, 1),
    functionKey(SDL_SCANCODE_F2, 2),
    functionKey(SDL_SCANCODE_F3, 3),
    functionKey(SDL_SCANCODE_F4, 4),
    functionKey(SDL_SCANCODE_F5, 5),
    functionKey(SDL_SCANCODE_F6, 6),
    functionKey(SDL_SCANCODE_F7, 7),
    functionKey(SDL_SCANCODE_F8, 8),
    functionKey(SDL_SCANCODE_F9, 9),
    functionKey(SDL_SCANCODE_F10, 10),
    functionKey(SDL_SCANCODE_F12, 12),
    {SDL_SCANCODE_HOME, sc(kScanHome), sc(kScanHome), sc(kScanCtrlHome), sc(kScanAltHome)},
    {SDL_SCANCODE_UP, sc(kScanUp), sc(kScanUp), sc(kScanCtrlUp), sc(kScanAltUp)},
    {SDL_SCANCODE_PAGEUP, sc(kScanPageUp), sc(kScanPageUp), sc(kScanCtrlPageUp), sc(kScanAltPageUp)},
    {SDL_SCANCODE_LEFT, sc(kScanLeft), sc(kScanLeft), sc(kScanCtrlLeft), sc(kScanAltLeft)},
    {SDL_SCANCODE_RIGHT, sc(kScanRight), sc(kScanRight), sc(kScanCtrlRight), sc(kScanAltRight)},
    {SDL_SCANCODE_END, sc(kScanEnd), sc(kScanEnd), sc(kScanCtrlEnd), sc(kScanAltEnd)},
    {SDL_SCANCODE_DOWN, sc(kScanDown), sc(kScanDown), sc(kScanCtrlDown), sc(kScanAltDown)},
    {SDL_SCANCODE_PAGEDOWN, sc(kScanPageDown), sc(kScanPageDown), sc(kScanCtrlPageDown),
     sc(kScanAltPageDown)},
    {SDL_SCANCODE_INSERT, sc(kScanInsert), sc(kScanInsert), sc(kScanCtrlInsert), sc(kScanAltInsert)},
    {SDL_SCANCODE_DELETE, sc(kScanDelete), sc(kScanDelete), sc(kScanCtrlDelete), sc(kScanAltDelete)},
}};

// With Num Lock off the keypad is a second block of cursor keys.
struct KeypadKey {
    SDL_Scancode keypad;
    SDL_Scancode mainBlock;
};

constexpr std::array<KeypadKey, 10> kKeypadCursorKeys = {{
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
}};

// Ctrl with a character key, by its place on a US keyboard.
PcCode ctrlCode(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return ch(static_cast<unsigned char>(kCtrlA + (scancode - SDL_SCANCODE_A)));
    }
    switch (scancode) {
        case SDL_SCANCODE_LEFTBRACKET:
            return ch(kEscape);
        case SDL_SCANCODE_BACKSLASH:
            return ch(kCtrlBackslash);
        case SDL_SCANCODE_RIGHTBRACKET:
            return ch(kCtrlRightBracket);
        case SDL_SCANCODE_6:
            return ch(kCtrlCaret);
        case SDL_SCANCODE_MINUS:
            return ch(kCtrlMinus);
        case SDL_SCANCODE_2:
            return sc(kScanCtrlAt);
        case SDL_SCANCODE_SPACE:
            return ch(kSpace);
        default:
            return kNone;
    }
}

// Alt with a character key: the letter's scan code, or the codes of the row
// of digits, minus and equals.
PcCode altCode(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return sc(letterScanCode(static_cast<char>('A' + (scancode - SDL_SCANCODE_A))));
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return sc(static_cast<unsigned char>(kScanAlt1 + (scancode - SDL_SCANCODE_1)));
    }
    switch (scancode) {
        case SDL_SCANCODE_MINUS:
            return sc(kScanAltMinus);
        case SDL_SCANCODE_EQUALS:
            return sc(kScanAltEquals);
        default:
            return kNone;
    }
}

const CommandKey* commandKey(SDL_Scancode scancode)
{
    for (const CommandKey& key : kCommandKeys) {
        if (key.scancode == scancode) {
            return &key;
        }
    }
    return nullptr;
}

SDL_Scancode withoutNumLock(SDL_Scancode scancode, Uint16 mod)
{
    if ((mod & KMOD_NUM) != 0) {
        return scancode;
    }
    for (const KeypadKey& key : kKeypadCursorKeys) {
        if (key.keypad == scancode) {
            return key.mainBlock;
        }
    }
    return scancode;
}

bool isModifierKey(SDL_Scancode scancode)
{
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
           scancode == SDL_SCANCODE_MODE || scancode == SDL_SCANCODE_CAPSLOCK ||
           scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
}

void add(KeyInput& input, const PcCode& code)
{
    if (std::optional<Key> key = code.key()) {
        input.keys.push_back(*key);
    }
}

// The length of the UTF-8 sequence that starts with this byte.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

}  // namespace

KeyInput KeyMapper::take(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_KEYDOWN:
            return takeKeyDown(event.key.keysym);
        case SDL_TEXTINPUT:
            return takeText(event.text.text);
        default:
            return {};
    }
}

KeyInput KeyMapper::flush()
{
    KeyInput input;
    if (holding_) {
        if (heldBack_) {
            input.keys.push_back(*heldBack_);
        }
        holding_ = false;
        heldBack_.reset();
        dropText_ = true;
    }
    return input;
}

KeyInput KeyMapper::takeKeyDown(const SDL_Keysym& keysym)
{
    // A key held back is settled by the next key: no text came for it.
    KeyInput input = flush();
    const Uint16 mod = keysym.mod;
    const SDL_Scancode scancode = withoutNumLock(keysym.scancode, mod);
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool leftAlt = (mod & KMOD_LALT) != 0;
    const bool anyAlt = (mod & KMOD_ALT) != 0;

    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (scancode == SDL_SCANCODE_F11 || (enter && anyAlt)) {
        input.toggleFullscreen = true;
        dropText_ = true;
        return input;
    }
    if (isModifierKey(scancode)) {
        return input;
    }

    if (const CommandKey* key = commandKey(scancode)) {
        add(input, anyAlt ? key->alt : ctrl ? key->ctrl : shift ? key->shift : key->plain);
        dropText_ = true;
        return input;
    }

    // A key that types a character. Without Ctrl and Alt its text event gives
    // the character; with them the key event alone counts.
    if (!ctrl && !anyAlt) {
        dropText_ = false;
        return input;
    }
    const PcCode code = ctrl && anyAlt ? kNone : anyAlt ? altCode(scancode) : ctrlCode(scancode);
    if (leftAlt || (ctrl && !anyAlt)) {
        add(input, code);
        dropText_ = true;
        return input;
    }
    // Right Alt alone, or Ctrl with Alt, is AltGr on many layouts: a text
    // event that follows is the character, otherwise the key counts as Alt.
    holding_ = true;
    heldBack_ = code.key();
    dropText_ = false;
    return input;
}

KeyInput KeyMapper::takeText(const char* utf8)
{
    KeyInput input;
    if (holding_) {
        holding_ = false;
        heldBack_.reset();
    } else if (dropText_) {
        return input;
    }
    const std::size_t size = std::strlen(utf8);
    for (std::size_t i = 0; i < size;) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), size - i);
        if (std::optional<std::string> codes = codesFromUtf8(std::string_view(utf8 + i, length))) {
            for (const char code : *codes) {
                input.keys.push_back(characterKey(static_cast<unsigned char>(code)));
            }
        }
        i += length;
    }
    return input;
}
