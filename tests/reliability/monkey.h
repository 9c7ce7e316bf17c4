// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A seeded random student (and teacher) at the keyboard of a test machine: it
// recognises the screen at hand from its pixels, presses mostly keys that mean
// something there and partly anything at all, and checks the records after
// every key and the score file after every end of lesson; now and then it
// presses F10 or closes the window at any step boundary. Program time only.

enum class ScreenKind {
    Unknown,
    Title,
    Login,
    Section,
    Directions,
    Menu,
    Exercise,
    Attempt,
    Results,
    StopScreen,
    TeachersMenu,
};
inline constexpr int kScreenKinds = 11;

const char* screenName(ScreenKind kind);

struct MonkeyReport {
    std::int64_t keys = 0;
    std::array<std::int64_t, kScreenKinds> keysOn{};
    std::array<std::int64_t, kScreenKinds> visits{};
    int programRuns = 0;
    int lessonsEnded = 0;
    // Lessons in which all seven texts were finished.
    int lessonsCompleted = 0;
    int scoreFilesChecked = 0;
    // Stop screens whose score could be read back (a login with control
    // codes may have rewritten the screen).
    int stopScoresRead = 0;
    // F10 pressed at any step boundary, not only into an empty key queue, and
    // closes of the window.
    int surpriseF10s = 0;
    int closes = 0;
    std::int64_t failures = 0;
    // The first few failures, each with the seed, the key count and the keys
    // that led to it.
    std::vector<std::string> firstFailures;
};

MonkeyReport runMonkey(std::uint64_t seed, std::int64_t keys);
