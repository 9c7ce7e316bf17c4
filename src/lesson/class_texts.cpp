// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/class_texts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "score_file/code_page.h"
#include "score_file/plain_text.h"
#include "platform/screen.h"

namespace {

// Turns the bytes of a texts file into exercise texts laid out for the screen, or into a sorted
// list of errors. Reader decodes each line into characters; a title line opens a draft, and other
// lines add words to the newest draft. A draft is checked once the next title or the end of the
// file closes it. Most errors are collected while reading goes on, so one pass can report several.
// Only a file without errors is laid out, and the check and the layout share lineStarts, so both
// count the same lines.
constexpr std::string_view kTitleLabel = "Title:";
constexpr std::string_view kNoteMark = "#";
constexpr std::size_t kLineWidth = kTextColumns;
// The rows 2 to 13 of the exercise, where the box cursor goes.
constexpr std::size_t kMostLines = 12;
constexpr std::string_view kMarks = ".,'-?!;:\"";
// The capitals of the PC's character set besides A to Z, with their small letters.
constexpr std::array<std::pair<char32_t, char32_t>, 8> kAccentedCapitals = {{
    {U'\u00C4', U'\u00E4'},  // Ä ä
    {U'\u00C5', U'\u00E5'},  // Å å
    {U'\u00C6', U'\u00E6'},  // Æ æ
    {U'\u00C7', U'\u00E7'},  // Ç ç
    {U'\u00C9', U'\u00E9'},  // É é
    {U'\u00D1', U'\u00F1'},  // Ñ ñ
    {U'\u00D6', U'\u00F6'},  // Ö ö
    {U'\u00DC', U'\u00FC'},  // Ü ü
}};

// What a word processor puts in for the plain marks, and those marks.
struct PlainMark {
    char32_t typographic;
    std::string_view plain;
};
// The plain side may be longer than the mark: … becomes three characters, so the number of
// characters in a line can grow while it is decoded.
constexpr std::array<PlainMark, 8> kPlainMarks = {{
    {U'\u2019', "'"},    // ’
    {U'\u2018', "'"},    // ‘
    {U'\u201C', "\""},   // “
    {U'\u201D', "\""},   // ”
    {U'\u2013', "-"},    // –
    {U'\u2014', "-"},    // —
    {U'\u2026', "..."},  // …
    {U'\u00A0', " "},    // the no-break space
}};

// Line and column both count from 1, and the column counts characters of the file, not bytes.
struct Place {
    int line = 0;
    int column = 0;
};

struct Error {
    Place place;
    std::string message;
};

// One character of a line of the file.
struct Character {
    char32_t value = 0;
    int column = 0;
    // A view into the file's bytes, which must outlive it. It holds the spelling in the file, and
    // is empty on the second and third dot of a replaced ….
    std::string_view utf8;
    const PlainMark* takenFor = nullptr;  // on the first character of a typographic mark's plain one
};

// One character of the paragraph, as each version has it.
struct Piece {
    // Both are codes of the PC's character set. They differ only in a mistake: [T] gives 'T' and
    // 't', [,] gives ',' and a blank.
    char correct = ' ';
    char exercise = ' ';
};

// A cell may be blank in the exercise where a mark is missing, yet it belongs to the word, so a
// line never breaks there.
struct Word {
    Place place;
    std::vector<Piece> cells;
};

// A text as read, before it is laid out.
struct Draft {
    Place place;  // of its "Title:" line
    std::string title;
    std::vector<Word> words;
};

// The no-break space needs no case here, because decodedLine has already made it a plain blank.
bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

bool isMark(char32_t c)
{
    // The range test comes first because the cast keeps only the low byte: U+012C would otherwise
    // pass for a comma, 0x2C.
    return c < 0x80 && kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// The small letter of a capital that a bracket may hold.
std::optional<char32_t> smallLetterOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z') {
        return c - U'A' + U'a';
    }
    for (const auto& [capital, small] : kAccentedCapitals) {
        if (c == capital) {
            return small;
        }
    }
    return std::nullopt;
}

// The code of a character the screen can show; control characters have none.
std::optional<char> shownCode(char32_t c)
{
    if (c < U' ' || c == U'\u007F') {
        return std::nullopt;
    }
    const std::optional<unsigned char> code = codeOfUnicode(c);
    if (!code) {
        return std::nullopt;
    }
    return static_cast<char>(*code);
}

std::string unicodeName(char32_t c)
{
    // Room enough for "U+", the eight hex digits of any 32-bit value and the closing zero. Short
    // values are padded to four digits, as in U+0009.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// Joins the characters from `from` up to but not including `to`, as the file spells them: a
// replaced … comes back as … and not as three dots.
std::string utf8Of(const std::vector<Character>& characters, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t k = from; k < to; ++k) {
        text += characters[k].utf8;
    }
    return text;
}

const PlainMark* plainMarkOf(char32_t c)
{
    const auto found = std::find_if(kPlainMarks.begin(), kPlainMarks.end(),
                                    [c](const PlainMark& mark) { return mark.typographic == c; });
    return found == kPlainMarks.end() ? nullptr : &*found;
}

class Reader {
public:
    void read(std::string_view bytes);
    // In the order found, which is not file order: finishText reports at a title line after the
    // lines below it have been read. parseClassTexts sorts them.
    std::vector<Error> errors;
    std::vector<Draft> drafts;
    std::vector<TypographicMark> replaced;

private:
    void fail(Place place, std::string message) { errors.push_back({place, std::move(message)}); }
    std::optional<std::vector<Character>> decodedLine(std::string_view line, int number);
    void takeLine(std::string_view line, const std::vector<Character>& characters, int number);
    void startText(const std::vector<Character>& characters, int number);
    void takeParagraphLine(const std::vector<Character>& characters, int number);
    std::optional<Piece> mistake(const std::vector<Character>& characters, std::size_t open,
                                 std::size_t close, int number);
    std::optional<char> shown(const Character& character, int number);
    void finishText();

    bool strayTextReported_ = false;
};

void Reader::read(std::string_view bytes)
{
    if (bytes.size() > kLargestClassTextsBytes) {
        fail({1, 1}, "the file is larger than 64 KiB");
        return;
    }
    int number = 0;
    for (const std::string_view line : textFileLines(bytes)) {
        const std::optional<std::vector<Character>> characters = decodedLine(line, ++number);
        // The open draft is left unchecked, since its rest is unread. The error already entered
        // keeps the drafts from being laid out.
        if (!characters) {
            return;
        }
        takeLine(line, *characters, number);
    }
    // The last text has no following title to close it.
    finishText();
    if (drafts.empty() && errors.empty()) {
        fail({1, 1}, "the file holds no text; begin each text with a line \"Title: \" and its title");
    }
}

// A file that is not UTF-8 is not read on: every place after the first wrong
// byte would be a guess. A typographic mark is its plain mark from here on,
// each character of it at the mark's column.
std::optional<std::vector<Character>> Reader::decodedLine(std::string_view line, int number)
{
    std::vector<Character> characters;
    std::size_t at = 0;
    int column = 0;
    while (at < line.size()) {
        const std::size_t from = at;
        const std::optional<char32_t> value = decodeUtf8(line, at);
        // Counted before the test, so that an error names the column of the wrong character
        // itself.
        ++column;
        if (!value) {
            fail({number, column}, "the file is not UTF-8; save it as UTF-8 text");
            return std::nullopt;
        }
        const std::string_view utf8 = line.substr(from, at - from);
        const PlainMark* mark = plainMarkOf(*value);
        if (mark == nullptr) {
            characters.push_back({*value, column, utf8});
            continue;
        }
        // A … in column 5 gives three dots, all in column 5, and the next character has column 6.
        // Only the first dot carries the mark, so takeLine lists the replacement once.
        for (std::size_t k = 0; k < mark->plain.size(); ++k) {
            characters.push_back(
                {static_cast<char32_t>(mark->plain[k]), column, k == 0 ? utf8 : "", k == 0 ? mark : nullptr});
        }
    }
    return characters;
}

void Reader::takeLine(std::string_view line, const std::vector<Character>& characters, int number)
{
    // Tested on the raw line, so a note must have its # in the first column; after a blank it is
    // paragraph text. An empty line passes the all_of test too, and a skipped line does not end
    // the paragraph.
    if (line.substr(0, kNoteMark.size()) == kNoteMark ||
        std::all_of(characters.begin(), characters.end(),
                    [](const Character& c) { return isBlank(c.value); })) {
        return;
    }
    for (const Character& c : characters) {
        if (c.takenFor != nullptr) {
            replaced.push_back({number, c.column, std::string(c.utf8), std::string(c.takenFor->plain)});
        }
    }
    // The label is plain ASCII, so its six bytes are also the first six characters, which
    // startText steps over by index.
    if (line.substr(0, kTitleLabel.size()) == kTitleLabel) {
        startText(characters, number);
    } else {
        takeParagraphLine(characters, number);
    }
}

void Reader::startText(const std::vector<Character>& characters, int number)
{
    // Must come before the new draft is added, because finishText checks the newest one.
    finishText();
    // Equality reports this once: at a fifth title the size is already four. The surplus draft is
    // still added, so that its own lines are checked and not counted to the text before.
    if (drafts.size() == static_cast<std::size_t>(kClassTextSlots)) {
        fail({number, 1}, "a fourth text; a file holds at most three, for the slots 8, 9 and 10");
    }
    Draft draft;
    draft.place = {number, 1};
    std::size_t first = kTitleLabel.size();
    std::size_t end = characters.size();
    while (first < end && isBlank(characters[first].value)) {
        ++first;
    }
    while (end > first && isBlank(characters[end - 1].value)) {
        --end;
    }
    // An empty title is placed just after the label, in column 7. The length is taken after marks
    // are replaced, so a … counts as three.
    if (first == end) {
        fail({number, static_cast<int>(kTitleLabel.size()) + 1}, "the title is empty");
    } else if (end - first > kLongestClassTitle) {
        fail({number, characters[first].column}, "the title is " + std::to_string(end - first) +
                                                     " characters long; at most " +
                                                     std::to_string(kLongestClassTitle) + " fit in the menu");
    }
    for (std::size_t k = first; k < end; ++k) {
        draft.title += shown(characters[k], number).value_or('?');
    }
    drafts.push_back(std::move(draft));
}

void Reader::takeParagraphLine(const std::vector<Character>& characters, int number)
{
    if (drafts.empty()) {
        if (!strayTextReported_) {
            // A character is always found, since takeLine has dropped the lines that are all
            // blank.
            const auto first = std::find_if(characters.begin(), characters.end(),
                                            [](const Character& c) { return !isBlank(c.value); });
            fail({number, first->column}, "text before the first \"Title:\" line");
            strayTextReported_ = true;
        }
        return;
    }
    std::vector<Word>& words = drafts.back().words;
    // Starts afresh on each line, so the end of a line ends a word just as a blank does.
    bool inWord = false;
    // A character or bracket in error still takes its cell, so that words,
    // lines and mistakes are counted as the teacher meant them.
    const auto add = [&](std::size_t at, std::optional<Piece> cell, Piece standIn) {
        if (!inWord) {
            words.push_back({{number, characters[at].column}, {}});
            inWord = true;
        }
        words.back().cells.push_back(cell.value_or(standIn));
    };
    const Piece standInCharacter{'?', '?'};
    // Its two sides differ, so a faulty bracket still counts as a mistake and finishText does not
    // also report a text without any.
    const Piece standInMistake{'?', ' '};
    for (std::size_t k = 0; k < characters.size(); ++k) {
        const char32_t c = characters[k].value;
        if (isBlank(c)) {
            inWord = false;
        } else if (c == U'[') {
            // The search runs to the first ] and takes blanks along, so a blank inside a bracket
            // does not split the word.
            std::size_t close = k + 1;
            while (close < characters.size() && characters[close].value != U']') {
                ++close;
            }
            if (close == characters.size()) {
                fail({number, characters[k].column}, "a [ without its ]");
                add(k, std::nullopt, standInMistake);
                // Without a ] nothing tells where the bracket was to end, so the rest of the line
                // is not taken.
                return;
            }
            add(k, mistake(characters, k, close, number), standInMistake);
            // The loop's own step then moves past the ]. In "[T]he" k goes from 0 to 2 and on to
            // the h, giving three cells.
            k = close;
        } else if (c == U']') {
            fail({number, characters[k].column}, "a ] without its [");
            add(k, std::nullopt, standInCharacter);
        } else {
            const std::optional<char> code = shown(characters[k], number);
            add(k, code ? std::optional<Piece>(Piece{*code, *code}) : std::nullopt, standInCharacter);
        }
    }
}

// The bracket from `open` to `close` holds the correct character of a mistake.
std::optional<Piece> Reader::mistake(const std::vector<Character>& characters, std::size_t open,
                                     std::size_t close, int number)
{
    // Exactly one character between the brackets: [T] has close = open + 2, while [] and [Th]
    // fail. [’] passes as ['], but […] has become three dots and fails.
    if (close == open + 2) {
        const char32_t c = characters[open + 1].value;
        if (isMark(c)) {
            return Piece{static_cast<char>(c), ' '};
        }
        const std::optional<char32_t> small = smallLetterOf(c);
        if (small) {
            // Neither result is tested, so each letter in kAccentedCapitals, capital and small,
            // must have a code in the PC's character set.
            return Piece{*shownCode(c), *shownCode(*small)};
        }
    }
    fail({number, characters[open].column}, utf8Of(characters, open, close + 1) +
                                                ": a bracket holds one capital letter or one of the marks "
                                                ". , ' - ? ! ; : \"");
    return std::nullopt;
}

std::optional<char> Reader::shown(const Character& character, int number)
{
    const std::optional<char> code = shownCode(character.value);
    if (!code) {
        const char32_t c = character.value;
        // Control characters are named by number alone, not copied into the message. A tab within
        // a title comes here, since only the title's ends are trimmed.
        const bool control = c < U' ' || (c >= U'\u007F' && c < U'\u00A0');
        std::string message = "the PC's character set has no ";
        if (control) {
            message += "control character ";
            message += unicodeName(c);
        } else {
            message += '"';
            message += character.utf8;
            message += "\" (";
            message += unicodeName(c);
            message += ')';
        }
        fail({number, character.column}, std::move(message));
    }
    return code;
}

// The words of a line that the greedy fill gives: the index of each line's first word.
std::vector<std::size_t> lineStarts(const std::vector<Word>& words)
{
    std::vector<std::size_t> starts;
    std::size_t width = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::size_t length = words[k].cells.size();
        // The 1 is the blank between words: lengths 20 and 19 fill a line exactly, 20 + 1 + 19 =
        // 40, and a further word begins the next. The first word always begins a line, and a word
        // longer than a line stands alone on its own.
        if (starts.empty() || width + 1 + length > kLineWidth) {
            starts.push_back(k);
            width = length;
        } else {
            width += 1 + length;
        }
    }
    return starts;
}

void Reader::finishText()
{
    if (drafts.empty()) {
        return;
    }
    const Draft& draft = drafts.back();
    if (draft.words.empty()) {
        fail(draft.place, "the text has no paragraph");
        // Stops here so that an empty text is not also reported as having no mistake.
        return;
    }
    bool someMistake = false;
    for (const Word& word : draft.words) {
        for (const Piece& cell : word.cells) {
            someMistake = someMistake || cell.correct != cell.exercise;
        }
        if (word.cells.size() > kLineWidth) {
            fail(word.place,
                 "a word of " + std::to_string(word.cells.size()) + " characters; a line holds 40");
        }
    }
    if (!someMistake) {
        fail(draft.place, "the text has no mistake in brackets, so it could never be finished");
    }
    const std::vector<std::size_t> starts = lineStarts(draft.words);
    if (starts.size() > kMostLines) {
        // Index 12 is the first word of the thirteenth line, which exists because there are more
        // than twelve starts.
        fail(draft.words[starts[kMostLines]].place,
             "the text needs " + std::to_string(starts.size()) + " lines; " + std::to_string(kMostLines) +
                 " fit on the screen (line " + std::to_string(kMostLines + 1) + " begins here)");
    }
}

// Both versions laid out in lines of 40 characters, broken between words;
// every line but the last filled with blanks.
ClassText laidOut(const Draft& draft)
{
    // Expects a draft that finishText passed: a word longer than the line would be cut by the
    // resize below, or push later lines out of their columns.
    ClassText text;
    text.title = draft.title;
    const std::vector<std::size_t> starts = lineStarts(draft.words);
    for (std::size_t line = 0; line < starts.size(); ++line) {
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : draft.words.size();
        std::string correct;
        std::string exercise;
        for (std::size_t k = starts[line]; k < end; ++k) {
            if (k > starts[line]) {
                correct += ' ';
                exercise += ' ';
            }
            for (const Piece& cell : draft.words[k].cells) {
                correct += cell.correct;
                exercise += cell.exercise;
                text.mistakeCount += cell.correct != cell.exercise ? 1 : 0;
            }
        }
        // Full lines let correctionAttempt find a character by arithmetic: row 3, column 1 is
        // position 1 + 40 * (3 - 2) = 41. Both versions are filled alike, so they stay the same
        // length.
        if (end < draft.words.size()) {
            correct.resize(kLineWidth, ' ');
            exercise.resize(kLineWidth, ' ');
        }
        text.correctText += correct;
        text.exerciseText += exercise;
    }
    return text;
}

}  // namespace

ClassTextsFile parseClassTexts(std::string_view fileName, std::string_view bytes)
{
    Reader reader;
    reader.read(bytes);
    ClassTextsFile file;
    // Handed over before the errors are looked at, so the replacements are reported for a faulty
    // file too.
    file.replaced = std::move(reader.replaced);
    if (reader.errors.empty()) {
        for (const Draft& draft : reader.drafts) {
            file.texts.push_back(laidOut(draft));
        }
        return file;
    }
    // Stable, so errors at one place keep the order in which they were found, such as a fourth
    // text that also has no paragraph.
    std::stable_sort(reader.errors.begin(), reader.errors.end(), [](const Error& a, const Error& b) {
        return std::pair(a.place.line, a.place.column) < std::pair(b.place.line, b.place.column);
    });
    for (const Error& error : reader.errors) {
        file.errors.push_back(std::string(fileName) + ":" + std::to_string(error.place.line) + ":" +
                              std::to_string(error.place.column) + ": " + error.message);
    }
    return file;
}
