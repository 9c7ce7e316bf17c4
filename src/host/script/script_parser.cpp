// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_parser.h"

#include <algorithm>

#include "host/script/script_keys.h"
#include "score_file/code_page.h"
#include "platform/format.h"
#include "platform/screen.h"
#include "score_file/score_file_format.h"

namespace {

// The date text writes the century as 19 or 20 only.
constexpr int kFirstClockYear = 1900;
constexpr int kLastClockYear = 2099;
// The digits a pixel coordinate may have, leading zeros included.
constexpr std::size_t kCoordinateDigits = 6;

// A carriage return is no blank; parseScript takes it off the end of a line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only A to Z change, so the bytes of UTF-8 characters pass through untouched.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// The words are views into the text, which must outlive them. Runs of blanks count as one
// separator, and blanks at either end make no empty words.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            result.push_back(text.substr(start, i - start));
        }
    }
    return result;
}

// The length must match exactly: for a count of 2, "07" will do and "7" will not.
std::optional<int> fixedDigits(std::string_view text, std::size_t count)
{
    return text.size() == count ? decimalNumber(text, count) : std::nullopt;
}

// The screen shows the blank glyphs 0 and 255 as blanks, and reads them back so.
std::string asReadFromScreen(std::string codes)
{
    for (char& c : codes) {
        if (c == '\0' || static_cast<unsigned char>(c) == 255) {
            c = ' ';
        }
    }
    return codes;
}

// A line taken apart: the command word and what follows its single blank.
struct Line {
    std::string word;  // in small letters
    // As the script spells it, for the message about an unknown command.
    std::string_view written;
    std::string_view rest;
};

// Only one blank after the word is taken off, because further blanks may belong to a TEXT: "  Type
// hi" gives the word "type" and the rest " hi". The views point into the given line.
Line splitLine(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    Line line{lowered(text.substr(start, end - start)), text.substr(start, end - start), {}};
    // A line that ends with its word leaves the rest empty.
    if (end < text.size()) {
        line.rest = text.substr(end + 1);
    }
    return line;
}

// Reads the rest of one line into a Command. The public methods without parameters share one
// signature so that the table of commands can point to them. After an error the command may be
// half filled, and parseScript drops it.
class LineParser {
public:
    LineParser(Command& command, std::string_view word, std::string_view rest)
        : command_(command), word_(word), rest_(rest)
    {
    }

    // Each returns an error message, or an empty one when the line is sound.
    std::string type()
    {
        // The rest is used whole, so blanks at its start and end are typed too.
        const std::optional<std::string> codes = codesFromUtf8(rest_);
        if (!codes) {
            return "TEXT is not UTF-8 text of code page 437 characters";
        }
        for (char code : *codes) {
            command_.keys.push_back(characterKey(static_cast<unsigned char>(code)));
        }
        return {};
    }

    std::string key()
    {
        const std::vector<std::string_view> names = words(rest_);
        if (names.empty()) {
            return "key needs at least one key name";
        }
        for (std::string_view name : names) {
            const std::optional<Key> key = keyOfName(name);
            if (!key) {
                // The keys before the bad name are already in the command, which does not matter
                // since the error discards it.
                return "bad key name \"" + std::string(name) + "\"";
            }
            command_.keys.push_back(*key);
        }
        return {};
    }

    std::string run()
    {
        const std::vector<std::string_view> parts = words(rest_);
        // The count is tested before parts[0] is touched. No word and several words both end in
        // the message below.
        const std::optional<std::int64_t> us = parts.size() == 1 ? parseDurationUs(parts[0]) : std::nullopt;
        if (!us) {
            return "bad duration \"" + std::string(rest_) + "\" (write 250ms, 2s or 1.5s)";
        }
        command_.durationUs = *us;
        return {};
    }

    // A duration alone is no TEXT: "wait 2s" is a slip for "run 2s".
    std::string wait()
    {
        std::string_view text = rest_;
        // Stands unless the line begins with a duration.
        command_.durationUs = kDefaultWaitUs;
        const std::size_t blank = rest_.find(' ');
        const std::string_view first = rest_.substr(0, blank);
        // "wait 2s Ready" waits up to 2000000 us for "Ready". In "wait Ready now" the first word
        // is no duration, so the whole rest is the TEXT and the default time holds.
        if (const auto us = parseDurationUs(first)) {
            // The second test catches a duration followed by a single blank and nothing else.
            if (blank == std::string_view::npos || blank + 1 == rest_.size()) {
                return "wait needs a TEXT (to let the program run, write \"run " + std::string(first) + "\")";
            }
            command_.durationUs = *us;
            text = rest_.substr(blank + 1);
        }
        if (text.empty()) {
            return "wait needs a TEXT";
        }
        return screenText(text);
    }

    std::string noArguments()
    {
        // Blanks after the command word are allowed.
        return words(rest_).empty() ? std::string() : std::string(word_) + " takes no arguments";
    }

    std::string pixel()
    {
        const std::vector<std::string_view> parts = words(rest_);
        const std::optional<int> x =
            parts.size() == 2 ? decimalNumber(parts[0], kCoordinateDigits) : std::nullopt;
        const std::optional<int> y =
            parts.size() == 2 ? decimalNumber(parts[1], kCoordinateDigits) : std::nullopt;
        // The sizes themselves are outside: 319 is the last x and 320 is refused.
        if (!x || !y || *x >= kScreenWidthPx || *y >= kScreenHeightPx) {
            return "bad coordinates \"" + std::string(rest_) + "\" (x 0-319, y 0-199)";
        }
        command_.xPx = *x;
        command_.yPx = *y;
        return {};
    }

    std::string snap()
    {
        // At most one option is taken. Whatever follows it, blanks included, is the file name.
        if (takeOption("--exact")) {
            command_.exact = true;
        } else if (takeOption("--contrast high")) {
            command_.contrast = Contrast::high;
        }
        if (rest_.empty()) {
            return command_.exact                        ? "snap --exact needs a FILE"
                   : command_.contrast == Contrast::high ? "snap --contrast high needs a FILE"
                                                         : "snap needs a FILE";
        }
        command_.fileName = std::string(rest_);
        return {};
    }

    // An option word (or words) at the start of the rest, followed by a blank
    // or nothing, is taken off.
    bool takeOption(std::string_view option)
    {
        // The character after the option must be a blank, so a file named "--exactly.png" is not
        // mistaken for "--exact".
        if (!rest_.starts_with(option) || (rest_.size() > option.size() && rest_[option.size()] != ' ')) {
            return false;
        }
        // Takes the blank off as well: "--exact a.png" leaves "a.png". When the option ends the
        // line, the size plus one would lie past the end and substr would throw, hence the min.
        rest_ = rest_.substr(std::min(rest_.size(), option.size() + 1));
        return true;
    }

    std::string clock()
    {
        const std::optional<CalendarTime> moment = parseMoment(rest_);
        if (!moment) {
            return "bad clock \"" + std::string(rest_) + "\" (write YYYY-MM-DD HH:MM:SS.CC)";
        }
        // parseMoment accepts years from 1 on, so the narrower range is tested here and gets a
        // message of its own.
        if (moment->year < kFirstClockYear || moment->year > kLastClockYear) {
            return "clock year " + std::to_string(moment->year) + " is outside " +
                   std::to_string(kFirstClockYear) + "-" + std::to_string(kLastClockYear) +
                   " (the date text has only those two centuries)";
        }
        command_.moment = *moment;
        return {};
    }

    std::string expect()
    {
        const std::size_t blank = rest_.find(' ');
        const std::string_view rowWord = rest_.substr(0, blank);
        // Everything up to the first space has to be the row number, so a tab after it makes the
        // row bad.
        const std::optional<int> row = decimalNumber(rowWord, 2);
        if (!row || *row < 1 || *row > kTextRows) {
            return "bad row \"" + std::string(rowWord) + "\" (1-25)";
        }
        command_.row = *row;
        // A row without a TEXT passes an empty one on; unlike wait, expect does not refuse it.
        return screenText(blank == std::string_view::npos ? std::string_view() : rest_.substr(blank + 1));
    }

private:
    // Shared by wait and expect, whose TEXT is compared with what is read from the screen. type()
    // leaves the codes as they are, since it sends them as keys.
    std::string screenText(std::string_view text)
    {
        const std::optional<std::string> codes = codesFromUtf8(text);
        if (!codes) {
            return "TEXT is not UTF-8 text of code page 437 characters";
        }
        command_.text = asReadFromScreen(*codes);
        return {};
    }

    // The command belongs to the caller and must outlive the parser.
    Command& command_;
    std::string_view word_;
    // Shrinks when takeOption takes an option off.
    std::string_view rest_;
};

// The commands: each word, the kind of command it makes and what reads the
// rest of its line.
struct CommandWord {
    // In small letters, as it is compared with the lowered word of the line.
    std::string_view word;
    CommandKind kind;
    std::string (LineParser::*parse)();
};

// A new command needs an entry here; a word that is not listed is reported as unknown.
constexpr CommandWord kCommandWords[] = {
    {"type", CommandKind::Type, &LineParser::type},
    {"key", CommandKind::Key, &LineParser::key},
    {"run", CommandKind::Run, &LineParser::run},
    {"wait", CommandKind::Wait, &LineParser::wait},
    {"screen", CommandKind::Screen, &LineParser::noArguments},
    {"pixel", CommandKind::Pixel, &LineParser::pixel},
    {"snap", CommandKind::Snap, &LineParser::snap},
    {"clock", CommandKind::Clock, &LineParser::clock},
    {"beeps", CommandKind::Beeps, &LineParser::noArguments},
    {"expect", CommandKind::Expect, &LineParser::expect},
};

// Finds the command word in the table, sets the kind and lets the method of that entry read the
// rest. The returned text is empty on success.
std::string parseCommand(Command& command, const Line& line)
{
    for (const CommandWord& entry : kCommandWords) {
        if (entry.word == line.word) {
            command.kind = entry.kind;
            LineParser parser(command, entry.word, line.rest);
            // Calls the entry's method, through its member pointer, on the parser made for this
            // line.
            return (parser.*entry.parse)();
        }
    }
    return "unknown command \"" + std::string(line.written) + "\"";
}

}  // namespace

// Works in whole numbers, without floating point: "1.5s" is 1 x 1000000 plus 5 x 100000, which
// makes 1500000.
std::optional<std::int64_t> parseDurationUs(std::string_view text)
{
    const std::string lower = lowered(text);
    std::int64_t unitUs = 0;
    std::string_view number(lower);
    // Must be tested before "s", because "250ms" ends with both.
    if (number.ends_with("ms")) {
        unitUs = 1000;
        number.remove_suffix(2);
    } else if (number.ends_with("s")) {
        unitUs = 1'000'000;
        number.remove_suffix(1);
    } else {
        return std::nullopt;
    }
    const std::size_t point = number.find('.');
    // Without a point, find returns npos and substr takes the whole number. Seven digits of
    // seconds stay far below the limit of 64 bits.
    const std::optional<int> whole = decimalNumber(number.substr(0, point), 7);
    if (!whole) {
        return std::nullopt;
    }
    std::int64_t us = *whole * unitUs;
    if (point != std::string_view::npos) {
        const std::string_view fraction = number.substr(point + 1);
        // Only checks the digits; their value is added up one by one below, where leading zeros
        // count.
        if (!decimalNumber(fraction, 9)) {
            return std::nullopt;
        }
        // Parts of a microsecond are dropped.
        std::int64_t scale = unitUs;
        for (char digit : fraction) {
            // For "0.0015ms" the scale runs 100, 10, 1, 0, so the digit 1 adds 1 us and the 5 adds
            // nothing.
            scale /= 10;
            us += (digit - '0') * scale;
        }
    }
    return us;
}

// Takes exactly two words, the date and the time, and checks the separators by position before it
// reads the numbers. Anything out of shape or range gives an empty result.
std::optional<CalendarTime> parseMoment(std::string_view text)
{
    const std::vector<std::string_view> parts = words(text);
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::string_view date = parts[0];
    std::string_view time = parts[1];
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return std::nullopt;
    }
    // Zero when the time has no hundredths. If they are given there must be two digits:
    // "12:00:00.5" is 10 characters long and fails the length test below.
    std::optional<int> hundredths = 0;
    if (time.size() == 11 && time[8] == '.') {
        hundredths = fixedDigits(time.substr(9), 2);
        time = time.substr(0, 8);
    }
    if (time.size() != 8 || time[2] != ':' || time[5] != ':') {
        return std::nullopt;
    }
    // The lengths were checked above, so these positions lie within the text.
    const std::optional<int> year = fixedDigits(date.substr(0, 4), 4);
    const std::optional<int> month = fixedDigits(date.substr(5, 2), 2);
    const std::optional<int> day = fixedDigits(date.substr(8, 2), 2);
    const std::optional<int> hour = fixedDigits(time.substr(0, 2), 2);
    const std::optional<int> minute = fixedDigits(time.substr(3, 2), 2);
    const std::optional<int> second = fixedDigits(time.substr(6, 2), 2);
    if (!year || !month || !day || !hour || !minute || !second || !hundredths) {
        return std::nullopt;
    }
    // The order matters: the month is known to be 1 to 12 before daysInMonth is asked about it.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return CalendarTime{*year, *month, *day, *hour, *minute, *second, *hundredths};
}

// Gives either all commands or the first error, never a part of the script. Lines are split at
// line feeds, and each one becomes at most one command.
ParsedScript parseScript(std::string_view script)
{
    ParsedScript parsed;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        // The last line may lack its line feed. The start then moves past the end of the script,
        // which ends the loop.
        if (end == std::string_view::npos) {
            end = script.size();
        }
        std::string_view text = script.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and remarks are skipped, so the numbers match those of the
        // script.
        ++lineNumber;
        // Removes what a CR LF line ending leaves behind; otherwise it would become part of a TEXT
        // or a file name.
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        const Line line = splitLine(text);
        // A # opens a remark only as the first character that is not blank. Later in a line it is
        // ordinary text.
        if (line.word.empty() || line.word.starts_with('#')) {
            continue;
        }
        Command command;
        command.line = lineNumber;
        command.source = std::string(text);
        std::string error = parseCommand(command, line);
        if (!error.empty()) {
            // The commands read so far are dropped, so a caller cannot run the beginning of a
            // faulty script.
            parsed.commands.clear();
            parsed.error = ScriptError{lineNumber, std::move(error)};
            return parsed;
        }
        parsed.commands.push_back(std::move(command));
    }
    return parsed;
}
