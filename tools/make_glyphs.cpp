// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the glyph table of the PC character set from an 8 x 8 console font
// and the drawings of glyph_drawings.txt:
//
//     make_glyphs <font.psf.gz> <glyph_drawings.txt> <out.cpp>
//
// Each code takes the font glyph of its Unicode character, unless it has a
// drawing of its own. The screen is read back by matching pixels against this
// table, so the run fails, and writes nothing, when two codes other than the
// blanks 0, 32 and 255 would look the same.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "font_reader.h"
#include "score_file/code_page.h"

namespace {

struct Drawing {
    int code = 0;
    Bitmap bitmap{};
};

bool isBlankCode(int code)
{
    return code == 0 || code == 32 || code == 255;
}

std::string codeName(int code)
{
    char text[32];
    std::snprintf(text, sizeof text, "code %d (U+%04X)", code,
                  static_cast<unsigned>(unicodeOfCode(static_cast<unsigned char>(code))));
    return text;
}

std::string lineError(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// One row of a drawing: eight pixels, # for ink and . for the background.
std::optional<std::uint8_t> drawnRow(std::string_view pixels, int line, std::string& error)
{
    if (pixels.size() != kGlyphPx) {
        error = lineError(line, "a row of a drawing is not 8 pixels wide");
        return std::nullopt;
    }
    std::uint8_t row = 0;
    for (int column = 0; column < kGlyphPx; ++column) {
        if (pixels[column] == '#') {
            row |= static_cast<std::uint8_t>(0x80 >> column);
        } else if (pixels[column] != '.') {
            error = lineError(line, "a row of a drawing holds a character other than # and .");
            return std::nullopt;
        }
    }
    return row;
}

std::optional<int> drawingCode(std::string_view digits)
{
    int code = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9' || (code = code * 10 + (digit - '0')) > 255) {
            return std::nullopt;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    return code;
}

// The drawings: a line with the code (and the character, for the reader),
// then eight rows. Blank lines and lines starting with ; are skipped.
std::optional<std::vector<Drawing>> readDrawings(const std::string& text, std::string& error)
{
    std::vector<Drawing> drawings;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    int rowsToCome = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (rowsToCome > 0) {
            const std::optional<std::uint8_t> row = drawnRow(line, lineNumber, error);
            if (!row) {
                return std::nullopt;
            }
            drawings.back().bitmap[kGlyphPx - rowsToCome--] = *row;
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        const std::optional<int> code = drawingCode(line.substr(0, line.find(' ')));
        if (!code) {
            error = lineError(lineNumber, "a drawing starts with its code, 0 to 255");
            return std::nullopt;
        }
        drawings.push_back(Drawing{*code, {}});
        rowsToCome = kGlyphPx;
    }
    if (rowsToCome > 0) {
        error = lineError(lineNumber, "the last drawing has fewer than 8 rows");
        return std::nullopt;
    }
    return drawings;
}

std::optional<std::array<Bitmap, 256>> buildTable(const Font& font, const std::vector<Drawing>& drawings,
                                                  std::string& error)
{
    std::array<std::optional<Bitmap>, 256> own{};
    for (const Drawing& drawing : drawings) {
        if (own[drawing.code]) {
            error = codeName(drawing.code) + " is drawn twice";
            return std::nullopt;
        }
        own[drawing.code] = drawing.bitmap;
    }

    std::array<Bitmap, 256> table{};
    std::array<bool, 256> missing{};
    std::string problems;
    for (int code = 0; code < 256; ++code) {
        if (isBlankCode(code)) {
            continue;
        }
        if (own[code]) {
            table[code] = *own[code];
            continue;
        }
        const auto found = font.glyphOfCharacter.find(unicodeOfCode(static_cast<unsigned char>(code)));
        if (found == font.glyphOfCharacter.end()) {
            problems += "  the font has no glyph for " + codeName(code) + "; draw one\n";
            missing[code] = true;
            continue;
        }
        table[code] = font.glyphs[found->second];
    }

    std::map<Bitmap, int> codeOfBitmap;
    for (int code = 0; code < 256; ++code) {
        if (isBlankCode(code) || missing[code]) {
            continue;
        }
        if (table[code] == Bitmap{}) {
            problems += "  " + codeName(code) + " is blank and would read back as a blank\n";
            continue;
        }
        const auto [at, added] = codeOfBitmap.emplace(table[code], code);
        if (!added) {
            problems +=
                "  " + codeName(at->second) + " and " + codeName(code) + " look the same; draw one of them\n";
        }
    }
    if (!problems.empty()) {
        error = "the glyph table is not sound:\n" + problems;
        return std::nullopt;
    }
    return table;
}

std::string baseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string tableSource(const std::array<Bitmap, 256>& table, std::string_view fontName)
{
    std::ostringstream out;
    out << "// Generated by make_glyphs from " << fontName << "; do not edit.\n"
        << "#include \"platform/glyphs.h\"\n\n"
        << "const std::array<Glyph, 256>& glyphTable()\n{\n"
        << "    static constexpr std::array<Glyph, 256> kGlyphs = {{\n";
    for (int code = 0; code < 256; ++code) {
        out << "        {{";
        for (int row = 0; row < kGlyphPx; ++row) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", table[code][row]);
            out << (row == 0 ? "" : ", ") << byte;
        }
        char comment[32];
        std::snprintf(comment, sizeof comment, "}},  // %d U+%04X\n", code,
                      static_cast<unsigned>(unicodeOfCode(static_cast<unsigned char>(code))));
        out << comment;
    }
    out << "    }};\n    return kGlyphs;\n}\n";
    return out.str();
}

std::optional<std::string> readText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        return std::nullopt;
    }
    return text.str();
}

int fail(const char* path, const std::string& error)
{
    std::fprintf(stderr, "make_glyphs: %s: %s\n", path, error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_glyphs <font.psf.gz> <glyph_drawings.txt> <out.cpp>\n");
        return 2;
    }
    const char* fontPath = argv[1];
    const char* drawingsPath = argv[2];
    const char* outPath = argv[3];
    std::string error;
    std::optional<Font> font;
    if (const std::optional<std::string> data = readGzip(fontPath, error)) {
        font = parseFont(*data, error);
    }
    if (!font) {
        return fail(fontPath, error);
    }
    const std::optional<std::string> drawingsText = readText(drawingsPath);
    if (!drawingsText) {
        return fail(drawingsPath, "cannot read the drawings");
    }
    const std::optional<std::vector<Drawing>> drawings = readDrawings(*drawingsText, error);
    if (!drawings) {
        return fail(drawingsPath, error);
    }
    const std::optional<std::array<Bitmap, 256>> table = buildTable(*font, *drawings, error);
    if (!table) {
        return fail(fontPath, error);
    }

    const std::string source = tableSource(*table, baseName(fontPath));
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::remove(outPath);
        std::fprintf(stderr, "make_glyphs: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
