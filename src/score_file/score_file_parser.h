// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "score_file/score_file_format.h"

// What one score file tells. Names are code page 437, as in the file.
struct ScoreRecord {
    std::string section;
    std::string login;
    std::string date;  // MM-DD-YYYY
    std::string time;  // HH:MM:SS
    int score = 0;
    // The accuracy of slots 1 to 10; empty when the file has no report lines
    // (the lesson ended before the menu of texts was shown).
    std::optional<std::array<int, kSlotCount>> accuracies;
};

struct ParsedScoreFile {
    std::optional<ScoreRecord> record;
    std::string problem;  // why the bytes are no score file, when record is empty
    // The file of a lesson that ended on its title screen: whole, but no
    // student's.
    bool noStudent = false;
};

[[nodiscard]] ParsedScoreFile parseScoreFile(std::string_view bytes);
