// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/roster.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <utility>

#include "report/escaped_text.h"
#include "report/score_folder.h"
#include "score_file/code_page.h"
#include "score_file/plain_text.h"

namespace {

// Must be the very first character of a line; a # after a blank does not make a note.
constexpr std::string_view kNoteMark = "#";
// The exit status of checkRoster for a roster with errors.
constexpr int kUnfitStatus = 2;
// The lesson keeps this much of a login.
constexpr std::size_t kLongestLogin = 8;
// The sections the lesson's section screen accepts.
constexpr std::array<std::string_view, 6> kSections = {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};
// The names a school's export gives the two columns, in small letters.
constexpr std::array<std::string_view, 4> kLoginHeadings = {"login", "login name", "username", "user name"};
// Compared with the whole heading, after trimming and in small letters, so "Section " matches and
// "section name" does not.
constexpr std::array<std::string_view, 2> kSectionHeadings = {"section", "class section"};

// A decoded character that remembers where it stood. `column` counts characters from 1 and
// survives trimming and splitting, so an error can name the place in the file. `utf8` points into
// the text of the line, so a Character must not outlive the roster's bytes.
struct Character {
    char32_t value = 0;
    int column = 0;
    std::string_view utf8;
};

using Line = std::vector<Character>;

// One field of a line: its characters, and the column it begins at.
struct Field {
    Line characters;
    // Kept apart from the characters so that an error about an empty field still has a column to
    // name.
    int column = 0;
};

// Other kinds of space, such as the no-break space, do not count and stay part of a field.
bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

Line trimmed(Line line)
{
    const auto first =
        std::find_if(line.begin(), line.end(), [](const Character& c) { return !isBlank(c.value); });
    line.erase(line.begin(), first);
    while (!line.empty() && isBlank(line.back().value)) {
        line.pop_back();
    }
    return line;
}

std::string utf8Of(const Line& line)
{
    // Joins the bytes as they stood in the file, so messages and headings show what was typed.
    std::string text;
    for (const Character& c : line) {
        text += c.utf8;
    }
    return text;
}

std::string unicodeName(char32_t c)
{
    char name[16];
    // Pads to four digits, U+0007, and grows to U+10FFFF at most, which fits the buffer.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

bool isLoginHeading(const Line& field)
{
    const std::string heading = smallLetters(utf8Of(trimmed(field)));
    return std::find(kLoginHeadings.begin(), kLoginHeadings.end(), heading) != kLoginHeadings.end();
}

// Whether a line split at its tabs names a column of logins.
bool namesALoginColumn(const Line& line)
{
    Line field;
    for (const Character& c : line) {
        if (c.value == U'\t') {
            if (isLoginHeading(field)) {
                return true;
            }
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    // No tab ends the last field, so it is tested after the loop.
    return isLoginHeading(field);
}

// Reads one roster, line by line, and is used once. The first line that is neither empty nor a
// note settles the format: takeHeader either sets `separator_`, and later lines go to takeCsvLine,
// or leaves it unset, and this and later lines go to takeHandLine. Both end in takeStudent, which
// adds to `file`. Students found before or after an error stay in `file`; parseRoster drops them.
class Reader {
public:
    explicit Reader(std::string_view fileName) : fileName_(fileName) {}
    void read(std::string_view bytes);
    RosterFile file;

private:
    // Only records the error. Reading goes on unless the caller returns, so one run can report
    // mistakes on several lines.
    void fail(int line, int column, const std::string& message)
    {
        file.errors.push_back(std::string(fileName_) + ":" + std::to_string(line) + ":" +
                              std::to_string(column) + ": " + message);
    }
    std::optional<Line> decodedLine(std::string_view line, int number);
    void takeHandLine(const Line& line, int number);
    bool takeHeader(const Line& line, int number);
    void takeCsvLine(const Line& line, int number);
    std::optional<std::vector<Field>> fieldsOf(const Line& line, int number);
    void takeStudent(const Field& login, const Field& section, int number);
    std::optional<std::string> loginCodes(const Field& login, int number);

    // A view, so the name given to the constructor must live as long as the Reader.
    std::string_view fileName_;
    // While empty, lines are read as a login, a blank and a section; fieldsOf must not be called
    // then.
    std::optional<char32_t> separator_;  // set by a CSV header
    // Both indexes count from 0. They are equal only when no usable header was read, since one
    // field cannot name both columns.
    std::size_t loginColumn_ = 0;
    std::size_t sectionColumn_ = 0;
    bool headerSeen_ = false;
    std::map<std::pair<std::string, std::string>, int> lineOf_;  // by section and login
};

void Reader::read(std::string_view bytes)
{
    // Tested here too, as parseRoster may be given bytes that did not come through readRosterFile.
    // A file of exactly 65536 bytes is accepted.
    if (bytes.size() > kLargestRosterBytes) {
        fail(1, 1, "the file is larger than 64 KiB");
        return;
    }
    int number = 0;
    for (const std::string_view text : textFileLines(bytes)) {
        // Each line is counted, notes and empty ones too, so the numbers agree with those of an
        // editor. Notes are decoded before they are skipped, so they must be UTF-8 as well.
        const std::optional<Line> line = decodedLine(text, ++number);
        if (!line) {
            return;
        }
        if (text.substr(0, kNoteMark.size()) == kNoteMark || trimmed(*line).empty()) {
            continue;
        }
        if (!headerSeen_) {
            // Set whether or not the line proves to be a header, so a later line with a comma is
            // not taken for one.
            headerSeen_ = true;
            if (takeHeader(*line, number)) {
                continue;
            }
        }
        if (separator_) {
            takeCsvLine(*line, number);
        } else {
            takeHandLine(*line, number);
        }
    }
    if (file.errors.empty() && file.students.empty()) {
        fail(number == 0 ? 1 : number, 1,
             "the roster names no student; write each on a line of its own, the login, a blank and the "
             "section: KIM OPA");
    }
}

// A file that is not UTF-8 is not read on, as a texts file is not.
std::optional<Line> Reader::decodedLine(std::string_view text, int number)
{
    Line line;
    std::size_t at = 0;
    int column = 0;
    while (at < text.size()) {
        const std::size_t from = at;
        const std::optional<char32_t> value = decodeUtf8(text, at);
        // Counted before the test, so the error names the bad character itself. Columns count
        // characters, not bytes: é moves it by one.
        ++column;
        if (!value) {
            fail(number, column, "the file is not UTF-8; save it as UTF-8 text (CSV UTF-8)");
            return std::nullopt;
        }
        line.push_back({*value, column, text.substr(from, at - from)});
    }
    return line;
}

// "LOGIN SECTION": the section is the last word, the login all before it.
void Reader::takeHandLine(const Line& line, int number)
{
    // Not empty, as read() skips blank lines; front() below relies on that.
    const Line words = trimmed(line);
    // Searching from the end lets a login hold blanks: "ANNA LEE OPA" is the login "ANNA LEE" in
    // OPA.
    const auto lastBlank =
        std::find_if(words.rbegin(), words.rend(), [](const Character& c) { return isBlank(c.value); });
    if (lastBlank == words.rend()) {
        fail(number, words.front().column,
             std::string("\"") + utf8Of(words) +
                 "\" has no section; write the login, a blank and the section: KIM OPA");
        return;
    }
    // base() is the place just after the blank found. Since `words` is trimmed, neither the login
    // nor the section can be empty here.
    const auto sectionAt = lastBlank.base();
    const Line login = trimmed(Line(words.begin(), sectionAt));
    const Line section(sectionAt, words.end());
    takeStudent({login, login.front().column}, {section, section.front().column}, number);
}

// The first line is a CSV header when it holds a comma or a semicolon, or a
// tab between the names of the columns (a student's line copied from a
// spreadsheet has tabs too); it names the columns of the login and the section.
bool Reader::takeHeader(const Line& line, int number)
{
    const auto holds = [&line](char32_t separator) {
        return std::any_of(line.begin(), line.end(),
                           [separator](const Character& c) { return c.value == separator; });
    };
    // The first of the two in the line wins, so "login;name,first" is split at semicolons. No
    // column name is needed for this: "KIM, OPA" is taken as a header too, and then reported for
    // naming no columns.
    const auto separator = std::find_if(
        line.begin(), line.end(), [](const Character& c) { return c.value == U',' || c.value == U';'; });
    if (separator != line.end()) {
        separator_ = separator->value;
    } else if (holds(U'\t') && namesALoginColumn(line)) {
        separator_ = U'\t';
    } else {
        // The caller then reads this same line as a student. True means the line was used up as a
        // header, even if it had errors.
        return false;
    }
    // Needs `separator_`, set just above.
    const std::optional<std::vector<Field>> fields = fieldsOf(line, number);
    if (!fields) {
        return true;
    }
    std::optional<std::size_t> login;
    std::optional<std::size_t> section;
    for (std::size_t k = 0; k < fields->size(); ++k) {
        const std::string heading = smallLetters(utf8Of(trimmed((*fields)[k].characters)));
        // The first matching column wins; a second "username" is passed over.
        if (isLoginHeading((*fields)[k].characters) && !login) {
            login = k;
        } else if (std::find(kSectionHeadings.begin(), kSectionHeadings.end(), heading) !=
                       kSectionHeadings.end() &&
                   !section) {
            section = k;
        }
    }
    // Tested apart from the section, so a header that lacks both gets both errors.
    if (!login) {
        fail(number, 1,
             "the header names no column of logins; name one \"login\" or \"username\" (a line without "
             "commas, semicolons or tabs is a student: KIM OPA)");
    }
    if (!section) {
        fail(number, 1, "the header names no column of sections; name one \"section\"");
    }
    loginColumn_ = login.value_or(0);
    sectionColumn_ = section.value_or(0);
    return true;
}

void Reader::takeCsvLine(const Line& line, int number)
{
    const std::optional<std::vector<Field>> fields = fieldsOf(line, number);
    // After a header that left both indexes alike, no line can give a student, but fieldsOf still
    // reports an unclosed quote.
    if (!fields || loginColumn_ == sectionColumn_) {
        return;
    }
    // Catches rows such as ",,", which read() does not see as empty because of their separators.
    if (std::all_of(fields->begin(), fields->end(),
                    [](const Field& f) { return trimmed(f.characters).empty(); })) {
        return;  // an export's empty row
    }
    // With the login in the third column and the section in the first, the indexes are 2 and 0, so
    // 3 fields are needed. Fields beyond those are ignored.
    const std::size_t needed = std::max(loginColumn_, sectionColumn_) + 1;
    if (fields->size() < needed) {
        // Points just past the line's last character, where the missing column would begin.
        fail(number, line.back().column + 1,
             "the line has " + counted(fields->size(), "column") + "; the header names " +
                 std::to_string(needed) + " or more");
        return;
    }
    takeStudent((*fields)[loginColumn_], (*fields)[sectionColumn_], number);
}

// The fields of a CSV line; a field in double quotes may hold the separator,
// and "" stands for one double quote in it.
std::optional<std::vector<Field>> Reader::fieldsOf(const Line& line, int number)
{
    // Begins with one field, so a line with n separators outside quotes gives n + 1 fields, empty
    // ones included.
    std::vector<Field> fields(1);
    fields.back().column = line.empty() ? 1 : line.front().column;
    bool quoted = false;
    int quoteColumn = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const Character& c = line[k];
        Field& field = fields.back();
        if (quoted) {
            if (c.value != U'"') {
                field.characters.push_back(c);
            } else if (k + 1 < line.size() && line[k + 1].value == U'"') {
                field.characters.push_back(c);
                ++k;
            } else {
                quoted = false;
            }
        } else if (c.value == *separator_) {
            fields.push_back({{}, c.column + 1});
        } else if (c.value == U'"' && trimmed(field.characters).empty()) {
            quoted = true;
            quoteColumn = c.column;
            field.characters.clear();
            field.column = c.column + 1;
        } else {
            field.characters.push_back(c);
        }
    }
    // Lines are split before this, so a quoted field cannot run on to the next one. The error
    // points at the opening quote, not at the line's end.
    if (quoted) {
        fail(number, quoteColumn, "a \" without the \" that closes it");
        return std::nullopt;
    }
    return fields;
}

void Reader::takeStudent(const Field& loginField, const Field& sectionField, int number)
{
    const Line section = trimmed(sectionField.characters);
    const std::string sectionText = utf8Of(section);
    const int sectionColumn = section.empty() ? sectionField.column : section.front().column;
    // Compared exactly, so "opa" is refused.
    const bool knownSection = std::find(kSections.begin(), kSections.end(), sectionText) != kSections.end();
    if (section.empty()) {
        fail(number, sectionColumn, "the section is empty; the lesson takes OPA, OPB, OPC, OPD, OPE or OPF");
    } else if (!knownSection) {
        fail(number, sectionColumn,
             "the section is \"" + sectionText +
                 "\"; the lesson takes OPA, OPB, OPC, OPD, OPE or OPF, in capitals");
    }
    // Done even when the section is bad, so that one run reports both mistakes of a line.
    const std::optional<std::string> login = loginCodes(loginField, number);
    if (!login || !knownSection) {
        return;
    }
    // The key holds the login as cut, so CHRISTOPHER and CHRISTOPHE in one section clash as
    // CHRISTOP, while the same login in two sections makes two students. An existing entry keeps
    // its line number, so a third copy is also told of the first line.
    const auto [place, added] = lineOf_.try_emplace({sectionText, *login}, number);
    if (!added) {
        const Line shown = trimmed(loginField.characters);
        fail(number, shown.front().column,
             utf8FromCodes(*login) + " of " + sectionText + " is on line " + std::to_string(place->second) +
                 " already, as the lesson keeps a login (its first 8 characters, capitals and small letters "
                 "as typed)");
        return;
    }
    file.students.push_back({sectionText, *login, number});
}

// The login as the lesson keeps it: without the blanks before and after it,
// in the PC's character set, cut to 8 characters.
std::optional<std::string> Reader::loginCodes(const Field& field, int number)
{
    const Line login = trimmed(field.characters);
    if (login.empty()) {
        fail(number, field.column, "the login is empty");
        return std::nullopt;
    }
    std::string codes;
    bool good = true;
    for (const Character& c : login) {
        // Control characters are refused without asking codeOfUnicode whether it has a code for
        // them.
        const std::optional<unsigned char> code =
            c.value < U' ' || c.value == U'\u007F' ? std::nullopt : codeOfUnicode(c.value);
        if (!code) {
            // A control character is named by its number only, so that it never reaches the
            // message itself.
            const bool control = c.value < U' ' || (c.value >= U'\u007F' && c.value < U'\u00A0');
            std::string what = "the PC's character set has no ";
            if (control) {
                what += "control character " + unicodeName(c.value);
            } else {
                what += '"';
                what += c.utf8;
                what += "\" (" + unicodeName(c.value) + ")";
            }
            fail(number, c.column, what + ", so no student can type it");
            good = false;
            // Goes on to the next character, so each one that has no code gets its own error and
            // column.
            continue;
        }
        codes += static_cast<char>(*code);
    }
    if (!good) {
        return std::nullopt;
    }
    // One code stands for one character here, so é takes one of the 8 places although it is two
    // bytes in the file.
    if (codes.size() > kLongestLogin) {
        codes.resize(kLongestLogin);
        file.cut.push_back({number, login.front().column, utf8Of(login), utf8FromCodes(codes)});
    }
    return codes;
}

std::string listing(const RosterFile& file)
{
    // The map puts the sections in order; within a section the students stay in file order.
    std::map<std::string, std::vector<std::string>> bySection;
    for (const RosterStudent& student : file.students) {
        bySection[student.section].push_back(utf8FromCodes(student.login));
    }
    std::string text;
    for (const auto& [section, logins] : bySection) {
        text += section + ": " + counted(logins.size(), "student") + "\n";
        for (const std::string& login : logins) {
            text += "  " + login + "\n";
        }
    }
    if (!file.cut.empty()) {
        text += "\nLogins the lesson keeps to their first 8 characters:\n";
        for (const CutLogin& cut : file.cut) {
            text += "  line " + std::to_string(cut.line) + ", column " + std::to_string(cut.column) + ": " +
                    cut.typed + " as " + cut.kept + "\n";
        }
    }
    return text;
}

}  // namespace

RosterFile parseRoster(std::string_view fileName, std::string_view bytes)
{
    Reader reader(fileName);
    reader.read(bytes);
    // A roster counts as a whole or not at all: one error empties the students and the cut logins,
    // so no caller works with part of a class.
    if (!reader.file.errors.empty()) {
        reader.file.students.clear();
        reader.file.cut.clear();
    }
    // A member is not moved by a plain return, so without std::move the lists would be copied.
    return std::move(reader.file);
}

RosterFile readRosterFile(const std::string& path, const std::string& shownName)
{
    std::string bytes;
    // An empty string means the file was read.
    const std::string problem = readSmallFile(path, kLargestRosterBytes, bytes);
    if (!problem.empty()) {
        return {{}, {printableFileName(shownName) + ": " + problem}};
    }
    // The Reader keeps only a view of this temporary name, which lives until parseRoster has
    // returned.
    return parseRoster(printableFileName(shownName), bytes);
}

std::optional<NamedRoster> takenRoster(const std::string& shownName, RosterFile file)
{
    if (!file.errors.empty()) {
        return std::nullopt;
    }
    // `file` was passed by value, so its students can be moved out rather than copied.
    return NamedRoster{printableFileName(shownName), std::move(file.students)};
}

int checkRoster(const std::string& path, std::ostream& out, std::ostream& err)
{
    const RosterFile file = readRosterFile(path, path);
    for (const std::string& error : file.errors) {
        err << error << '\n';
    }
    // A roster with errors writes nothing to `out`, so the listing there is a full one or absent.
    if (!file.errors.empty()) {
        return kUnfitStatus;
    }
    out << listing(file);
    return 0;
}
