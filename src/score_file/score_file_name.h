// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The name of a student's score file: the last character of the class
// section, the first six characters of the login, ".QV7". Code page 437, as
// line 1 carries it.
std::string scoreFileName(std::string_view classSection, std::string_view loginName);

// The name a file gets on disk: letters a-z made capitals, every character that
// would change the path or that a FAT file system refuses (control characters,
// / \ : * ? " < > |) made "_", codes 128-255 written in UTF-8. A name never
// leaves its folder.
std::string diskFileName(std::string_view name);

// A score file's name numbered before its extension: number 0 is the name
// itself, 1 to 9 give ABARDOX1.QV7 to ABARDOX9.QV7.
inline constexpr int kScoreFileNumbers = 10;
std::string numberedFileName(std::string_view name, int number);

// What a folder holds under a name: nothing (no such file), or its bytes, empty
// when they cannot be read.
using FileLook = std::function<std::optional<std::string>(const std::string& diskName)>;

struct ScoreFileChoice {
    std::string name;              // as line 1 carries it
    std::string diskName;          // diskFileName(name)
    bool replacesEarlier = false;  // it holds this student's earlier file
};

// Where a student's score file goes, so that no other file is replaced and
// every student has a name of its own. The names tried are the ten numbered
// names of `wantedName` (as line 1 carries it), then hashed names: its first
// character ("_" for a dot) and seven letters and digits that
// `namesAndSections` decides, a series of them ("A7K2M9QX.QV7", ...), as
// another student's are the same only by chance. The choice is the name that
// holds this student's earlier score file (its line 1 carries the same
// `namesAndSections`), else the first that holds nothing. Every numbered name
// is looked at, and the hashed ones up to the first free one, as a student's
// hashed file is at the first that was free. Empty only when all of them hold
// other files (another student's, a damaged one, one that is no score file):
// ten students whose hashed names are the same by chance.
[[nodiscard]] std::optional<ScoreFileChoice> chooseScoreFileName(std::string_view wantedName,
                                                                 std::string_view namesAndSections,
                                                                 const FileLook& look);

// The names and sections that line 1 of a whole score file carries; "" for the
// file of a lesson that ended on its title screen, empty for anything else.
[[nodiscard]] std::optional<std::string> namesAndSectionsOf(std::string_view scoreFile);

// A file's name with a moment ("2026-12-24 10-05-27") before its extension:
// "ABARDOX 2026-12-24 10-05-27.QV7"; from the second copy on " (2)" and so on
// after the moment. The name of a file kept beside others of its name (a
// replaced file in earlier/, a score the disk refused).
[[nodiscard]] std::string datedFileName(std::string_view name, std::string_view moment, int copy);

// The name a replaced score file keeps in the folder of earlier files: "ABARDOX
// 2026-12-24 10-05-27.QV7" for ABARDOX.QV7 of a lesson of that date
// (MM-DD-YYYY) and time (HH:MM:SS); from the second copy on " (2)" and so on
// before the extension.
[[nodiscard]] std::string earlierFileName(std::string_view name, std::string_view date, std::string_view time,
                                          int copy);

// The score file with the name on line 1 replaced by `name` (at most
// kLongestScoreFileName characters) and everything after it where it was.
// Empty when the bytes do not begin with a file's name in its zone.
[[nodiscard]] std::optional<std::string> withFileName(std::string_view scoreFile, std::string_view name);
