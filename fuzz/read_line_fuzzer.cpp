// SPDX-License-Identifier: GPL-3.0-or-later
// readLine through the machine on any keys, against a model of the line it
// edits and of the result rules: leading blanks dropped, a quoted text up to
// the next quote, otherwise the text up to the first comma.
//
// Input: byte 0 picks the row and column the entry starts at and whether the
// F10 trap is armed; then each byte is a key, 0 followed by a scan code for a
// key of two characters. An ENTER ends the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "support/test_machine.h"

namespace {

constexpr std::size_t kLongestLine = 255;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::string modelResult(const std::string& line)
{
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\n')) {
        ++start;
    }
    const std::string rest = line.substr(start);
    if (!rest.empty() && rest[0] == '"') {
        return rest.substr(
            1, rest.find('"', 1) == std::string::npos ? std::string::npos : rest.find('"', 1) - 1);
    }
    return rest.substr(0, rest.find(','));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::vector<Key> keys;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            keys.push_back(scanKey(i + 1 < size ? data[++i] : 0));
        } else {
            keys.push_back(characterKey(data[i]));
        }
    }
    keys.push_back(characterKey(kEnter));

    const bool armed = data[0] & 1;
    const int row = 1 + (data[0] >> 1) % 25;
    const int column = 1 + (data[0] * 7) % 40;

    TestMachine m;
    m.pc.setGraphicsMode();
    m.pc.clearScreen();
    m.pc.moveCursor(row, column);
    if (armed) {
        m.pc.trapFunctionKey(FunctionKey::F10, 5);
    }
    std::string line;
    bool ended = false;
    std::size_t keysAfterEnter = 0;
    bool pressedF10 = false;
    for (const Key& key : keys) {
        m.pc.pressKey(key);
        pressedF10 = pressedF10 || isF10(key);
        if (ended) {
            keysAfterEnter += !(armed && isF10(key));
            continue;
        }
        if (armed && isF10(key)) {
            continue;
        }
        if (key == characterKey(kEnter)) {
            ended = true;
        } else if (key == characterKey(kBackspace) || key == scanKey(kScanLeft)) {
            if (!line.empty()) {
                line.pop_back();
            }
        } else if (key == characterKey(kEscape)) {
            line.clear();
        } else if (line.size() < kLongestLine) {
            line.push_back(key.isScan() ? '\0' : static_cast<char>(key.code()));
        }
    }

    const std::string result = m.pc.readLine(data[0] & 2 ? "YOUR CHOICE: " : "");
    check(result == modelResult(line));
    // An armed trap takes every F10 out of the input.
    check(m.pc.keyboard().trap().pending == (armed && pressedF10));
    // The keys after the ENTER wait for the next entry.
    std::size_t left = 0;
    for (Machine& pc = m.pc; pc.keyboard().hasKey(); ++left) {
        pc.pollKey();
    }
    check(left == keysAfterEnter);
    const Cell cursor = m.pc.screen().cursor();
    check(cursor.row >= 1 && cursor.row <= kScrollRows && cursor.column == 1);
    for (const std::uint8_t pixel : m.pc.screen().framebuffer().pixels) {
        check(pixel <= 3);
    }
    return 0;
}
