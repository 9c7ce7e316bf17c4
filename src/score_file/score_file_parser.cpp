// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_parser.h"

#include <vector>

#include "score_file/plain_text.h"
#include "score_file/score_file_format.h"

namespace {

constexpr std::size_t kLongestNumber = 9;

ParsedScoreFile problem(std::string text)
{
    return {std::nullopt, std::move(text)};
}

ParsedScoreFile notAScoreFile(const std::string& why)
{
    return problem("not a score file: " + why);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allBlanks(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Digits without a leading zero (0 itself is "0").
std::optional<int> digitsValue(std::string_view digits)
{
    // Empty digits get past this test and are refused by decimalNumber.
    if (digits.size() > 1 && digits[0] == '0') {
        return std::nullopt;
    }
    return decimalNumber(digits, kLongestNumber);
}

// A number as the lesson writes it: a blank or "-", then the digits.
std::optional<int> numberTextValue(std::string_view text)
{
    // " 85" gives 85 and "-5" gives -5, while "85" without its leading blank is refused.
    if (text.empty() || (text[0] != ' ' && text[0] != '-')) {
        return std::nullopt;
    }
    const std::optional<int> magnitude = digitsValue(text.substr(1));
    // Zero has one form only, " 0"; "-0" is refused.
    if (!magnitude || (text[0] == '-' && *magnitude == 0)) {
        return std::nullopt;
    }
    return text[0] == '-' ? -*magnitude : *magnitude;
}

// The caller must make sure that `at` + 1 lies inside the text; both bounds are allowed values.
bool twoDigitsIn(std::string_view text, std::size_t at, int lowest, int highest)
{
    if (!isDigit(text[at]) || !isDigit(text[at + 1])) {
        return false;
    }
    const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value >= lowest && value <= highest;
}

bool isDate(std::string_view text)
{
    // The length comes first because the later tests index up to 9. The day is not matched to the
    // month, so 02-31 passes, and the year may be any four digits.
    return text.size() == kDateLength && twoDigitsIn(text, 0, 1, 12) && text[2] == '-' &&
           twoDigitsIn(text, 3, 1, 31) && text[5] == '-' && isDigit(text[6]) && isDigit(text[7]) &&
           isDigit(text[8]) && isDigit(text[9]);
}

bool isTime(std::string_view text)
{
    return text.size() == kTimeLength && twoDigitsIn(text, 0, 0, 23) && text[2] == ':' &&
           twoDigitsIn(text, 3, 0, 59) && text[5] == ':' && twoDigitsIn(text, 6, 0, 59);
}

struct Student {
    std::string login;
    std::string section;
    int score = 0;
};

// "OVERALL SCORES FOR <login>: <score>" at `at`, with the names and sections
// item before it. The number is at the end, so the ": " before it is the last
// one and a login may hold ": " itself.
std::optional<Student> studentAt(std::string_view line, std::size_t at)
{
    // `at` is at least 56 here, so the character before it exists; it must be the last blank of
    // the names item's fill.
    if (line[at - 1] != ' ' || line.substr(at, kOverallScoresLabel.size()) != kOverallScoresLabel) {
        return std::nullopt;
    }
    const std::string_view scores = line.substr(at + kOverallScoresLabel.size());
    // In "BARDOX:  425" the digits begin at 9, the number with its blank at 8 and the ": " at 6,
    // which leaves "BARDOX" as the login.
    std::size_t digitsAt = scores.size();
    while (digitsAt > 0 && isDigit(scores[digitsAt - 1])) {
        --digitsAt;
    }
    // With fewer than 3 characters before the digits, the subtraction would wrap around.
    if (digitsAt < 3 || scores.substr(digitsAt - 3, 2) != ": ") {
        return std::nullopt;
    }
    const std::optional<int> score = numberTextValue(scores.substr(digitsAt - 1));
    if (!score || *score < 0 || *score > kHighestScore) {
        return std::nullopt;
    }
    Student student;
    student.login = scores.substr(0, digitsAt - 3);
    student.score = *score;
    // The names item is the login, the section and its zone fill of at least one blank.
    const std::string_view names = line.substr(kNamesAt, at - kNamesAt);
    // Login and section stand together with no mark between them, so the login found after the
    // label shows where to cut: "BARDOX7A" leaves "7A". A names item that does not begin with that
    // login is refused.
    if (names.substr(0, student.login.size()) != student.login || names.back() != ' ' ||
        names.size() == student.login.size()) {
        return std::nullopt;
    }
    // May come out empty when only blanks follow the login.
    student.section = withoutTrailingBlanks(names.substr(student.login.size()));
    return student;
}

// Results go into `record`; the returned value carries only a problem, empty on success. After a
// failure `record` may already hold a date or time, so the caller must drop it.
ParsedScoreFile withFirstLine(std::string_view line, ScoreRecord& record)
{
    const std::string_view fileName = withoutTrailingBlanks(line.substr(0, kDateAt));
    // The length test guards every fixed position up to column 42 used below.
    if (line.size() < kNamesAt || fileName.size() > kLongestScoreFileName ||
        fileName.size() < kScoreFileExtension.size() || !fileName.ends_with(kScoreFileExtension)) {
        return notAScoreFile("line 1 does not begin with the file's name");
    }
    record.date = line.substr(kDateAt, kDateLength);
    // The date takes 10 of its zone's 14 columns, and the other 4 must be blank.
    if (!isDate(record.date) ||
        !allBlanks(line.substr(kDateAt + kDateLength, kTimeAt - kDateAt - kDateLength))) {
        return notAScoreFile("no date at column 15 of line 1");
    }
    record.time = line.substr(kTimeAt, kTimeLength);
    if (!isTime(record.time) ||
        !allBlanks(line.substr(kTimeAt + kTimeLength, kNamesAt - kTimeAt - kTimeLength))) {
        return notAScoreFile("no time at column 29 of line 1");
    }
    // A line of 56 characters whose last zone is blank has an empty names item and nothing after
    // it.
    if (line.size() == kNamesAt + kZoneWidth && allBlanks(line.substr(kNamesAt))) {
        ParsedScoreFile nobody = problem("no student in it (the lesson ended on its title screen)");
        nobody.noStudent = true;
        return nobody;
    }
    // The names item has at least one blank of fill, so it takes one zone or more and the label
    // can begin at 56 at the earliest. Its length is not known, so each later zone start is tried:
    // 13 characters of names put the label at 56, 14 put it at 70. The first place that passes
    // every check is taken.
    for (std::size_t at = kNamesAt + kZoneWidth; at + kOverallScoresLabel.size() <= line.size();
         at += kZoneWidth) {
        if (std::optional<Student> student = studentAt(line, at)) {
            record.login = std::move(student->login);
            record.section = std::move(student->section);
            record.score = student->score;
            return {};
        }
    }
    return notAScoreFile("no \"OVERALL SCORES FOR\" login and score in line 1");
}

bool isScoreLine(std::string_view line)
{
    const std::string_view label = line.substr(0, kScoreLabel.size());
    // After the 14 columns there must be room for a blank or sign, one digit and a closing blank.
    if (line.size() < kZoneWidth + 3 || label != kScoreLabel ||
        !allBlanks(line.substr(label.size(), kZoneWidth - label.size()))) {
        return false;
    }
    const std::string_view number = line.substr(kZoneWidth);
    // The blank after the number is cut off before the number is read, as numberTextValue takes
    // nothing after the digits.
    return number.back() == ' ' && numberTextValue(number.substr(0, number.size() - 1)).has_value();
}

std::optional<int> accuracyOfReportLine(std::string_view line, int slot)
{
    // For slot 3 the line " 3. PERCENT ACCURACY:  85" leaves " 85" after the label and gives 85.
    // The slot is part of the label, so a line out of order is refused.
    std::string label = " ";
    label += std::to_string(slot);
    label += kAccuracyLabel;
    if (line.substr(0, label.size()) != label) {
        return std::nullopt;
    }
    const std::optional<int> accuracy = numberTextValue(line.substr(label.size()));
    if (!accuracy || *accuracy < 0 || *accuracy > kHighestAccuracy) {
        return std::nullopt;
    }
    return accuracy;
}

// Why the bytes do not split into twelve lines ended by CR LF.
std::string lineProblem(std::string_view bytes, std::size_t fullLines, bool tail)
{
    const std::size_t firstEnd = bytes.find(kLineEnd);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // A CR as the last byte is a file cut in its line end.
        const bool bareReturn = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] != '\n';
        const bool bareLineFeed = bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r');
        // A login may hold a line feed, so one in line 1 ends no line.
        if (bareReturn || (bareLineFeed && (firstEnd == std::string_view::npos || at > firstEnd))) {
            return "wrong line ends (not CR LF)";
        }
    }
    if (fullLines == 0) {
        return "not a score file: no line end";
    }
    if (fullLines < kScoreFileLines) {
        return "truncated: " + std::to_string(fullLines) + " of " + std::to_string(kScoreFileLines) +
               " lines" + (tail ? " and part of one" : "");
    }
    // With exactly twelve full lines there must be a tail, or the caller would not have asked.
    return tail ? "data after line 12" : "more than 12 lines";
}

}  // namespace

ParsedScoreFile parseScoreFile(std::string_view bytes)
{
    if (bytes.empty()) {
        return problem("empty file");
    }
    // The lines are views into `bytes`, so what is kept from them has to be copied into the
    // record.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find(kLineEnd); end != std::string_view::npos;
         end = bytes.find(kLineEnd, start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + kLineEnd.size();
    }
    // Bytes after the last CR LF: "AB\r\nC" gives the line "AB" and the tail "C".
    const bool tail = start < bytes.size();
    // From here on there are exactly twelve lines, which the fixed indexes below rely on.
    if (lines.size() != kScoreFileLines || tail) {
        return problem(lineProblem(bytes, lines.size(), tail));
    }

    ScoreRecord record;
    ParsedScoreFile firstLine = withFirstLine(lines[0], record);
    if (!firstLine.problem.empty()) {
        return firstLine;
    }
    if (!isScoreLine(lines[1])) {
        return notAScoreFile("line 2 is not \"SCORE=\" and a number at column 15");
    }
    // Ten empty lines are accepted and leave the accuracies unset. If even one has text, all ten
    // must be valid.
    bool noReportLines = true;
    for (std::size_t k = 2; k < kScoreFileLines; ++k) {
        noReportLines = noReportLines && lines[k].empty();
    }
    if (!noReportLines) {
        std::array<int, kSlotCount> accuracies{};
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const std::optional<int> accuracy =
                accuracyOfReportLine(lines[static_cast<std::size_t>(slot) + 1], slot);
            if (!accuracy) {
                return notAScoreFile("line " + std::to_string(slot + 2) + " is not the accuracy of text " +
                                     std::to_string(slot));
            }
            accuracies[static_cast<std::size_t>(slot) - 1] = *accuracy;
        }
        // Set only after all ten have been read, so a record does not carry part of them.
        record.accuracies = accuracies;
    }
    return {std::move(record), {}};
}
