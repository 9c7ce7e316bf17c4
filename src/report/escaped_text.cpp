// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/escaped_text.h"

#include <cstdio>
#include <optional>

#include "score_file/code_page.h"

namespace {

// Covers the codes below 0x20, DEL (0x7F) and the second control block 0x80 to 0x9F, where a
// terminal can take 0x9B as the start of an escape sequence. Printable characters resume at 0xA0.
bool isControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

}  // namespace

std::string shownName(std::string_view codes)
{
    std::string blanked(codes);
    // Works on a copy, before the conversion, while each character is still one byte. The view
    // carries its length, so a zero in the middle of a name does not cut it short.
    for (char& c : blanked) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return utf8FromCodes(blanked);
}

std::size_t displayWidth(std::string_view utf8)
{
    std::size_t width = 0;
    for (const char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9, and
        // only C3 adds to the width, giving 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++width;
        }
    }
    return width;
}

std::string printableFileName(std::string_view bytes)
{
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> character = decodeUtf8(bytes, at);
        if (!character) {
            shown += '?';
            // Steps over the single byte that failed, so decoding resumes at the next one and the
            // loop makes progress.
            ++at;
        } else if (isControl(*character)) {
            shown += '?';
        } else {
            shown.append(bytes.substr(start, at - start));
        }
    }
    return shown;
}

std::string htmlEscaped(std::string_view utf8)
{
    std::string escaped;
    escaped.reserve(utf8.size());
    // One pass over the source, so the "&" of an inserted entity is never escaped again. Both
    // kinds of quote are replaced too, which lets the result stand inside an attribute value.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string csvField(std::string_view utf8)
{
    std::string field(utf8);
    // A cell that begins like a formula is taken as text.
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@')) {
        // Goes in before the test for quoting, so the apostrophe ends up inside the quotes: =a,b
        // becomes "'=a,b". A text such as -5 gets one as well.
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        // A double quote inside a quoted field is written twice: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

std::string smallLetters(std::string text)
{
    for (char& c : text) {
        // Compares with fixed bounds, not the locale, so bytes above 0x7F pass through unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string csvDecimal(const std::optional<double>& value)
{
    // Does not go through csvField, so a negative number keeps its bare minus sign and stays a
    // number in a spreadsheet.
    return value ? oneDecimal(*value) : "";
}
