// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson_state.h"

// A texts file larger than this is refused unread.
inline constexpr std::size_t kLargestClassTextsBytes = 64 * 1024;
// A title of this length still ends before the accuracy column of the menu.
inline constexpr std::size_t kLongestClassTitle = 23;

// A typographic mark of a word processor that the PC's character set lacks,
// taken as the plain mark it stands for (’ as ', … as ...).
struct TypographicMark {
    int line = 0;
    int column = 0;    // in characters
    std::string from;  // UTF-8
    std::string to;
};

struct ClassTextsFile {
    ClassTexts texts;                            // empty when the file has errors
    std::vector<std::string> errors;             // "FILE:LINE:COLUMN: what is wrong", in file order
    std::vector<TypographicMark> replaced = {};  // in file order
};

// The class's own texts from the bytes of a texts file in UTF-8: each text is
// a "Title:" line and the paragraph below it, whose mistakes stand in
// brackets; it is laid out in lines as the catalogue's texts are. The
// typographic marks ’ ‘ “ ” – — … and the no-break space are taken as ' " -
// ... and a blank, inside brackets too. `fileName` only names the file in the
// errors.
ClassTextsFile parseClassTexts(std::string_view fileName, std::string_view bytes);
