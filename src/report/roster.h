// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A roster larger than this is refused unread.
inline constexpr std::size_t kLargestRosterBytes = 64 * 1024;
// The roster a folder of score files keeps beside them.
inline constexpr char kRosterFileName[] = "roster.txt";

// One student of the class: the login as the lesson keeps it (cut to 8
// characters, capitals and small letters as typed) and the section, both in
// code page 437 as a score file holds them.
struct RosterStudent {
    std::string section;
    std::string login;
    int line = 0;  // in the roster
};

// A login longer than the lesson keeps, and what the lesson keeps of it.
struct CutLogin {
    int line = 0;
    int column = 0;
    std::string typed;  // UTF-8
    std::string kept;   // UTF-8
};

// A roster that was read, and the name the report gives it.
struct NamedRoster {
    std::string name;
    std::vector<RosterStudent> students;
};

struct RosterFile {
    std::vector<RosterStudent> students;  // in file order; empty when the file has errors
    std::vector<std::string> errors;      // "FILE:LINE:COLUMN: what is wrong", in file order
    std::vector<CutLogin> cut = {};       // in file order
};

// A roster from the bytes of a UTF-8 file: one student a line, the login, a
// blank and the section ("KIM OPA"); or a CSV file whose first line names the
// columns, among them "login" (or "username") and "section", separated by
// commas, semicolons or tabs. Lines that begin with # are notes. `fileName`
// only names the file in the errors.
RosterFile parseRoster(std::string_view fileName, std::string_view bytes);

// Reads a roster file (a regular file only, never waited on) and parses it; a
// file that cannot be read is one error, "FILE: cannot be read: reason".
RosterFile readRosterFile(const std::string& path, const std::string& shownName);

// What a class report takes of a roster file read as `shownName`: its
// students, or nothing when the file has errors.
std::optional<NamedRoster> takenRoster(const std::string& shownName, RosterFile file);

// `quorvane check-roster FILE`: the students by section as the report matches
// them, and the logins the lesson cuts; or the errors. 0 when the file is
// good, 2 when not.
int checkRoster(const std::string& path, std::ostream& out, std::ostream& err);
