// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"

// The screen in words, for a student who hears it: its rows as text and, in
// the exercise, what stands under the box.

struct SpokenScreen {
    std::vector<std::string> rows;  // the 25 rows in UTF-8, without trailing blanks
    std::optional<std::string>
        place;  // in the exercise, what is under the box: "capital T, in The, line 1, column 5"
};

SpokenScreen spokenScreen(const Screen& screen);

// A character as a screen reader should say it: "capital T", "t", "comma",
// "blank".
std::string characterName(unsigned char code);

// The rows of `now` that are not what `before` showed there, in reading order,
// blank rows left out, one a line.
std::string changedRows(const std::vector<std::string>& before, const std::vector<std::string>& now);

// After a correction: "right" when the mistakes to correct went down, "wrong"
// when a try ended without it, empty otherwise.
std::string correctionOutcome(const std::vector<std::string>& before, const std::vector<std::string>& now);

// What to say when the program comes to rest on `now` after `before`: how a
// correction went, the rows that changed, and where the box stands when it
// moved or anything changed; one sentence a line.
std::string speechOf(const SpokenScreen& before, const SpokenScreen& now);

// For the page: {"rows": [the 25 rows], "place": now's place or null, "say":
// speechOf(before, now)}.
std::string speechJson(const SpokenScreen& before, const SpokenScreen& now);
