// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/unsaved_score_notice.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "score_file/code_page.h"

namespace {

constexpr std::string_view kProgramPrefix = "quorvane: ";
constexpr std::string_view kClauseEnd = "; ";
constexpr std::size_t kColumns = 40;
constexpr int kFirstWordsRow = 3;
constexpr int kLastWordsRow = 21;
constexpr int kAnswerRow = 24;

// The text in the PC's character set. A character it lacks, or one the
// character writer would act on instead of drawing, shows as "?".
std::string screenCodes(std::string_view utf8)
{
    std::string codes;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> character = decodeUtf8(utf8, at);
        const std::optional<unsigned char> code = character ? codeOfUnicode(*character) : std::nullopt;
        if (!character) {
            ++at;
        }
        codes += code && *code >= ' ' ? static_cast<char>(*code) : '?';
    }
    return codes;
}

// Where a row of the text ends: after the last blank that follows at most 40
// characters, or, in a long path, after its last slash in them, when that is
// not too near the start; otherwise after the 40th.
std::size_t rowEnd(std::string_view text)
{
    for (const char breakAfter : {' ', '/'}) {
        const std::size_t at = text.rfind(breakAfter, breakAfter == ' ' ? kColumns : kColumns - 1);
        if (at != std::string_view::npos && at >= kColumns / 2) {
            return at + 1;
        }
    }
    return kColumns;
}

// Rows of at most 40 characters.
std::vector<std::string> wrapped(std::string_view text)
{
    std::vector<std::string> rows;
    while (text.size() > kColumns) {
        const std::size_t end = rowEnd(text);
        rows.emplace_back(text.substr(0, std::min(end, kColumns)));
        text.remove_prefix(end);
    }
    rows.emplace_back(text);
    return rows;
}

struct Paragraph {
    std::string text;
    bool spaced = false;  // an empty row after it
};

// The paragraphs of the notice: each clause of a line of the program's, as a
// sentence; the other lines (a score's) as they are.
std::vector<Paragraph> paragraphs(std::string_view said)
{
    std::vector<Paragraph> found;
    while (!said.empty()) {
        const std::size_t end = said.find('\n');
        std::string_view line = said.substr(0, end);
        said.remove_prefix(end == std::string_view::npos ? said.size() : end + 1);
        if (!line.starts_with(kProgramPrefix)) {
            found.push_back({std::string(line)});
            continue;
        }
        line.remove_prefix(kProgramPrefix.size());
        while (!line.empty()) {
            const std::size_t clauseEnd = line.find(kClauseEnd);
            std::string clause(line.substr(0, clauseEnd));
            if (!clause.empty()) {
                clause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clause[0])));
                found.push_back({clause, true});
            }
            line.remove_prefix(clauseEnd == std::string_view::npos ? line.size()
                                                                   : clauseEnd + kClauseEnd.size());
        }
    }
    return found;
}

}  // namespace

Screen unsavedScoreScreen(const std::string& said)
{
    Screen screen;
    screen.setGraphicsMode();
    screen.setColors(8, 1);
    screen.clearScreen();
    screen.moveCursor(1, 1);
    screen.printText("THE SCORE WAS NOT SAVED IN ITS FOLDER");
    int row = kFirstWordsRow;
    for (const Paragraph& paragraph : paragraphs(said)) {
        for (const std::string& text : wrapped(screenCodes(paragraph.text))) {
            if (row > kLastWordsRow) {
                break;
            }
            screen.moveCursor(row++, 1);
            screen.writeRaw(text);
        }
        row += paragraph.spaced ? 1 : 0;
    }
    screen.moveCursor(kLastWordsRow + 1, 1);
    screen.printText("PLEASE SHOW THIS TO THE TEACHER.");
    screen.moveCursor(kAnswerRow, 1);
    screen.printText("PRESS A KEY OR CLICK TO CLOSE");
    return screen;
}
