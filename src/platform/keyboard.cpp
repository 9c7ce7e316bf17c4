// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard.h"

#include <cassert>

#include "platform/pc_keys.h"

namespace {

// Builds keys and hands them over in the order pressed, except that an armed or running trap
// diverts F10 from the queue into its pending flag.
constexpr unsigned char kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

Key characterKey(unsigned char code)
{
    return Key(std::string(1, static_cast<char>(code)));
}

Key scanKey(unsigned char scanCode)
{
    // The braces keep the leading zero character, giving the length of two that isScan tests.
    return Key(std::string{'\0', static_cast<char>(scanCode)});
}

bool isF10(const Key& key)
{
    // A character's code may equal one of these scan codes, so character keys are ruled out first.
    if (!key.isScan()) {
        return false;
    }
    const unsigned char scan = key.code();
    return scan == kScanF10 || scan == kScanShiftF10 || scan == kScanCtrlF10 || scan == kScanAltF10;
}

unsigned char letterScanCode(char letter)
{
    assert(letter >= 'A' && letter <= 'Z');
    return kLetterScanCodes[letter - 'A'];
}

void Keyboard::press(const Key& key)
{
    if (isF10(key) && (trap_.armed || trap_.running)) {
        // A flag, not a count: repeated presses merge into one.
        trap_.pending = true;
        return;
    }
    queue_.push_back(key);
}

std::optional<Key> Keyboard::take()
{
    if (queue_.empty()) {
        return std::nullopt;
    }
    Key key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

void Keyboard::resetTrap()
{
    // Drops a pending press too, but leaves queued keys alone.
    trap_ = FunctionKeyTrap{};
}
