#include "host/class_texts_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "host/file_bytes.h"
#include "host/screen_text.h"
#include "score_file/code_page.h"
#include "platform/screen.h"

namespace {

constexpr int kUnfitStatus = 2;

std::string counted(int count, const std::string& one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

std::string textListing(const ClassText& text, int slot)
{
    std::string listing = "Text " + std::to_string(slot) + ": " + utf8FromCodes(text.title) + "\n";
    int capitals = 0;
    int marks = 0;
    const auto width = static_cast<std::size_t>(kTextColumns);
    for (std::size_t from = 0; from < text.exerciseText.size(); from += width) {
        std::string line = text.exerciseText.substr(from, width);
        std::string carets(line.size(), ' ');
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] != text.correctText[from + k]) {
                carets[k] = '^';
                ++(line[k] == ' ' ? marks : capitals);
            }
        }
        line.resize(width, ' ');
        listing += '|';
        listing += utf8FromCodes(line);
        listing += "|\n";
        carets.insert(carets.begin(), ' ');
        listing += withoutTrailingBlanks(carets);
        listing += '\n';
    }
    return listing + counted(capitals + marks, "mistake") + ": " + counted(capitals, "capital") + ", " +
           counted(marks, "mark") + "\n";
}

}  // namespace

ClassTextsFile readClassTextsFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::optional<std::string> bytes =
        file != nullptr ? readBytes(file, kLargestClassTextsBytes) : std::nullopt;
    const int error = errno;
    if (file != nullptr) {
        std::fclose(file);
    }
    if (!bytes) {
        return {{}, {path + ": cannot be read: " + std::strerror(error)}};
    }
    return parseClassTexts(path, *bytes);
}

std::string classTextsListing(const ClassTexts& texts)
{
    std::string listing;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) {
            listing += '\n';
        }
        listing += textListing(texts[k], kCatalogueSize + 1 + static_cast<int>(k));
    }
    return listing;
}

std::optional<ClassTexts> loadClassTexts(const std::string& path, std::ostream& err)
{
    ClassTextsFile file = readClassTextsFile(path);
    for (const std::string& error : file.errors) {
        err << error << '\n';
    }
    if (!file.errors.empty()) {
        return std::nullopt;
    }
    return std::move(file.texts);
}

int checkClassTexts(const std::string& path, std::ostream& out, std::ostream& err)
{
    const std::optional<ClassTexts> texts = loadClassTexts(path, err);
    if (!texts) {
        return kUnfitStatus;
    }
    out << classTextsListing(*texts);
    return 0;
}
