// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the key names of scripts against the codes they must give, and checks that keyOfName finds
// each of them in upper, lower and mixed case and refuses near misses. The table joins a fixed
// list with runs of names whose codes follow a rule; its expected size guards against a run that
// comes out short.
struct NamedKey {
    std::string name;
    Key key;
};

// Every name a script may use, with the PC code it must press. The codes are
// the PC's own numbers, not the names of pc_keys.h, so that a wrong name there
// is caught too.
std::vector<NamedKey> everyKeyName()
{
    // CODE: gives a character key and SCAN: a scan key, both from a decimal number of 0 to 255.
    // Leading zeros are allowed, so CODE:007 is 7, and a key may have two names: SCAN:68 is F10.
    std::vector<NamedKey> keys = {
        {"ENTER", characterKey(13)},    {"ESC", characterKey(27)},
        {"BACKSPACE", characterKey(8)}, {"TAB", characterKey(9)},
        {"SPACE", characterKey(32)},    {"CTRL+]", characterKey(29)},
        {"CTRL+\\", characterKey(28)},  {"UP", scanKey(72)},
        {"DOWN", scanKey(80)},          {"LEFT", scanKey(75)},
        {"RIGHT", scanKey(77)},         {"HOME", scanKey(71)},
        {"END", scanKey(79)},           {"PGUP", scanKey(73)},
        {"PGDN", scanKey(81)},          {"INS", scanKey(82)},
        {"DEL", scanKey(83)},           {"F11", scanKey(133)},
        {"F12", scanKey(134)},          {"SHIFT+F11", scanKey(135)},
        {"SHIFT+F12", scanKey(136)},    {"CTRL+F11", scanKey(137)},
        {"CTRL+F12", scanKey(138)},     {"ALT+F11", scanKey(139)},
        {"ALT+F12", scanKey(140)},      {"CODE:0", characterKey(0)},
        {"CODE:65", characterKey(65)},  {"CODE:255", characterKey(255)},
        {"SCAN:0", scanKey(0)},         {"SCAN:68", scanKey(68)},
        {"SCAN:255", scanKey(255)},     {"CODE:007", characterKey(7)},
    };
    // The codes run on without a gap for F1 to F10: 59 to 68 plain, 84 to 93 with SHIFT, 94 to 103
    // with CTRL, 104 to 113 with ALT. F11 and F12 do not continue these runs, so they stand in the
    // list above.
    for (int n = 1; n <= 10; ++n) {
        const std::string f = "F" + std::to_string(n);
        keys.push_back({f, scanKey(static_cast<unsigned char>(58 + n))});
        keys.push_back({"SHIFT+" + f, scanKey(static_cast<unsigned char>(83 + n))});
        keys.push_back({"CTRL+" + f, scanKey(static_cast<unsigned char>(93 + n))});
        keys.push_back({"ALT+" + f, scanKey(static_cast<unsigned char>(103 + n))});
    }
    // ALT codes follow the rows of the keyboard, not the alphabet: Q to P are 16 to 25, A to L 30
    // to 38, Z to M 44 to 50.
    const std::string qwerty = "QWERTYUIOP";
    const std::string asdf = "ASDFGHJKL";
    const std::string zxcv = "ZXCVBNM";
    for (std::size_t i = 0; i < qwerty.size(); ++i) {
        keys.push_back({"ALT+" + qwerty.substr(i, 1), scanKey(static_cast<unsigned char>(16 + i))});
    }
    for (std::size_t i = 0; i < asdf.size(); ++i) {
        keys.push_back({"ALT+" + asdf.substr(i, 1), scanKey(static_cast<unsigned char>(30 + i))});
    }
    for (std::size_t i = 0; i < zxcv.size(); ++i) {
        keys.push_back({"ALT+" + zxcv.substr(i, 1), scanKey(static_cast<unsigned char>(44 + i))});
    }
    // CTRL with a letter gives the characters 1 to 26, so some share a code with a named key:
    // CTRL+M is 13, as ENTER is.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        keys.push_back(
            {std::string("CTRL+") + letter, characterKey(static_cast<unsigned char>(letter - 'A' + 1))});
    }
    return keys;
}

std::string lowered(std::string text)
{
    // Digits and signs stay as they are, so "CTRL+]" becomes "ctrl+]".
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

TEST(ScriptKeyNames, NameEveryKeyWithItsPcCode)
{
    const std::vector<NamedKey> keys = everyKeyName();
    // The fixed list, ten function keys in four forms, the ALT letters and the CTRL letters.
    EXPECT_EQ(keys.size(), 32u + 40u + 26u + 26u);
    for (const NamedKey& k : keys) {
        EXPECT_EQ(keyOfName(k.name), k.key) << k.name;
        EXPECT_EQ(keyOfName(lowered(k.name)), k.key) << lowered(k.name);
    }
    EXPECT_EQ(keyOfName("Shift+f10"), scanKey(93));
    EXPECT_EQ(keyOfName("Alt+x"), scanKey(45));
}

TEST(ScriptKeyNames, EveryShiftedF10ReachesTheTrap)
{
    for (const char* name : {"F10", "SHIFT+F10", "CTRL+F10", "ALT+F10"}) {
        // The optional is read unchecked, which relies on the table above holding all four names.
        EXPECT_TRUE(isF10(*keyOfName(name))) << name;
    }
}

TEST(ScriptKeyNames, RefuseWhatNamesNoKey)
{
    // Among them are SHIFT with a key that has no shifted name, numbers past 255 or with a sign,
    // and blanks inside or after a name, which are not trimmed.
    for (const char* name :
         {"",        "F0",     "F13",      "SHIFT+A", "SHIFT+ENTER", "CTRL+1",  "ALT+1",     "CTRL+F13",
          "ALT+",    "CODE:",  "CODE:256", "CODE:-1", "CODE:+1",     "CODE:1a", "CODE:1000", "SCAN:256",
          "SCAN: 5", "RETURN", "ENTER ",   "A",       "CTRL+AA",     "F1+",     "CTRL-A"}) {
        EXPECT_FALSE(keyOfName(name).has_value()) << '"' << name << '"';
    }
}
