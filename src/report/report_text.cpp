/*
 * Turns text into the forms a report needs: readable names, HTML, JSON strings, CSV cells and
 * numbers with one decimal. Each function takes its input by value or view and returns a new
 * string, with no shared state, so they can be called in any order. The escapers work byte by byte
 * and pass bytes from 0x80 up unchanged, so text given to them should be UTF-8 already; shownName
 * and printableFileName are the steps that bring names to that form.
 */
#include "report/report_text.h"

#include <cstdio>
#include <cstdint>

#include "score_file/code_page.h"

namespace {

// The length of the UTF-8 sequence that starts at bytes[at], with the
// character it encodes; 0 when it is not a well-formed sequence.
std::size_t utf8Sequence(std::string_view bytes, std::size_t at, char32_t& character)
{
    // The caller must pass an `at` inside the text, as the lead byte is read unchecked.
    // `character` is set only when the result is not 0.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so no length test is needed for two
    // bytes below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (byte(k) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    // Refuses E0 80 AF (0x2F in three bytes), ED A0 80 (the surrogate 0xD800) and F4 90 80 80
    // (0x110000).
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    character = value;
    return length;
}

bool isControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

}  // namespace

std::string shownName(std::string_view codes)
{
    std::string blanked(codes);
    for (char& c : blanked) {
        // A code of zero becomes a blank before the conversion, so it keeps its place in the name.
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
        // Counts the bytes that begin a character, so é (C3 A9) counts once. A wide character
        // counts as one too.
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
        char32_t character = 0;
        const std::size_t length = utf8Sequence(bytes, at, character);
        if (length == 0) {
            // Only one byte is skipped, so reading resumes at the next byte: 41 FF 42 is shown as
            // A?B.
            shown += '?';
            ++at;
            continue;
        }
        if (isControl(character)) {
            // One mark stands for the whole character, though C2 85 is two bytes.
            shown += '?';
        } else {
            shown.append(bytes.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::string htmlEscaped(std::string_view utf8)
{
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            // The text is read once and the result is never read again, so the & of an entity
            // added here is not escaped a second time.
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

std::string jsonString(std::string_view utf8)
{
    std::string json = "\"";
    for (const char c : utf8) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (code < 0x20 || c == '<' || c == '>' || code == 0x7F) {
            // The backslash, the u, four hex digits and the final zero take 7 of the 8 places.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string csvField(std::string_view utf8)
{
    std::string field(utf8);
    // A cell that begins like a formula is taken as text.
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@')) {
        // Goes in before the quoting, so it lands inside the quotes: =A1,B1 becomes "'=A1,B1". A
        // plain -5 becomes '-5 as well.
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

std::string oneDecimal(double value)
{
    char text[32];
    // Rounds and keeps the zero: 66.67 gives 66.7 and 50 gives 50.0.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
