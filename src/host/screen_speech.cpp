// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/screen_speech.h"

#include <array>
#include <string_view>

#include "host/screen_text.h"
#include "platform/character_writer.h"
#include "score_file/code_page.h"
#include "score_file/plain_text.h"

namespace {

// The rows where the exercise shows its text, its legend and its counters.
constexpr int kFirstTextRow = 2;
constexpr int kLastTextRow = 13;
constexpr int kPromptRow = 21;
constexpr int kCountersRow = 22;
// This label serves twice: a counters row that begins with it shows that the exercise is on the
// screen, and the number of mistakes is read after it.
constexpr std::string_view kCounters = "MISTAKES TO CORRECT :";
constexpr std::string_view kTries = "TRIES :";
constexpr std::string_view kCorrectionPrompt = "TYPE THE CORRECT LETTER OR SYMBOL HERE";

// The box cursor's cell, from the pen, which the box's outline leaves at the
// corner above and left of it.
struct BoxCell {
    // Both count from 1, as the rows and columns of the text do.
    int row = 0;
    int column = 0;
};

struct MarkName {
    char mark;
    std::string_view name;
};

// Marks that would be lost or unclear when spoken as themselves. Code 0 is what a cell that
// matches no glyph reads as, hence its name here.
constexpr std::array<MarkName, 11> kMarkNames = {{
    {' ', "blank"},
    {'.', "period"},
    {',', "comma"},
    {'\'', "apostrophe"},
    {'-', "hyphen"},
    {'?', "question mark"},
    {'!', "exclamation mark"},
    {';', "semicolon"},
    {':', "colon"},
    {'"', "quotation mark"},
    {'\0', "unreadable"},
}};

// The capitals of code page 437 beyond A to Z, each with its small letter.
constexpr std::array<std::array<unsigned char, 2>, 8> kAccentedCapitals = {{
    {128, 135},  // Ç ç
    {142, 132},  // Ä ä
    {143, 134},  // Å å
    {144, 130},  // É é
    {146, 145},  // Æ æ
    {153, 148},  // Ö ö
    {154, 129},  // Ü ü
    {165, 164},  // Ñ ñ
}};

// The accented capitals lie scattered among the codes above 127, so they are looked up one by one,
// while A to Z is a plain range.
bool isCapital(unsigned char code)
{
    if (code >= 'A' && code <= 'Z') {
        return true;
    }
    for (const auto& pair : kAccentedCapitals) {
        if (pair[0] == code) {
            return true;
        }
    }
    return false;
}

std::string textOf(unsigned char code)
{
    const char c = static_cast<char>(code);
    return utf8FromCodes(std::string_view(&c, 1));
}

// Rows count from 1, and a row outside the list reads as empty, so callers may pass a shorter or
// empty list. The result points into rows and must not outlive it.
std::string_view rowOf(const std::vector<std::string>& rows, int row)
{
    return row >= 1 && row <= static_cast<int>(rows.size()) ? std::string_view(rows[row - 1])
                                                            : std::string_view();
}

// The number after a label in a row, -1 when the row has none.
int numberAfter(std::string_view row, std::string_view label)
{
    const std::size_t at = row.find(label);
    if (at == std::string_view::npos) {
        return -1;
    }
    std::size_t k = at + label.size();
    while (k < row.size() && row[k] == ' ') {
        ++k;
    }
    // Starting from -1 tells a label without digits from a real 0. For "12" the number goes from
    // -1 to 1 and then to 1 * 10 + 2 = 12.
    int number = -1;
    for (; k < row.size() && row[k] >= '0' && row[k] <= '9'; ++k) {
        number = (number < 0 ? 0 : number * 10) + (row[k] - '0');
    }
    return number;
}

std::optional<BoxCell> boxCell(const Screen& screen, const std::vector<std::string>& rows)
{
    if (!rowOf(rows, kCountersRow).starts_with(kCounters)) {
        return std::nullopt;
    }
    const ScreenState& state = screen.state();
    // One pixel right of and below the pen lies inside the box's cell. With cells of 8 pixels, a
    // penX of 31 gives 32 / 8 + 1 = column 5, and -1 gives column 1.
    const BoxCell cell{(state.penY + 1) / kCellPx + 1, (state.penX + 1) / kCellPx + 1};
    // The pen may stand outside the text, where there is no box to speak of. This check also keeps
    // the column within the row that placeOf() indexes.
    if (cell.row < kFirstTextRow || cell.row > kLastTextRow || cell.column < 1 ||
        cell.column > kTextColumns) {
        return std::nullopt;
    }
    return cell;
}

// The word around a column of a row of codes: the run of characters that are
// not blanks.
std::string wordAt(const std::string& codes, int column)
{
    // The word is cut out of the codes, one for each cell, before it becomes UTF-8, where a
    // character may take several bytes and columns would no longer match.
    const std::size_t at = static_cast<std::size_t>(column - 1);
    if (at >= codes.size() || codes[at] == ' ') {
        return {};
    }
    std::size_t begin = at;
    while (begin > 0 && codes[begin - 1] != ' ') {
        --begin;
    }
    const std::size_t end = codes.find(' ', at);
    return utf8FromCodes(codes.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

// Builds the place from the row's codes. The column must be one that boxCell() has let through,
// since it is used as an index unchecked.
std::string placeOf(const Screen& screen, BoxCell box)
{
    const std::string codes = rowCodes(screen, box.row);
    const auto code = static_cast<unsigned char>(codes[box.column - 1]);
    std::string place = characterName(code);
    // A word of one character is left out, since it would only repeat the character just named.
    if (const std::string word = wordAt(codes, box.column); word.size() > 1) {
        place += ", in " + word;
    }
    place +=
        ", line " + std::to_string(box.row - kFirstTextRow + 1) + ", column " + std::to_string(box.column);
    return place;
}

}  // namespace

std::string characterName(unsigned char code)
{
    for (const MarkName& mark : kMarkNames) {
        if (static_cast<unsigned char>(mark.mark) == code) {
            return std::string(mark.name);
        }
    }
    // Code 255 is the no-break space of code page 437, which looks like a blank.
    if (code == 255) {
        return "blank";
    }
    return isCapital(code) ? "capital " + textOf(code) : textOf(code);
}

// The rows are read first because boxCell() finds the exercise by its counters row among them.
SpokenScreen spokenScreen(const Screen& screen)
{
    SpokenScreen spoken;
    for (int row = 1; row <= kTextRows; ++row) {
        spoken.rows.push_back(std::string(withoutTrailingBlanks(utf8OfRow(rowCodes(screen, row)))));
    }
    if (const std::optional<BoxCell> box = boxCell(screen, spoken.rows)) {
        spoken.place = placeOf(screen, *box);
    }
    return spoken;
}

std::string changedRows(const std::vector<std::string>& before, const std::vector<std::string>& now)
{
    std::string changed;
    for (int row = 1; row <= static_cast<int>(now.size()); ++row) {
        const std::string_view text = rowOf(now, row);
        // A row that has become blank adds nothing. With an empty list before, every row that has
        // text counts as changed.
        if (!text.empty() && text != rowOf(before, row)) {
            changed += text;
            changed += '\n';
        }
    }
    return changed;
}

std::string correctionOutcome(const std::vector<std::string>& before, const std::vector<std::string>& now)
{
    // A try has ended only when the prompt stood there before and is gone now; any other pair of
    // screens has no outcome.
    if (!rowOf(before, kPromptRow).starts_with(kCorrectionPrompt) ||
        rowOf(now, kPromptRow).starts_with(kCorrectionPrompt)) {
        return {};
    }
    const int mistakesBefore = numberAfter(rowOf(before, kCountersRow), kCounters);
    const int mistakesNow = numberAfter(rowOf(now, kCountersRow), kCounters);
    // A text's last correction ends the exercise: its counters are gone.
    if (mistakesNow < 0 || mistakesNow < mistakesBefore) {
        return "right";
    }
    return numberAfter(rowOf(now, kCountersRow), kTries) >= 0 ? "wrong" : "";
}

std::string speechOf(const SpokenScreen& before, const SpokenScreen& now)
{
    std::string said;
    if (const std::string outcome = correctionOutcome(before.rows, now.rows); !outcome.empty()) {
        said += outcome + '\n';
    }
    said += changedRows(before.rows, now.rows);
    // The place follows whatever else was said, even if the box did not move. When the box has
    // gone, nothing is said of it.
    if (now.place && (now.place != before.place || !said.empty())) {
        said += *now.place + '\n';
    }
    return said;
}

std::string speechJson(const SpokenScreen& before, const SpokenScreen& now)
{
    std::string json = "{\"rows\":[";
    for (std::size_t k = 0; k < now.rows.size(); ++k) {
        if (k > 0) {
            json += ',';
        }
        json += jsonString(now.rows[k]);
    }
    json += "],\"place\":";
    // Without a box the place is a bare null, not a quoted text, so the page can tell the two
    // apart.
    if (now.place) {
        json += jsonString(*now.place);
    } else {
        json += "null";
    }
    json += ",\"say\":";
    json += jsonString(speechOf(before, now));
    json += '}';
    return json;
}
