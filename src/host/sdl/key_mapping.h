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

// Turns the window's key and text events into the keys of a PC keyboard.
// Characters come from text events, as the layout types them; Ctrl, Alt and
// keys without a character come from key events by physical key. A press
// gives its key once: the text event of a key that its key event already
// answered is dropped.
class KeyMapper {
public:
    KeyInput take(const SDL_Event& event);
    // Called when a batch of events has been taken: gives a key that was held
    // back to see whether the layout types a character with it (AltGr).
    KeyInput flush();

private:
    KeyInput takeKeyDown(const SDL_Keysym& keysym);
    KeyInput takeText(const char* utf8);

    bool holding_ = false;
    std::optional<Key> heldBack_;  // empty: the held key gives nothing as Alt
    bool dropText_ = false;
};
