#include "platform/keyboard.h"

Key characterKey(unsigned char code)
{
    return Key(1, static_cast<char>(code));
}

Key scanKey(unsigned char scanCode)
{
    Key key(2, '\0');
    key[1] = static_cast<char>(scanCode);
    return key;
}

bool isF10(const Key& key)
{
    if (key.size() != 2 || key[0] != '\0') {
        return false;
    }
    const auto scan = static_cast<unsigned char>(key[1]);
    return scan == 68 || scan == 93 || scan == 103 || scan == 113;
}

void Keyboard::press(const Key& key)
{
    if (isF10(key) && (trap_.armed || trap_.running)) {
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
    trap_ = FunctionKeyTrap{};
}
