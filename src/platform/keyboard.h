// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <optional>
#include <string>

// A key of the PC keyboard: one character, or character 0 and a scan code for
// a key without a character. The empty key is what a poll that finds no key
// reports.
class Key {
public:
    Key() = default;

    bool empty() const { return text_.empty(); }
    // Character 0 and a scan code.
    bool isScan() const { return text_.size() == 2; }
    // The character, or the scan code of a scan key; 0 for the empty key.
    unsigned char code() const { return text_.empty() ? 0 : static_cast<unsigned char>(text_.back()); }
    // The key as pollKey hands it to the lesson, which keeps and compares it
    // as a string of one or two characters.
    const std::string& text() const { return text_; }

    friend bool operator==(const Key&, const Key&) = default;

private:
    explicit Key(std::string text) : text_(std::move(text)) {}
    friend Key characterKey(unsigned char code);
    friend Key scanKey(unsigned char scanCode);

    std::string text_;
};

Key characterKey(unsigned char code);
Key scanKey(unsigned char scanCode);
// F10 with no modifier, Shift, Ctrl or Alt.
bool isF10(const Key& key);
// The PC scan code of a letter key, 'A' to 'Z' (what Alt and the letter report).
unsigned char letterScanCode(char letter);

enum class FunctionKey { F10 };

struct FunctionKeyTrap {
    int routine = 0;  // 0: none
    bool armed = false;
    bool running = false;
    bool pending = false;
};

// The key queue and the F10 trap. The host presses keys; the lesson's thread
// takes them through pollKey, readLine and checkTraps.
class Keyboard {
public:
    // A press of F10 goes to the trap while it is armed or running.
    void press(const Key& key);
    std::optional<Key> take();
    bool hasKey() const { return !queue_.empty(); }

    FunctionKeyTrap& trap() { return trap_; }
    const FunctionKeyTrap& trap() const { return trap_; }

    void resetTrap();

private:
    std::deque<Key> queue_;
    FunctionKeyTrap trap_;
};
