// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The file in the class's folder that keeps the teacher's key over restarts.
inline constexpr char kTeacherKeyFile[] = ".teacher-key";

struct TeacherKey {
    std::string key;    // 32 hexadecimal digits: 128 random bits
    std::string error;  // why there is none, when key is empty
};

// The key kept in FOLDER/.teacher-key, made (mode 0600) when there is none.
TeacherKey teacherKeyOf(const std::string& folder);
// The key kept in FOLDER/.teacher-key; none is made.
TeacherKey keptTeacherKey(const std::string& folder);

// Compares in a time that does not depend on where the two differ.
bool isTeacherKey(std::string_view offered, std::string_view key);
