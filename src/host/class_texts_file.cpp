// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/class_texts_file.h"

#include <cstring>
#include <ostream>

#include "platform/screen.h"
#include "score_file/code_page.h"
#include "score_file/plain_text.h"
#include "system/file_bytes.h"

namespace {

constexpr int kUnfitStatus = 2;

// Compares the exercise with the correct text position by position, one screen row of kTextColumns
// codes at a time, so correctText must be at least as long as exerciseText.
std::string textListing(const ClassText& text, int slot)
{
    std::string listing = "Text " + std::to_string(slot) + ": " + utf8FromCodes(text.title) + "\n";
    std::size_t capitals = 0;
    std::size_t marks = 0;
    const auto width = static_cast<std::size_t>(kTextColumns);
    for (std::size_t from = 0; from < text.exerciseText.size(); from += width) {
        std::string line = text.exerciseText.substr(from, width);
        // Sized before the row is padded, so a short last row compares only the characters it has.
        std::string carets(line.size(), ' ');
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] != text.correctText[from + k]) {
                carets[k] = '^';
                // The kind of mistake is judged by the exercise's character alone: a blank where
                // the correct text has a comma counts as a mark, while "t" for "T" counts as a
                // capital.
                ++(line[k] == ' ' ? marks : capitals);
            }
        }
        // Padding keeps the closing bar in one column. It comes before the UTF-8 conversion,
        // because a code is one byte per column while its UTF-8 form may take several.
        line.resize(width, ' ');
        listing += '|';
        listing += utf8FromCodes(line);
        listing += "|\n";
        // One blank for the opening bar: a mistake at index 4 of the row gets its caret at index
        // 5.
        carets.insert(carets.begin(), ' ');
        listing += withoutTrailingBlanks(carets);
        listing += '\n';
    }
    return listing + counted(capitals + marks, "mistake") + ": " + counted(capitals, "capital") + ", " +
           counted(marks, "mark") + "\n";
}

// Each error of the file on a line of its own.
std::string errorLines(const ClassTextsFile& file)
{
    std::string lines;
    for (const std::string& error : file.errors) {
        lines += error + '\n';
    }
    return lines;
}

// The typographic marks taken as plain ones, each with its line and column,
// after a blank line; empty when there are none.
std::string replacedMarksListing(const std::vector<TypographicMark>& replaced)
{
    if (replaced.empty()) {
        return {};
    }
    std::string listing = "\nTypographic marks taken as plain ones:\n";
    for (const TypographicMark& mark : replaced) {
        // A blank would be invisible in the listing, so both sides of such a replacement are put
        // into words.
        const bool blank = mark.to == " ";
        listing += "  line " + std::to_string(mark.line) + ", column " + std::to_string(mark.column) + ": " +
                   (blank ? "no-break space" : mark.from) + " as " + (blank ? "a blank" : mark.to) + "\n";
    }
    return listing;
}

}  // namespace

ClassTextsFile readClassTextsFile(const std::string& path)
{
    return readClassTextsFile(path, path);
}

ClassTextsFile readClassTextsFile(const std::string& path, const std::string& shownName)
{
    // A FIFO or a device is refused rather than waited on.
    const RegularFileBytes read = readRegularFile(path, kLargestClassTextsBytes, Links::followed);
    if (!read.bytes) {
        const std::string problem = read.notRegular ? "not a regular file" : std::strerror(read.error);
        // A failed read takes the same form as a parse error, so callers need only look at the
        // errors.
        return {{}, {shownName + ": cannot be read: " + problem}};
    }
    return parseClassTexts(shownName, *read.bytes);
}

std::string classTextsListing(const ClassTexts& texts)
{
    std::string listing;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) {
            listing += '\n';
        }
        // Slots go on after the catalogue's own: the first text of the file gets kCatalogueSize +
        // 1.
        listing += textListing(texts[k], kCatalogueSize + 1 + static_cast<int>(k));
    }
    return listing;
}

std::optional<ClassTexts> loadClassTexts(const std::string& path, std::ostream& err)
{
    ClassTextsFile file = readClassTextsFile(path);
    if (!file.errors.empty()) {
        err << errorLines(file);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return; without the move the texts would be
    // copied.
    return std::move(file.texts);
}

TextsCheck checkedClassTexts(const ClassTextsFile& file)
{
    if (!file.errors.empty()) {
        return {false, {}, errorLines(file)};
    }
    return {true, classTextsListing(file.texts) + replacedMarksListing(file.replaced), {}};
}

int checkClassTexts(ClassTextsFile file, std::ostream& out, std::ostream& err)
{
    const TextsCheck check = checkedClassTexts(file);
    // Either the listing or the errors are empty, so both can be written without asking which.
    out << check.listing;
    err << check.errors;
    return check.good ? 0 : kUnfitStatus;
}

int checkClassTexts(const std::string& path, std::ostream& out, std::ostream& err)
{
    return checkClassTexts(readClassTextsFile(path), out, err);
}
