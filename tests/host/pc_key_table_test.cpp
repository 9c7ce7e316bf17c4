// SPDX-License-Identifier: GPL-3.0-or-later
// One table of key presses, given to both the window's and the page's key
// mapping: the two must give the lesson the same PC keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sdl/key_mapping.h"
#include "host/web/browser_keys.h"
#include "support/shown_keys.h"

namespace {

// Sends the same list of presses down two paths and holds both results to one expected list of
// keys. throughWindow turns each press into SDL events for a KeyMapper, which it keeps for the
// whole list; throughPage turns each into a BrowserKeyEvent and asks pcKeyOfBrowserKey about it
// alone. The first test runs both paths over the large table. The second runs the page's path
// only, for presses that name no physical key. The modifiers are separate bits, so a press can
// hold several, as in kCtrl | kShift.
enum Modifier : unsigned {
    kPlain = 0,
    kShift = 1,
    kCtrl = 2,
    kLeftAlt = 4,
    kRightAlt = 8,  // plain Alt on a layout without AltGr
    kAltGr = 16,
    kNumLock = 32,
};

// One press: the physical key in both namings, the modifiers held, the text
// the layout types (the window's text event; nullptr for none) and what the
// page's event calls the key.
struct Press {
    // The window's path reads the scancode, the modifiers and the text; the page's path reads the
    // code, the modifiers and the key. A row whose two halves disagree therefore tests two
    // different presses.
    SDL_Scancode scancode;
    const char* code;
    unsigned modifiers;
    const char* text;
    const char* key;
};

// The keys are those of the whole list in order, not one for each press: a press that gives
// nothing leaves no gap. Two presses with one key is a valid case, and so is an empty list of
// keys.
struct Case {
    const char* what;
    std::vector<Press> presses;
    std::vector<Key> keys;
};

// One mapper serves the whole list, so what it remembers of one press can reach the next, as it
// would in a running window. Each press goes in as key down, then its text if it has one, then a
// flush.
std::vector<Key> throughWindow(const std::vector<Press>& presses)
{
    KeyMapper mapper;
    std::vector<Key> keys;
    const auto add = [&keys](const KeyInput& input) {
        keys.insert(keys.end(), input.keys.begin(), input.keys.end());
    };
    for (const Press& press : presses) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = press.scancode;
        Uint16 mod = KMOD_NONE;
        mod |= (press.modifiers & kShift) != 0 ? KMOD_LSHIFT : 0;
        mod |= (press.modifiers & kCtrl) != 0 ? KMOD_LCTRL : 0;
        mod |= (press.modifiers & kLeftAlt) != 0 ? KMOD_LALT : 0;
        // Both right-hand modifiers become KMOD_RALT, so the modifier bits alone don't tell them
        // apart here. In the table the AltGr presses bring text and the kRightAlt one doesn't: Q
        // with kAltGr types "@", Q with kRightAlt gives scan code 16.
        mod |= (press.modifiers & (kRightAlt | kAltGr)) != 0 ? KMOD_RALT : 0;
        mod |= (press.modifiers & kNumLock) != 0 ? KMOD_NUM : 0;
        event.key.keysym.mod = mod;
        add(mapper.take(event));
        if (press.text != nullptr) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            // strncpy fills what is left of its range with zeros, so the table's short texts end
            // properly in SDL's fixed array.
            std::strncpy(text.text.text, press.text, sizeof(text.text.text) - 1);
            add(mapper.take(text));
        }
        // What the flush gives still belongs to this press, so it has to be added before the next
        // key down goes in.
        add(mapper.flush());
    }
    return keys;
}

// Each press gets a fresh event and nothing is carried over, so a press gives one key or none. Num
// Lock is not passed on: the page's path tells the keypad's two uses apart by the key's name,
// "ArrowUp" or "8", under the same code "Numpad8".
std::vector<Key> throughPage(const std::vector<Press>& presses)
{
    std::vector<Key> keys;
    for (const Press& press : presses) {
        BrowserKeyEvent event;
        event.code = press.code;
        event.key = press.key;
        event.shift = (press.modifiers & kShift) != 0;
        event.ctrl = (press.modifiers & kCtrl) != 0;
        // Unlike in the window's path, kRightAlt counts as plain Alt here, and kAltGr sets only
        // altGraph.
        event.alt = (press.modifiers & (kLeftAlt | kRightAlt)) != 0;
        event.altGraph = (press.modifiers & kAltGr) != 0;
        if (const std::optional<Key> key = pcKeyOfBrowserKey(event)) {
            keys.push_back(*key);
        }
    }
    return keys;
}

// The code is a place in the PC's code page, not Unicode: the UTF-8 pair C3 B6 in the table is
// expected as ch(0x94).
Key ch(unsigned char code)
{
    return characterKey(code);
}

// The code already includes the modifier's effect: F10 is 68 plain, 93 with Shift, 103 with Ctrl
// and 113 with Alt.
Key sc(unsigned char scanCode)
{
    return scanKey(scanCode);
}

TEST(PcKeyTable, WindowAndPageGiveTheSameKeys)
{
    // The rows also fix which modifier wins and that no press counts twice. Ctrl+Shift+F10 gives
    // 103, the same as Ctrl+F10. Ctrl+] and Alt+X bring text as well, yet give just 29 and scan
    // code 45. Ctrl+A to Ctrl+Z run from 1 to 26, but Ctrl with the digit 2 is scan code 3. The
    // dead ^ gives nothing itself; the e after it arrives as one character, 0x88.
    const Case cases[] = {
        {"F10 in every state",
         {{SDL_SCANCODE_F10, "F10", kPlain, nullptr, "F10"},
          {SDL_SCANCODE_F10, "F10", kShift, nullptr, "F10"},
          {SDL_SCANCODE_F10, "F10", kCtrl, nullptr, "F10"},
          {SDL_SCANCODE_F10, "F10", kLeftAlt, nullptr, "F10"},
          {SDL_SCANCODE_F10, "F10", kCtrl | kShift, nullptr, "F10"}},
         {sc(68), sc(93), sc(103), sc(113), sc(103)}},
        {"F1 and Shift+F9",
         {{SDL_SCANCODE_F1, "F1", kPlain, nullptr, "F1"}, {SDL_SCANCODE_F9, "F9", kShift, nullptr, "F9"}},
         {sc(59), sc(92)}},
        {"Enter, Ctrl+Enter, keypad Enter",
         {{SDL_SCANCODE_RETURN, "Enter", kPlain, nullptr, "Enter"},
          {SDL_SCANCODE_RETURN, "Enter", kCtrl, nullptr, "Enter"},
          {SDL_SCANCODE_KP_ENTER, "NumpadEnter", kPlain, nullptr, "Enter"}},
         {ch(13), ch(10), ch(13)}},
        {"Backspace plain, with Ctrl, with Alt; Shift+Tab; Esc",
         {{SDL_SCANCODE_BACKSPACE, "Backspace", kPlain, nullptr, "Backspace"},
          {SDL_SCANCODE_BACKSPACE, "Backspace", kCtrl, nullptr, "Backspace"},
          {SDL_SCANCODE_BACKSPACE, "Backspace", kLeftAlt, nullptr, "Backspace"},
          {SDL_SCANCODE_TAB, "Tab", kShift, nullptr, "Tab"},
          {SDL_SCANCODE_ESCAPE, "Escape", kPlain, nullptr, "Escape"}},
         {ch(8), ch(127), sc(14), sc(15), ch(27)}},
        {"cursor keys, Ctrl+Left, Alt+Delete",
         {{SDL_SCANCODE_UP, "ArrowUp", kPlain, nullptr, "ArrowUp"},
          {SDL_SCANCODE_HOME, "Home", kPlain, nullptr, "Home"},
          {SDL_SCANCODE_LEFT, "ArrowLeft", kCtrl, nullptr, "ArrowLeft"},
          {SDL_SCANCODE_DELETE, "Delete", kLeftAlt, nullptr, "Delete"}},
         {sc(72), sc(71), sc(115), sc(163)}},
        {"keypad without Num Lock is the cursor block, with it types digits",
         {{SDL_SCANCODE_KP_8, "Numpad8", kPlain, nullptr, "ArrowUp"},
          {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal", kPlain, nullptr, "Delete"},
          {SDL_SCANCODE_KP_8, "Numpad8", kNumLock, "8", "8"}},
         {sc(72), sc(83), ch('8')}},
        {"Ctrl with letters and signs by their place",
         {{SDL_SCANCODE_A, "KeyA", kCtrl, nullptr, "a"},
          {SDL_SCANCODE_Z, "KeyZ", kCtrl, nullptr, "z"},
          {SDL_SCANCODE_RIGHTBRACKET, "BracketRight", kCtrl, "]", "]"},
          {SDL_SCANCODE_BACKSLASH, "Backslash", kCtrl, nullptr, "\\"},
          {SDL_SCANCODE_2, "Digit2", kCtrl, nullptr, "2"},
          {SDL_SCANCODE_MINUS, "Minus", kCtrl, nullptr, "-"}},
         {ch(1), ch(26), ch(29), ch(28), sc(3), ch(31)}},
        {"Alt with letters and the digit row",
         {{SDL_SCANCODE_X, "KeyX", kLeftAlt, "x", "x"},
          {SDL_SCANCODE_1, "Digit1", kLeftAlt, nullptr, "1"},
          {SDL_SCANCODE_0, "Digit0", kLeftAlt, nullptr, "0"},
          {SDL_SCANCODE_EQUALS, "Equal", kLeftAlt, nullptr, "="},
          {SDL_SCANCODE_Q, "KeyQ", kRightAlt, nullptr, "q"}},
         {sc(45), sc(120), sc(129), sc(131), sc(16)}},
        {"characters as the layout types them",
         {{SDL_SCANCODE_S, "KeyS", kShift, "S", "S"},
          {SDL_SCANCODE_P, "KeyP", kPlain, "p", "p"},
          {SDL_SCANCODE_SPACE, "Space", kPlain, " ", " "},
          {SDL_SCANCODE_SEMICOLON, "Semicolon", kPlain, "\xC3\xB6", "\xC3\xB6"},
          {SDL_SCANCODE_Q, "KeyQ", kAltGr, "@", "@"}},
         {ch('S'), ch('p'), ch(' '), ch(0x94), ch('@')}},
        {"dead ^ then e",
         {{SDL_SCANCODE_LEFTBRACKET, "BracketLeft", kPlain, nullptr, "Dead"},
          {SDL_SCANCODE_E, "KeyE", kPlain, "\xC3\xAA", "\xC3\xAA"}},
         {ch(0x88)}},
        {"nothing for a character outside the code page, modifiers, F11, F12, Alt+Enter",
         {{SDL_SCANCODE_E, "KeyE", kAltGr, "\xE2\x82\xAC", "\xE2\x82\xAC"},
          {SDL_SCANCODE_LSHIFT, "ShiftLeft", kShift, nullptr, "Shift"},
          {SDL_SCANCODE_F11, "F11", kPlain, nullptr, "F11"},
          {SDL_SCANCODE_F12, "F12", kShift, nullptr, "F12"},
          {SDL_SCANCODE_RETURN, "Enter", kLeftAlt, nullptr, "Enter"},
          {SDL_SCANCODE_A, "KeyA", kCtrl | kLeftAlt, nullptr, "a"}},
         {}},
    };
    for (const Case& c : cases) {
        // Each path is compared with the expected keys rather than with the other path, so a
        // mistake common to both still fails, and the message says which side went wrong.
        EXPECT_EQ(shown(throughWindow(c.presses)), shown(c.keys)) << "window: " << c.what;
        EXPECT_EQ(shown(throughPage(c.presses)), shown(c.keys)) << "page: " << c.what;
    }
}

// On-screen keyboards (Android's) send their Enter and Backspace with no
// physical key, and a key press of no key while they compose a word.
TEST(PcKeyTable, APageKeyWithoutAPhysicalKeyIsNamedByItsKey)
{
    // The scancode is left at its zero value because throughWindow never sees these presses. Names
    // such as "Unidentified" and "Process" must not be taken for typed text, while the single
    // character "P" must. F11 and Alt+Enter give nothing, just as they do with a physical key.
    const std::vector<Case> cases = {
        {"Enter and Backspace",
         {{{}, "", kPlain, nullptr, "Enter"}, {{}, "", kPlain, nullptr, "Backspace"}},
         {ch(13), ch(8)}},
        {"Shift+Tab and the cursor keys",
         {{{}, "", kShift, nullptr, "Tab"}, {{}, "", kPlain, nullptr, "ArrowLeft"}},
         {sc(15), sc(75)}},
        {"a typed character", {{{}, "", kShift, nullptr, "P"}}, {ch('P')}},
        {"nothing while a word is composed, nor for F11 or Alt+Enter",
         {{{}, "", kPlain, nullptr, "Unidentified"},
          {{}, "", kPlain, nullptr, "Process"},
          {{}, "", kPlain, nullptr, "F11"},
          {{}, "", kLeftAlt, nullptr, "Enter"}},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(throughPage(c.presses)), shown(c.keys)) << c.what;
    }
}

}  // namespace
