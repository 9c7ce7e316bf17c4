#pragma once

#include <deque>
#include <optional>
#include <string>

// A key as pollKey reports it: one character, or character 0 and a PC scan code.
using Key = std::string;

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
