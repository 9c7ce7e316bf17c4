// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_keys.h"

#include <map>
#include <string>

#include "platform/pc_keys.h"
#include "score_file/score_file_format.h"

namespace {

// Turns the key names of a script into keys. A table holds the fixed names, with the function keys
// added once for each prefix and the letters for CTRL and ALT. A lookup first puts the name in
// capitals, then tries the CODE: and SCAN: forms, which carry a number, and last searches the
// table.
void addFunctionKeys(std::map<std::string, Key>& keys, const std::string& prefix, KeyForm form)
{
    for (int n = 1; n <= 12; ++n) {
        keys[prefix + "F" + std::to_string(n)] = scanKey(functionKeyScan(n, form));
    }
}

std::map<std::string, Key> namedKeys()
{
    // The names must be in capitals here, since keyOfName searches with a name in capitals.
    std::map<std::string, Key> keys = {
        {"ENTER", characterKey(kEnter)},
        {"ESC", characterKey(kEscape)},
        {"BACKSPACE", characterKey(kBackspace)},
        {"TAB", characterKey(kTab)},
        {"SPACE", characterKey(kSpace)},
        {"CTRL+]", characterKey(kCtrlRightBracket)},
        {"CTRL+\\", characterKey(kCtrlBackslash)},
        {"UP", scanKey(kScanUp)},
        {"DOWN", scanKey(kScanDown)},
        {"LEFT", scanKey(kScanLeft)},
        {"RIGHT", scanKey(kScanRight)},
        {"HOME", scanKey(kScanHome)},
        {"END", scanKey(kScanEnd)},
        {"PGUP", scanKey(kScanPageUp)},
        {"PGDN", scanKey(kScanPageDown)},
        {"INS", scanKey(kScanInsert)},
        {"DEL", scanKey(kScanDelete)},
    };
    addFunctionKeys(keys, "", KeyForm::plain);
    addFunctionKeys(keys, "SHIFT+", KeyForm::shift);
    addFunctionKeys(keys, "CTRL+", KeyForm::ctrl);
    addFunctionKeys(keys, "ALT+", KeyForm::alt);
    for (int i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        // CTRL with a letter is a character, counted up from kCtrlA: for C, i is 2 and the code
        // kCtrlA + 2. ALT with a letter has no character and goes by its scan code.
        keys["CTRL+" + letter] = characterKey(static_cast<unsigned char>(kCtrlA + i));
        keys["ALT+" + letter] = scanKey(letterScanCode(letter[0]));
    }
    return keys;
}

std::optional<unsigned char> byteNumber(std::string_view digits)
{
    const std::optional<int> value = decimalNumber(digits, 3);
    // Three digits reach up to 999, so the range of a byte needs its own test.
    if (!value || *value > 255) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(*value);
}

}  // namespace

std::optional<Key> keyOfName(std::string_view name)
{
    // Built at the first call and kept for the later ones.
    static const std::map<std::string, Key> keys = namedKeys();
    std::string upper(name);
    // Only a to z are changed, so the result does not depend on the locale.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // A name that starts this way is settled here: with a bad number it is unknown, and the table
    // is not searched. The prefix is 5 characters long, so "code:65" leaves "65".
    if (upper.starts_with("CODE:")) {
        const auto code = byteNumber(std::string_view(upper).substr(5));
        return code ? std::optional<Key>(characterKey(*code)) : std::nullopt;
    }
    if (upper.starts_with("SCAN:")) {
        // The same number makes another key than under CODE:, as it goes into the scan code and
        // not the character.
        const auto scan = byteNumber(std::string_view(upper).substr(5));
        return scan ? std::optional<Key>(scanKey(*scan)) : std::nullopt;
    }
    const auto found = keys.find(upper);
    return found != keys.end() ? std::optional<Key>(found->second) : std::nullopt;
}
