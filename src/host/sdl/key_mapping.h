// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <SDL.h>

#include "platform/keyboard.h"

// What a batch of the window's events gives the program: keys in the order
// typed, and whether the window's fullscreen state or its contrast is to be
// toggled.
struct KeyInput {
    std::vector<Key> keys;
    bool toggleFullscreen = false;
    bool toggleContrast = false;
};

// What the mapper does with the window's next text event. A press gives its
// key once: the text event of a key that its key event already answered is
// dropped.
enum class TextRule {
    Take,  // a key that types its character came last: its text is the key
    Drop,  // the key event gave the key: its text is dropped
    Hold,  // a key held back (AltGr): a text is the character, else the key counts as Alt
};

// What happens to the text rule: a key event of one of four kinds, a text
// event, the end of a batch of events.
enum class KeyEvent {
    Answered,  // a key event that gave its key, or toggled fullscreen or the contrast
    Typing,    // a key without Ctrl and Alt, whose character comes as text
    AltGr,     // right Alt alone, or Ctrl with Alt, on a key that may type a character
    Modifier,  // a modifier key alone
    Text,
    BatchEnd,
};

struct TextRuleStep {
    TextRule next;
    bool releaseHeld;  // the key held back counts, as Alt and the key
    bool takeText;     // the text event gives its characters
};

TextRuleStep nextTextRule(TextRule rule, KeyEvent event);

// Turns the window's key and text events into the keys of a PC keyboard.
// Characters come from text events, as the layout types them; Ctrl, Alt and
// keys without a character come from key events by physical key.
class KeyMapper {
public:
    KeyInput take(const SDL_Event& event);
    // Called when a batch of events has been taken: gives a key that was held
    // back to see whether the layout types a character with it (AltGr).
    KeyInput flush();

private:
    KeyInput takeKeyDown(const SDL_Keysym& keysym);
    KeyInput takeText(const char* utf8);
    // Follows the text rule; the key held back, if it counts now.
    TextRuleStep advance(KeyEvent event, KeyInput& input);

    TextRule rule_ = TextRule::Take;
    std::optional<Key> heldBack_;  // empty: the held key gives nothing as Alt
};
