#include "host/sdl/key_mapping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "host/pc_key_rules.h"
#include "platform/code_page.h"

namespace {

// The window's keys that the PC keyboard's rules name.
struct NamedKey {
    SDL_Scancode scancode;
    KeyName name;
};

constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {SDL_SCANCODE_RETURN, KeyName::Enter},
    {SDL_SCANCODE_KP_ENTER, KeyName::KeypadEnter},
    {SDL_SCANCODE_BACKSPACE, KeyName::Backspace},
    {SDL_SCANCODE_TAB, KeyName::Tab},
    {SDL_SCANCODE_ESCAPE, KeyName::Escape},
    {SDL_SCANCODE_F1, KeyName::F1},
    {SDL_SCANCODE_F2, KeyName::F2},
    {SDL_SCANCODE_F3, KeyName::F3},
    {SDL_SCANCODE_F4, KeyName::F4},
    {SDL_SCANCODE_F5, KeyName::F5},
    {SDL_SCANCODE_F6, KeyName::F6},
    {SDL_SCANCODE_F7, KeyName::F7},
    {SDL_SCANCODE_F8, KeyName::F8},
    {SDL_SCANCODE_F9, KeyName::F9},
    {SDL_SCANCODE_F10, KeyName::F10},
    {SDL_SCANCODE_F12, KeyName::F12},
    {SDL_SCANCODE_HOME, KeyName::Home},
    {SDL_SCANCODE_UP, KeyName::Up},
    {SDL_SCANCODE_PAGEUP, KeyName::PageUp},
    {SDL_SCANCODE_LEFT, KeyName::Left},
    {SDL_SCANCODE_RIGHT, KeyName::Right},
    {SDL_SCANCODE_END, KeyName::End},
    {SDL_SCANCODE_DOWN, KeyName::Down},
    {SDL_SCANCODE_PAGEDOWN, KeyName::PageDown},
    {SDL_SCANCODE_INSERT, KeyName::Insert},
    {SDL_SCANCODE_DELETE, KeyName::Delete},
    {SDL_SCANCODE_LEFTBRACKET, KeyName::LeftBracket},
    {SDL_SCANCODE_BACKSLASH, KeyName::Backslash},
    {SDL_SCANCODE_RIGHTBRACKET, KeyName::RightBracket},
    {SDL_SCANCODE_MINUS, KeyName::Minus},
    {SDL_SCANCODE_EQUALS, KeyName::Equals},
    {SDL_SCANCODE_SPACE, KeyName::Space},
}};

KeyPlace placeOf(SDL_Scancode scancode)
{
    KeyPlace place;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        place.letter = static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
    } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        place.digit = (scancode - SDL_SCANCODE_1 + 1) % 10;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.scancode == scancode) {
            place.name = key.name;
        }
    }
    return place;
}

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
    if (scancode == SDL_SCANCODE_F12) {
        input.toggleContrast = true;
        dropText_ = true;
        return input;
    }
    if (isModifierKey(scancode)) {
        return input;
    }

    const KeyPlace place = placeOf(scancode);
    if (const std::optional<PcCode> code = commandCode(place, {shift, ctrl, anyAlt})) {
        add(input, *code);
        dropText_ = true;
        return input;
    }

    // A key that types a character. Without Ctrl and Alt its text event gives
    // the character; with them the key event alone counts.
    if (!ctrl && !anyAlt) {
        dropText_ = false;
        return input;
    }
    const PcCode code = ctrl && anyAlt ? PcCode{} : anyAlt ? altCode(place) : ctrlCode(place);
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
