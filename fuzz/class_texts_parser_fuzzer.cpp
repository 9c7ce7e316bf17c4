// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a texts file: the parser either refuses them with at least one
// placed error and no text, or gives one to three texts that a slot can take
// as they are, which the --check-texts listing shows; the same bytes always
// give the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/class_texts_file.h"
#include "lesson/class_texts.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool isMistake(char correct, char exercise)
{
    const auto c = static_cast<unsigned char>(correct);
    const auto e = static_cast<unsigned char>(exercise);
    if (c >= 'A' && c <= 'Z') {
        return e == c + ('a' - 'A');
    }
    // Ä Å Æ Ç É Ñ Ö Ü and their small letters in code page 437.
    const std::string_view capitals = "\x8E\x8F\x92\x80\x90\xA5\x99\x9A";
    const std::string_view smalls = "\x84\x86\x91\x87\x82\xA4\x94\x81";
    const std::size_t at = capitals.find(correct);
    if (at != std::string_view::npos) {
        return exercise == smalls[at];
    }
    return std::string_view(".,'-?!;:\"").find(correct) != std::string_view::npos && exercise == ' ';
}

void checkText(const ClassText& text)
{
    check(!text.title.empty() && text.title.size() <= kLongestClassTitle);
    check(text.correctText.size() == text.exerciseText.size());
    check(!text.correctText.empty() && text.correctText.size() <= 12 * 40);
    check(text.correctText.back() != ' ');
    int differences = 0;
    for (std::size_t k = 0; k < text.correctText.size(); ++k) {
        if (text.correctText[k] != text.exerciseText[k]) {
            check(isMistake(text.correctText[k], text.exerciseText[k]));
            ++differences;
        }
    }
    check(differences == text.mistakeCount && differences >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ClassTextsFile file = parseClassTexts("f.txt", bytes);
    const ClassTextsFile again = parseClassTexts("f.txt", bytes);
    check(file.errors == again.errors && file.texts.size() == again.texts.size());
    if (!file.errors.empty()) {
        check(file.texts.empty());
        for (const std::string& error : file.errors) {
            check(error.rfind("f.txt:", 0) == 0 && error.find(": ", 6) != std::string::npos);
        }
        return 0;
    }
    check(file.texts.size() >= 1 && file.texts.size() <= 3);
    for (const ClassText& text : file.texts) {
        checkText(text);
    }
    check(classTextsListing(file.texts).rfind("Text 8: ", 0) == 0);
    return 0;
}
