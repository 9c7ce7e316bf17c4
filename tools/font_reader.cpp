// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_reader.h"

#include <zlib.h>

namespace {

// Builds the value from the highest byte down: FE FF gives 0xFFFE. Nothing is checked here, so the
// caller must know that the bytes are there.
std::uint32_t littleEndian(std::string_view data, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        // Without the cast a byte above 0x7F could be negative and fill the upper bits.
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    }
    return value;
}

// One byte is one row of eight pixels. Glyphs are appended in file order, so the index in
// font.glyphs is the number the table refers to. The caller checks first that count * 8 bytes
// follow.
void readBitmaps(std::string_view data, std::size_t at, std::size_t count, Font& font)
{
    for (std::size_t i = 0; i < count; ++i) {
        Bitmap bitmap{};
        for (int row = 0; row < kGlyphPx; ++row) {
            bitmap[row] = static_cast<std::uint8_t>(data[at + i * kGlyphPx + row]);
        }
        font.glyphs.push_back(bitmap);
    }
}

void addCharacter(Font& font, char32_t character, std::size_t glyph)
{
    // emplace keeps what is there: a character listed for two glyphs stays with the first.
    font.glyphOfCharacter.emplace(character, glyph);
}

// Needs the four header bytes, which parseFont has checked. On failure the font may be partly
// filled, and parseFont drops it.
bool parsePsf1(std::string_view data, Font& font, std::string& error)
{
    constexpr std::size_t kHeaderBytes = 4;
    const auto mode = static_cast<unsigned char>(data[2]);
    const auto heightPx = static_cast<unsigned char>(data[3]);
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    if (heightPx != kGlyphPx) {
        error = "the font's glyphs are not 8 pixels high";
        return false;
    }
    if ((mode & 0x02) == 0) {
        error = "the font has no Unicode table";
        return false;
    }
    // Where the table begins: 4 + 256 * 8 = 2052, or 4100 with 512 glyphs.
    std::size_t at = kHeaderBytes + count * kGlyphPx;
    if (data.size() < at) {
        error = "the font is truncated";
        return false;
    }
    readBitmaps(data, kHeaderBytes, count, font);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            // The position never passes the end, as it moves by two only after two bytes were
            // found, so the subtraction cannot wrap below zero.
            if (data.size() - at < 2) {
                error = "the font's Unicode table is truncated";
                return false;
            }
            const std::uint32_t entry = littleEndian(data, at, 2);
            at += 2;
            if (entry == 0xFFFF) {
                break;
            }
            // What follows this mark, up to the end of the entry, are sequences of characters that
            // share the glyph only together. Their members must not be entered singly.
            if (entry == 0xFFFE) {
                inSequences = true;
            } else if (!inSequences) {
                addCharacter(font, static_cast<char32_t>(entry), glyph);
            }
        }
    }
    return true;
}

// One UTF-8 character of the table at data[at]; the font was made by its own
// tools, so a malformed byte just ends the entry.
std::optional<char32_t> tableCharacter(std::string_view data, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(data[at]);
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    // A continuation byte or a lead of 0xF8 and above has length 0. The position is left as it
    // was, and the caller has to move on.
    if (length == 0 || data.size() - at < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    // The mask keeps the lead byte's payload: for two bytes 0x7F >> 2 = 0x1F. C3 A9 gives 3, then
    // 3 * 64 + 0x29 = 0xE9.
    std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(data[at + i]) & 0x3F);
    }
    at += length;
    return static_cast<char32_t>(value);
}

bool parsePsf2(std::string_view data, Font& font, std::string& error)
{
    constexpr std::size_t kHeaderBytes = 32;
    if (data.size() < kHeaderBytes) {
        error = "the font is truncated";
        return false;
    }
    // The glyphs are looked for where the header says it ends, so a header longer than 32 bytes is
    // read too.
    const std::uint32_t headerBytes = littleEndian(data, 8, 4);
    const std::uint32_t flags = littleEndian(data, 12, 4);
    const std::uint32_t count = littleEndian(data, 16, 4);
    const std::uint32_t glyphBytes = littleEndian(data, 20, 4);
    const std::uint32_t heightPx = littleEndian(data, 24, 4);
    const std::uint32_t widthPx = littleEndian(data, 28, 4);
    if (heightPx != kGlyphPx || widthPx != kGlyphPx || glyphBytes != kGlyphPx) {
        error = "the font's glyphs are not 8 x 8 pixels";
        return false;
    }
    if ((flags & 0x01) == 0) {
        error = "the font has no Unicode table";
        return false;
    }
    // The count comes from the file and drives the loops below, so it is bounded and its bitmaps
    // must be present before any is read.
    if (count > 65536 || data.size() < headerBytes + std::size_t{count} * kGlyphPx) {
        error = "the font is truncated";
        return false;
    }
    readBitmaps(data, headerBytes, count, font);
    std::size_t at = headerBytes + std::size_t{count} * kGlyphPx;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (at >= data.size()) {
                error = "the font's Unicode table is truncated";
                return false;
            }
            const auto byte = static_cast<unsigned char>(data[at]);
            // 0xFF and 0xFE occur in no UTF-8 character, so both marks can be tested for before
            // decoding.
            if (byte == 0xFF) {
                ++at;
                break;
            }
            if (byte == 0xFE) {
                ++at;
                inSequences = true;
                continue;
            }
            const std::optional<char32_t> character = tableCharacter(data, at);
            if (!character) {
                // tableCharacter did not move, so one byte is skipped here; otherwise the loop
                // would stay on it for ever. The entry itself goes on.
                ++at;
            } else if (!inSequences) {
                addCharacter(font, *character, glyph);
            }
        }
    }
    return true;
}

}  // namespace

// Unpacks the whole file into memory. A file without a gzip header comes back unchanged, so an
// unpacked font can be read as well.
std::optional<std::string> readGzip(const char* path, std::string& error)
{
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        error = "cannot open the font";
        return std::nullopt;
    }
    std::string data;
    char buffer[16384];
    int read = 0;
    while ((read = gzread(file, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<std::size_t>(read));
    }
    // The loop ends on 0 at the end of the data and on a negative number for an error. After an
    // error the part already unpacked is not returned.
    const bool failed = read < 0;
    gzclose(file);
    if (failed) {
        error = "cannot read the font (not gzip data?)";
        return std::nullopt;
    }
    return data;
}

// Chooses the parser by the signature. The error is written only when the result is empty; on
// success it keeps what it held.
std::optional<Font> parseFont(std::string_view data, std::string& error)
{
    Font font;
    bool parsed = false;
    // parsePsf1 reads the mode and the height from bytes 2 and 3 without a check, so four bytes
    // are asked for although the signature has two.
    if (data.size() >= 4 && data.substr(0, 2) == "\x36\x04") {
        parsed = parsePsf1(data, font, error);
    } else if (data.size() >= 4 && data.substr(0, 4) == "\x72\xB5\x4A\x86") {
        parsed = parsePsf2(data, font, error);
    } else {
        error = "the font is no PSF font";
    }
    if (!parsed) {
        return std::nullopt;
    }
    return font;
}
