// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_name.h"

#include <cassert>
#include <cstdint>

#include "score_file/code_page.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_parser.h"

namespace {

constexpr std::size_t kLoginLetters = 6;
constexpr std::string_view kRefusedByFat = "/\\:*?\"<>|";
// Hashed names tried after the numbered ones.
constexpr int kHashedFileNames = 10;
// One first character, these seven and the four of the extension make 12, which is
// kLongestScoreFileName.
constexpr std::size_t kHashLetters = 7;
constexpr std::string_view kHashSymbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Bytes that do not parse belong to nobody and give false. A file without a student gives "",
// which matches only an empty `namesAndSections`.
bool holdsScoreOf(const std::optional<std::string>& bytes, std::string_view namesAndSections)
{
    if (!bytes) {
        return false;
    }
    const std::optional<std::string> held = namesAndSectionsOf(*bytes);
    return held && *held == namesAndSections;
}

// FNV-1a over the student and the series' index, then mixed (the last steps
// of splitmix64) so that every letter of the name depends on every byte.
std::uint64_t studentHash(std::string_view namesAndSections, int index)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    for (const char character : namesAndSections) {
        add(static_cast<unsigned char>(character));
    }
    add(0);
    // The index goes in as a single byte; chooseScoreFileName passes 0 to 9, so each name of the
    // series gets a hash of its own input.
    add(static_cast<unsigned char>(index));
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
    return hash ^ (hash >> 31);
}

std::string hashedFileName(std::string_view name, std::string_view namesAndSections, int index)
{
    std::string hashed(1, name.empty() || name[0] == '.' ? '_' : name[0]);
    std::uint64_t hash = studentHash(namesAndSections, index);
    // Writes the hash in base 36, lowest digit first: 71 would give 'Z' (71 % 36 = 35), then '1'
    // (71 / 36 = 1), then five '0'.
    for (std::size_t letter = 0; letter < kHashLetters; ++letter) {
        hashed += kHashSymbols[hash % kHashSymbols.size()];
        hash /= kHashSymbols.size();
    }
    hashed += kScoreFileExtension;
    return hashed;
}

}  // namespace

// Section "1A" and login "BARDOXEN" give "ABARDOX.QV7". Short or empty parts just make the name
// shorter; with both empty it is ".QV7".
std::string scoreFileName(std::string_view classSection, std::string_view loginName)
{
    std::string name;
    if (!classSection.empty()) {
        name += classSection.back();
    }
    name += loginName.substr(0, kLoginLetters);
    name += kScoreFileExtension;
    return name;
}

// Different names can end up the same on disk: "a:b" and "A?B" both become "A_B". That is why
// chooseScoreFileName looks up the disk name. A code from 128 up takes several bytes here, so the
// result can be longer than the name.
std::string diskFileName(std::string_view name)
{
    std::string disk;
    for (const char character : name) {
        const auto code = static_cast<unsigned char>(character);
        if (code >= 'a' && code <= 'z') {
            disk += static_cast<char>(code - 'a' + 'A');
        } else if (code < 32 || kRefusedByFat.find(character) != std::string_view::npos) {
            disk += '_';
        } else if (code >= 128) {
            disk += utf8FromCodes(std::string_view(&character, 1));
        } else {
            disk += character;
        }
    }
    return disk;
}

std::string numberedFileName(std::string_view name, int number)
{
    // The number is written as one character, '0' + number, which is a digit only up to 9.
    assert(number >= 0 && number < kScoreFileNumbers);
    if (number == 0) {
        return std::string(name);
    }
    const std::size_t dot =
        name.ends_with(kScoreFileExtension) ? name.size() - kScoreFileExtension.size() : name.size();
    std::string numbered(name.substr(0, dot));
    numbered += static_cast<char>('0' + number);
    numbered += name.substr(dot);
    return numbered;
}

std::optional<ScoreFileChoice> chooseScoreFileName(std::string_view wantedName,
                                                   std::string_view namesAndSections, const FileLook& look)
{
    std::optional<ScoreFileChoice> firstFree;
    // The search goes on past a free numbered name, because the student's own file may stand at a
    // later one: if ABARDOX.QV7 is gone but ABARDOX1.QV7 holds this student, number 1 is chosen
    // and not the free number 0.
    for (int index = 0; index < kScoreFileNumbers + kHashedFileNames; ++index) {
        std::string name = index < kScoreFileNumbers
                               ? numberedFileName(wantedName, index)
                               : hashedFileName(wantedName, namesAndSections, index - kScoreFileNumbers);
        std::string diskName = diskFileName(name);
        const std::optional<std::string> held = look(diskName);
        if (holdsScoreOf(held, namesAndSections)) {
            return ScoreFileChoice{std::move(name), std::move(diskName), true};
        }
        // A name whose file cannot be read comes back as empty bytes, not as nothing, and so
        // counts as taken.
        if (held) {
            continue;
        }
        if (!firstFree) {
            firstFree = ScoreFileChoice{std::move(name), std::move(diskName), false};
        }
        // Reached only for a free name. A hashed file goes to the first free name of its series,
        // so none of this student's is expected further on.
        if (index >= kScoreFileNumbers) {
            break;
        }
    }
    return firstFree;
}

std::optional<std::string> namesAndSectionsOf(std::string_view scoreFile)
{
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    // Tested before the record, so that a whole file without a student gives "" and not the empty
    // result of a damaged one.
    if (parsed.noStudent) {
        return std::string();
    }
    if (!parsed.record) {
        return std::nullopt;
    }
    // Login first, then section, with nothing between: callers must join `namesAndSections` the
    // same way, or no file is recognised as the student's.
    return parsed.record->login + parsed.record->section;
}

std::string datedFileName(std::string_view name, std::string_view moment, int copy)
{
    const bool scoreFile = name.ends_with(kScoreFileExtension);
    std::string dated(scoreFile ? name.substr(0, name.size() - kScoreFileExtension.size()) : name);
    // A name that is only the extension gets no blank before the moment.
    if (!dated.empty()) {
        dated += ' ';
    }
    dated += moment;
    if (copy > 1) {
        dated += " (" + std::to_string(copy) + ')';
    }
    if (scoreFile) {
        dated += kScoreFileExtension;
    }
    return dated;
}

std::string earlierFileName(std::string_view name, std::string_view date, std::string_view time, int copy)
{
    // Takes fixed places of MM-DD-YYYY: "12-24-2026" gives "2026", "12" and "24". A date shorter
    // than six characters makes substr throw, so callers pass a checked one.
    std::string moment(date.substr(6, 4));
    moment += '-';
    moment += date.substr(0, 2);
    moment += '-';
    moment += date.substr(3, 2);
    moment += ' ';
    for (const char c : time) {
        // A colon is among the characters a FAT file system refuses.
        moment += c == ':' ? '-' : c;
    }
    return datedFileName(name, moment, copy);
}

std::optional<std::string> withFileName(std::string_view scoreFile, std::string_view name)
{
    // The name's item: the name and at least one blank of its zone fill.
    const std::string_view item = scoreFile.substr(0, kDateAt);
    // The size is tested before back(), which must not be called on an empty item. A blank in the
    // last column shows that the old name ends inside its zone.
    if (name.empty() || name.size() > kLongestScoreFileName || item.size() < kDateAt || item.back() != ' ' ||
        item.find_first_not_of(' ') == std::string_view::npos) {
        return std::nullopt;
    }
    std::string renamed(name);
    // Filled to 14 columns whatever the length, 11 characters with 3 blanks for instance, so the
    // date still begins at kDateAt.
    renamed.append(kDateAt - name.size(), ' ');
    renamed += scoreFile.substr(kDateAt);
    return renamed;
}
