#include "host/script/script_keys.h"

#include <map>
#include <string>

#include "platform/format.h"

namespace {

constexpr int kF1Scan = 59;
constexpr int kShiftF1Scan = 84;
constexpr int kCtrlF1Scan = 94;
constexpr int kAltF1Scan = 104;
constexpr int kF11Scan = 133;
constexpr int kShiftF11Scan = 135;
constexpr int kCtrlF11Scan = 137;
constexpr int kAltF11Scan = 139;

void addFunctionKeys(std::map<std::string, Key>& keys, const std::string& prefix, int f1Scan, int f11Scan)
{
    for (int n = 1; n <= 10; ++n) {
        keys[prefix + "F" + std::to_string(n)] = scanKey(static_cast<unsigned char>(f1Scan + n - 1));
    }
    keys[prefix + "F11"] = scanKey(static_cast<unsigned char>(f11Scan));
    keys[prefix + "F12"] = scanKey(static_cast<unsigned char>(f11Scan + 1));
}

std::map<std::string, Key> namedKeys()
{
    std::map<std::string, Key> keys = {
        {"ENTER", characterKey(13)},   {"ESC", characterKey(27)},   {"BACKSPACE", characterKey(8)},
        {"TAB", characterKey(9)},      {"SPACE", characterKey(32)}, {"CTRL+]", characterKey(29)},
        {"CTRL+\\", characterKey(28)}, {"UP", scanKey(72)},         {"DOWN", scanKey(80)},
        {"LEFT", scanKey(75)},         {"RIGHT", scanKey(77)},      {"HOME", scanKey(71)},
        {"END", scanKey(79)},          {"PGUP", scanKey(73)},       {"PGDN", scanKey(81)},
        {"INS", scanKey(82)},          {"DEL", scanKey(83)},
    };
    addFunctionKeys(keys, "", kF1Scan, kF11Scan);
    addFunctionKeys(keys, "SHIFT+", kShiftF1Scan, kShiftF11Scan);
    addFunctionKeys(keys, "CTRL+", kCtrlF1Scan, kCtrlF11Scan);
    addFunctionKeys(keys, "ALT+", kAltF1Scan, kAltF11Scan);
    for (int i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        keys["CTRL+" + letter] = characterKey(static_cast<unsigned char>(i + 1));
        keys["ALT+" + letter] = scanKey(letterScanCode(letter[0]));
    }
    return keys;
}

std::optional<unsigned char> byteNumber(std::string_view digits)
{
    const std::optional<int> value = decimalNumber(digits, 3);
    if (!value || *value > 255) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(*value);
}

}  // namespace

std::optional<Key> keyOfName(std::string_view name)
{
    static const std::map<std::string, Key> keys = namedKeys();
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (upper.starts_with("CODE:")) {
        const auto code = byteNumber(std::string_view(upper).substr(5));
        return code ? std::optional<Key>(characterKey(*code)) : std::nullopt;
    }
    if (upper.starts_with("SCAN:")) {
        const auto scan = byteNumber(std::string_view(upper).substr(5));
        return scan ? std::optional<Key>(scanKey(*scan)) : std::nullopt;
    }
    const auto found = keys.find(upper);
    return found != keys.end() ? std::optional<Key>(found->second) : std::nullopt;
}
