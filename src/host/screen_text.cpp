// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/screen_text.h"

#include "score_file/code_page.h"
#include "platform/screen_reader.h"

namespace {

// Reads the text of the screen back from its pixels, row by row, and turns the codes into UTF-8.
// The dump and the search use the same row reader, so they agree on what a cell holds. The search
// compares codes, not UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::string rowCodes(const Screen& screen, int row)
{
    return rowText(screen.framebuffer(), row);
}

std::string utf8OfRow(std::string_view codes)
{
    std::string text;
    for (char code : codes) {
        // Taken out here, so utf8FromCodes is not asked about code 0.
        if (code == '\0') {
            text += kReplacementCharacter;
        } else {
            text += utf8FromCodes(std::string_view(&code, 1));
        }
    }
    return text;
}

std::string screenDump(const Screen& screen)
{
    std::string dump;
    for (int row = 1; row <= kTextRows; ++row) {
        dump += '|';
        dump += utf8OfRow(rowCodes(screen, row));
        dump += "|\n";
    }
    return dump;
}

bool screenShows(const Screen& screen, std::string_view codes)
{
    for (int row = 1; row <= kTextRows; ++row) {
        // Each row is searched alone, so a text running over into the next row is not found. Empty
        // codes are found in row 1.
        if (rowCodes(screen, row).find(codes) != std::string::npos) {
            return true;
        }
    }
    return false;
}
