// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The score file as the lesson writes it and the report and the class server
// read it: twelve lines of code page 437 text, each ended by CR LF, whose items
// stand in zones of 14 columns.
//
// Line 1: the file's name, the date, the time, the names and sections and the
// overall scores, each item but the last followed by its zone fill.
// Line 2: "SCORE=", its zone fill, a number.
// Lines 3 to 12: the report line of each slot, " N. PERCENT ACCURACY: A".

inline constexpr std::size_t kScoreFileLines = 12;
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::size_t kZoneWidth = 14;
// Where the items of line 1 begin, counted from 0, and the lengths of the
// date (MM-DD-YYYY) and the time (HH:MM:SS).
inline constexpr std::size_t kDateAt = 14;
inline constexpr std::size_t kTimeAt = 28;
inline constexpr std::size_t kNamesAt = 42;
inline constexpr std::size_t kDateLength = 10;
inline constexpr std::size_t kTimeLength = 8;

inline constexpr std::string_view kOverallScoresLabel = "OVERALL SCORES FOR ";
inline constexpr std::string_view kScoreLabel = "SCORE=";
inline constexpr std::string_view kAccuracyLabel = ". PERCENT ACCURACY: ";
inline constexpr std::string_view kScoreFileExtension = ".QV7";
// The section's letter, six letters of the login, a digit when numbered, the
// extension: the date on line 1 always begins at column 15.
inline constexpr std::size_t kLongestScoreFileName = 12;

// The largest score file a sender may give (an upload to the class server):
// the lesson's twelve lines are a few hundred bytes, even with a login typed
// on past its eight letters.
inline constexpr std::size_t kLargestScoreFileBytes = 4 * 1024;
// What a reader of a folder (the report, the look at what a name holds) reads
// of one file. A file there may come from anywhere (a copy, an edit by hand,
// another program), so a reader takes more than a sender may give, and a file
// a little too large is still read whole and shown with its reason; nothing
// past this is read, so a huge file costs nothing.
inline constexpr std::size_t kLargestReadScoreFileBytes = 64 * 1024;

// The slots of the menu, each with a report line; slots 1 to 7 carry the
// built-in texts, slots 8 to 10 the class's own.
inline constexpr int kSlotCount = 10;
inline constexpr int kCatalogueSize = 7;
inline constexpr std::array<const char*, kCatalogueSize> kCatalogueTitles = {
    "Do Me First", "American TV", "Mr. Vorl", "Weather Maps", "Arkansas", "Lightning", "At Sea",
};

inline constexpr int kHighestAccuracy = 100;
// The score adds the accuracies of slots 1 to 5.
inline constexpr int kHighestScore = 500;

// The blanks that take a line of `lineLength` characters to the start of its
// next zone: 1 to 14, a whole zone when it stands at a zone's start.
std::size_t zoneFill(std::size_t lineLength);

// A whole number written as 1 to `maxDigits` (at most 9) decimal digits and
// nothing else.
[[nodiscard]] std::optional<int> decimalNumber(std::string_view digits, std::size_t maxDigits);
