#pragma once

#include <optional>

#include "platform/keyboard.h"

// One entry of a PC keyboard's table: a character, a scan code after
// character 0, or nothing. The hosts' key mappings are written in these.
struct PcCode {
    enum class Kind { None, Character, Scan };
    Kind kind = Kind::None;
    unsigned char value = 0;

    std::optional<Key> key() const
    {
        switch (kind) {
            case Kind::Character:
                return characterKey(value);
            case Kind::Scan:
                return scanKey(value);
            case Kind::None:
                break;
        }
        return std::nullopt;
    }
};

namespace pc_code {

constexpr PcCode ch(unsigned char value)
{
    return {PcCode::Kind::Character, value};
}

constexpr PcCode sc(unsigned char value)
{
    return {PcCode::Kind::Scan, value};
}

constexpr PcCode kNone{};

}  // namespace pc_code
