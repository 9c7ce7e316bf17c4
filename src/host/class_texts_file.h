// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "lesson/class_texts.h"

// Reads a texts file and parses it; a file that cannot be read is one error,
// "FILE: cannot be read: reason". No more than one byte past the largest
// file that is taken is read.
ClassTextsFile readClassTextsFile(const std::string& path);
// The same, the file named `shownName` in every error (the page's copy of the
// file a teacher chose bears the chosen file's name).
ClassTextsFile readClassTextsFile(const std::string& path, const std::string& shownName);

// The texts as the student sees them, in UTF-8: for each its slot and title,
// the exercise version between | marks with ^ under its mistakes, and the
// number of mistakes.
std::string classTextsListing(const ClassTexts& texts);

// The texts of the file, or nothing after its errors went to `err`.
std::optional<ClassTexts> loadClassTexts(const std::string& path, std::ostream& err);

// `quorvane check-texts FILE`: the listing, then the typographic marks taken
// as plain ones with their lines and columns; or the errors. 0 when the file
// is good, 2 when not.
int checkClassTexts(const std::string& path, std::ostream& out, std::ostream& err);
// The same of a texts file already parsed (the class server's, from the
// bytes a teacher sent).
int checkClassTexts(ClassTextsFile file, std::ostream& out, std::ostream& err);

// What check-texts says of a parsed texts file, without a stream (the page
// links none: they would add a third to its program): whether it is good,
// the listing it prints, or its errors, one a line.
struct TextsCheck {
    bool good;
    std::string listing;
    std::string errors;
};
TextsCheck checkedClassTexts(const ClassTextsFile& file);
