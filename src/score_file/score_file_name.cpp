// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_name.h"

#include <cassert>

#include "score_file/code_page.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_parser.h"

namespace {

constexpr std::size_t kLoginLetters = 6;
constexpr std::string_view kRefusedByFat = "/\\:*?\"<>|";

bool holdsScoreOf(const std::optional<std::string>& bytes, std::string_view namesAndSections)
{
    if (!bytes) {
        return false;
    }
    const std::optional<std::string> held = namesAndSectionsOf(*bytes);
    return held && *held == namesAndSections;
}

}  // namespace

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

std::optional<ScoreFileChoice> chooseScoreFileName(std::string_view wantedDiskName,
                                                   std::string_view namesAndSections, const FileLook& look)
{
    std::optional<ScoreFileChoice> firstFree;
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        std::string name = numberedFileName(wantedDiskName, number);
        const std::optional<std::string> held = look(name);
        if (holdsScoreOf(held, namesAndSections)) {
            return ScoreFileChoice{number, std::move(name), true};
        }
        if (!held && !firstFree) {
            firstFree = ScoreFileChoice{number, std::move(name), false};
        }
    }
    return firstFree;
}

std::optional<std::string> namesAndSectionsOf(std::string_view scoreFile)
{
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    if (parsed.noStudent) {
        return std::string();
    }
    if (!parsed.record) {
        return std::nullopt;
    }
    return parsed.record->login + parsed.record->section;
}

std::string datedFileName(std::string_view name, std::string_view moment, int copy)
{
    const bool scoreFile = name.ends_with(kScoreFileExtension);
    std::string dated(scoreFile ? name.substr(0, name.size() - kScoreFileExtension.size()) : name);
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
    std::string moment(date.substr(6, 4));
    moment += '-';
    moment += date.substr(0, 2);
    moment += '-';
    moment += date.substr(3, 2);
    moment += ' ';
    for (const char c : time) {
        moment += c == ':' ? '-' : c;
    }
    return datedFileName(name, moment, copy);
}

std::optional<std::string> withFileName(std::string_view scoreFile, std::string_view name)
{
    // The name's item: the name and at least one blank of its zone fill.
    const std::string_view item = scoreFile.substr(0, kDateAt);
    if (name.empty() || name.size() > kLongestScoreFileName || item.size() < kDateAt || item.back() != ' ' ||
        item.find_first_not_of(' ') == std::string_view::npos) {
        return std::nullopt;
    }
    std::string renamed(name);
    renamed.append(kDateAt - name.size(), ' ');
    renamed += scoreFile.substr(kDateAt);
    return renamed;
}
