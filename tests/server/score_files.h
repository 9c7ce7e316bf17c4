// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A score file as the lesson writes it, for a student of `login` in `section`.
inline std::string scoreFileOf(const std::string& login, const std::string& section = "OPA",
                               const std::string& time = "10:05:27", int accuracy = 100,
                               const std::string& date = "03-14-2000")
{
    const auto zoned = [](std::string item) {
        item += ' ';
        item.resize((item.size() + 13) / 14 * 14, ' ');
        return item;
    };
    const std::string name =
        section.substr(section.empty() ? 0 : section.size() - 1) + login.substr(0, 6) + ".QV7";
    std::string file = zoned(name) + zoned(date) + zoned(time) + zoned(login + section) +
                       "OVERALL SCORES FOR " + login + ":  " + std::to_string(accuracy) + "\r\n";
    file += "SCORE=         0 \r\n";
    for (int slot = 1; slot <= 10; ++slot) {
        file += " " + std::to_string(slot) +
                ". PERCENT ACCURACY:  " + std::to_string(slot == 1 ? accuracy : 0) + "\r\n";
    }
    return file;
}

// The file of a lesson that ended on its title screen: no student in it.
inline std::string titleScreenFileOf()
{
    std::string file =
        ".QV7" + std::string(10, ' ') + "03-14-2000    10:05:27" + std::string(6 + 14, ' ') + "\r\n";
    file += "SCORE=         0 \r\n";
    for (int line = 3; line <= 12; ++line) {
        file += "\r\n";
    }
    return file;
}
