// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/key_mapping.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/pc_key_rules.h"
#include "score_file/code_page.h"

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

// Goes by position, not by the layout's letter: the key marked A on a French keyboard gives 'Q'. A
// key found nowhere gives a KeyPlace with nothing filled in.
KeyPlace placeOf(SDL_Scancode scancode)
{
    KeyPlace place;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        place.letter = static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
    } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        // SDL numbers the digit row 1 to 9 and then 0: the key 1 gives (0 + 1) % 10 = 1, the key 0
        // gives (9 + 1) % 10 = 0.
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

// classify calls this before its tests, so keypad 7 with Num Lock off is Home to all of them; with
// Num Lock on it stays a keypad key and its digit can come as text.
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
    // SDL numbers the left and right Ctrl, Shift, Alt and GUI keys in one run from LCTRL to RGUI.
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
           scancode == SDL_SCANCODE_MODE || scancode == SDL_SCANCODE_CAPSLOCK ||
           scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
}

// What a key event is to the text rule, and what it gives.
struct KeyDown {
    KeyEvent event;
    std::optional<Key> key;
    bool toggleFullscreen = false;
    bool toggleContrast = false;
};

// The order of the tests matters: the window's own shortcuts go first, so Alt+Enter gives the
// program no key, then lone modifiers, then what commandCode knows; only what is left can type a
// character.
KeyDown classify(const SDL_Keysym& keysym)
{
    const Uint16 mod = keysym.mod;
    const SDL_Scancode scancode = withoutNumLock(keysym.scancode, mod);
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool leftAlt = (mod & KMOD_LALT) != 0;
    const bool anyAlt = (mod & KMOD_ALT) != 0;

    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (scancode == SDL_SCANCODE_F11 || (enter && anyAlt)) {
        return {KeyEvent::Answered, std::nullopt, true};
    }
    if (scancode == SDL_SCANCODE_F12) {
        return {KeyEvent::Answered, std::nullopt, false, true};
    }
    if (isModifierKey(scancode)) {
        return {KeyEvent::Modifier, std::nullopt};
    }
    const KeyPlace place = placeOf(scancode);
    if (const std::optional<PcCode> code = commandCode(place, {shift, ctrl, anyAlt})) {
        return {KeyEvent::Answered, code->key()};
    }
    // A key that types a character. Without Ctrl and Alt its text event gives
    // the character; with them the key event alone counts.
    if (!ctrl && !anyAlt) {
        return {KeyEvent::Typing, std::nullopt};
    }
    const PcCode code = ctrl && anyAlt ? PcCode{} : anyAlt ? altCode(place) : ctrlCode(place);
    // Left Alt, with Ctrl or without, and Ctrl alone are final here; right Alt has to wait for a
    // possible text event.
    if (leftAlt || (ctrl && !anyAlt)) {
        return {KeyEvent::Answered, code.key()};
    }
    // Right Alt alone, or Ctrl with Alt, is AltGr on many layouts: a text
    // event that follows is the character, otherwise the key counts as Alt.
    return {KeyEvent::AltGr, code.key()};
}

}  // namespace

// AltGr+Q on a German layout: the key event gives Hold, then the text "@" gives Take with
// takeText, and the held key is forgotten. Without a text, BatchEnd gives Drop with releaseHeld,
// and the key counts as Alt+Q.
TextRuleStep nextTextRule(TextRule rule, KeyEvent event)
{
    // A key held back is settled by the next key or the end of the batch: no
    // text came for it.
    const bool settle = rule == TextRule::Hold && event != KeyEvent::Text;
    switch (event) {
        case KeyEvent::Answered:
            return {TextRule::Drop, settle, false};
        case KeyEvent::Typing:
            return {TextRule::Take, settle, false};
        case KeyEvent::AltGr:
            return {TextRule::Hold, settle, false};
        case KeyEvent::Modifier:
        case KeyEvent::BatchEnd:
            // Take and Drop stay as they are, so a text that comes in a later batch still meets
            // the rule of its key. A released key turns to Drop, or a late text would give it
            // twice.
            return {settle ? TextRule::Drop : rule, settle, false};
        case KeyEvent::Text:
            // Drop outlasts the text, so several text events after one answered key are all
            // dropped.
            return {rule == TextRule::Drop ? TextRule::Drop : TextRule::Take, false, rule != TextRule::Drop};
    }
    return {rule, false, false};
}

TextRuleStep KeyMapper::advance(KeyEvent event, KeyInput& input)
{
    const TextRuleStep step = nextTextRule(rule_, event);
    if (step.releaseHeld && heldBack_) {
        input.keys.push_back(*heldBack_);
    }
    // Tests the old rule, before step.next replaces it: on leaving Hold the key was either given
    // above or replaced by its text, and must not turn up again.
    if (rule_ == TextRule::Hold) {
        heldBack_.reset();
    }
    rule_ = step.next;
    return step;
}

KeyInput KeyMapper::take(const SDL_Event& event)
{
    switch (event.type) {
        // Key releases are not looked at, and auto-repeat gives further keys, since SDL sends it
        // as SDL_KEYDOWN too.
        case SDL_KEYDOWN:
            return takeKeyDown(event.key.keysym);
        case SDL_TEXTINPUT:
            return takeText(event.text.text);
        default:
            return {};
    }
}

// Has to follow the batch's last event: called between an AltGr key and its text, it would give
// the Alt key and drop the character.
KeyInput KeyMapper::flush()
{
    KeyInput input;
    advance(KeyEvent::BatchEnd, input);
    return input;
}

KeyInput KeyMapper::takeKeyDown(const SDL_Keysym& keysym)
{
    const KeyDown down = classify(keysym);
    KeyInput input;
    // Comes before this key is stored or added: a key held back earlier goes out first, which
    // keeps the order typed, and the reset in advance cannot wipe the new one.
    advance(down.event, input);
    input.toggleFullscreen = down.toggleFullscreen;
    input.toggleContrast = down.toggleContrast;
    if (down.event == KeyEvent::AltGr) {
        heldBack_ = down.key;
    } else if (down.key) {
        input.keys.push_back(*down.key);
    }
    return input;
}

KeyInput KeyMapper::takeText(const char* utf8)
{
    KeyInput input;
    if (!advance(KeyEvent::Text, input).takeText) {
        return input;
    }
    // Each character the code page has; the others are passed over.
    const std::string_view text(utf8);
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> character = decodeUtf8(text, at);
        if (!character) {
            // Steps over a byte that does not decode, so the loop moves on; after a good character
            // it relies on decodeUtf8 having moved the position.
            ++at;
        } else if (const std::optional<unsigned char> code = codeOfUnicode(*character)) {
            input.keys.push_back(characterKey(*code));
        }
    }
    return input;
}
