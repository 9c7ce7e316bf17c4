// Writes the glyph table of the PC character set from an 8 x 8 console font
// (PSF 1 or 2, gzip-compressed, with a Unicode table):
//
//     make_glyphs <font.psf.gz> <out.cpp>
//
// Each code takes the font glyph of its Unicode character, unless it has its own
// drawing below. The screen is read back by matching pixels against this table,
// so the run fails, and writes nothing, when two codes other than the blanks
// 0, 32 and 255 would look the same.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <zlib.h>

#include "platform/code_page.h"

namespace {

constexpr int kGlyphPx = 8;
using Bitmap = std::array<std::uint8_t, kGlyphPx>;

struct OwnGlyph {
    unsigned char code;
    std::array<std::string_view, kGlyphPx> rows;
};

// Drawings in the font's style: strokes two pixels wide, single box lines in
// columns 3-4 and row 4, double ones in columns 1-2 and 5-6 and rows 3 and 5.
// clang-format off
constexpr OwnGlyph kOwnGlyphs[] = {
    // The font draws these on the glyph of another character (arrows, single
    // box lines), or lacks them.
    {16, {"#.......",
          "###.....",
          "#####...",
          "#######.",
          "#####...",
          "###.....",
          "#.......",
          "........"}},  // ►
    {17, {"......#.",
          "....###.",
          "..#####.",
          "#######.",
          "..#####.",
          "....###.",
          "......#.",
          "........"}},  // ◄
    {30, {"........",
          "........",
          "...##...",
          "..####..",
          ".######.",
          "########",
          "........",
          "........"}},  // ▲
    {31, {"........",
          "........",
          "########",
          ".######.",
          "..####..",
          "...##...",
          "........",
          "........"}},  // ▼
    {158, {"####....",
           "##.##...",
           "##.##.#.",
           "####.###",
           "##....#.",
           "##....#.",
           "##.....#",
           "........"}},  // ₧
    {169, {"........",
           "........",
           "........",
           "#######.",
           "##......",
           "##......",
           "........",
           "........"}},  // ⌐
    {181, {"...##...",
           "...##...",
           "...##...",
           "#####...",
           "...##...",
           "#####...",
           "...##...",
           "...##..."}},  // ╡
    {182, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           "###..##.",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╢
    {183, {"........",
           "........",
           "........",
           "........",
           "#######.",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╖
    {184, {"........",
           "........",
           "........",
           "#####...",
           "...##...",
           "#####...",
           "...##...",
           "...##..."}},  // ╕
    {185, {".##..##.",
           ".##..##.",
           ".##..##.",
           "###..##.",
           ".....##.",
           "###..##.",
           ".##..##.",
           ".##..##."}},  // ╣
    {186, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ║
    {187, {"........",
           "........",
           "........",
           "#######.",
           ".....##.",
           "###..##.",
           ".##..##.",
           ".##..##."}},  // ╗
    {188, {".##..##.",
           ".##..##.",
           ".##..##.",
           "###..##.",
           ".....##.",
           "#######.",
           "........",
           "........"}},  // ╝
    {189, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           "#######.",
           "........",
           "........",
           "........"}},  // ╜
    {190, {"...##...",
           "...##...",
           "...##...",
           "#####...",
           "...##...",
           "#####...",
           "........",
           "........"}},  // ╛
    {198, {"...##...",
           "...##...",
           "...##...",
           "...#####",
           "...##...",
           "...#####",
           "...##...",
           "...##..."}},  // ╞
    {199, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..###",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╟
    {200, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..###",
           ".##.....",
           ".#######",
           "........",
           "........"}},  // ╚
    {201, {"........",
           "........",
           "........",
           ".#######",
           ".##.....",
           ".##..###",
           ".##..##.",
           ".##..##."}},  // ╔
    {202, {".##..##.",
           ".##..##.",
           ".##..##.",
           "###..###",
           "........",
           "########",
           "........",
           "........"}},  // ╩
    {203, {"........",
           "........",
           "........",
           "########",
           "........",
           "###..###",
           ".##..##.",
           ".##..##."}},  // ╦
    {204, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..###",
           ".##.....",
           ".##..###",
           ".##..##.",
           ".##..##."}},  // ╠
    {205, {"........",
           "........",
           "........",
           "########",
           "........",
           "########",
           "........",
           "........"}},  // ═
    {206, {".##..##.",
           ".##..##.",
           ".##..##.",
           "###..###",
           "........",
           "###..###",
           ".##..##.",
           ".##..##."}},  // ╬
    {207, {"...##...",
           "...##...",
           "...##...",
           "########",
           "........",
           "########",
           "........",
           "........"}},  // ╧
    {208, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           "########",
           "........",
           "........",
           "........"}},  // ╨
    {209, {"........",
           "........",
           "........",
           "########",
           "........",
           "########",
           "...##...",
           "...##..."}},  // ╤
    {210, {"........",
           "........",
           "........",
           "........",
           "########",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╥
    {211, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           ".#######",
           "........",
           "........",
           "........"}},  // ╙
    {212, {"...##...",
           "...##...",
           "...##...",
           "...#####",
           "...##...",
           "...#####",
           "........",
           "........"}},  // ╘
    {213, {"........",
           "........",
           "........",
           "...#####",
           "...##...",
           "...#####",
           "...##...",
           "...##..."}},  // ╒
    {214, {"........",
           "........",
           "........",
           "........",
           ".#######",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╓
    {215, {".##..##.",
           ".##..##.",
           ".##..##.",
           ".##..##.",
           "########",
           ".##..##.",
           ".##..##.",
           ".##..##."}},  // ╫
    {216, {"...##...",
           "...##...",
           "...##...",
           "########",
           "...##...",
           "########",
           "...##...",
           "...##..."}},  // ╪

    // The font's drawings of these show other characters (a box line, a
    // fragment, a neighbouring letter), or it lacks them.
    {224, {"........",
           "........",
           ".###.##.",
           "##.###..",
           "##..##..",
           "##.###..",
           ".###.##.",
           "........"}},  // α
    {226, {"#######.",
           ".##...#.",
           ".##.....",
           ".##.....",
           ".##.....",
           ".##.....",
           "####....",
           "........"}},  // Γ
    {227, {"........",
           "........",
           "#######.",
           ".##.##..",
           ".##.##..",
           ".##.##..",
           ".##.##..",
           "........"}},  // π
    {228, {"#######.",
           "##...##.",
           ".##.....",
           "..##....",
           ".##.....",
           "##...##.",
           "#######.",
           "........"}},  // Σ
    {229, {"........",
           "........",
           ".######.",
           "##.##...",
           "##.##...",
           "##.##...",
           ".###....",
           "........"}},  // σ
    {231, {"........",
           "........",
           ".######.",
           "##.##...",
           "...##...",
           "...##...",
           "....##..",
           "........"}},  // τ
    {232, {"..####..",
           "...##...",
           ".######.",
           "##.##.##",
           "##.##.##",
           ".######.",
           "...##...",
           "..####.."}},  // Φ
    {233, {"..###...",
           ".##.##..",
           "##...##.",
           "#######.",
           "##...##.",
           ".##.##..",
           "..###...",
           "........"}},  // Θ
    {234, {"..###...",
           ".##.##..",
           "##...##.",
           "##...##.",
           ".##.##..",
           ".##.##..",
           "###.###.",
           "........"}},  // Ω
    {235, {"..####..",
           ".##.....",
           "..##....",
           ".#####..",
           "##...##.",
           "##...##.",
           ".#####..",
           "........"}},  // δ
    {236, {"........",
           "........",
           ".##..##.",
           "#..##..#",
           "#..##..#",
           ".##..##.",
           "........",
           "........"}},  // ∞
    {237, {"........",
           "......#.",
           ".#####..",
           "##..###.",
           "##.#.##.",
           "###..##.",
           ".#####..",
           "#......."}},  // φ
    {238, {"........",
           "........",
           "..####..",
           ".##.....",
           ".#####..",
           ".##.....",
           "..####..",
           "........"}},  // ε
    {239, {"........",
           "..###...",
           ".##.##..",
           "##...##.",
           "##...##.",
           "##...##.",
           "##...##.",
           "........"}},  // ∩
    {240, {"........",
           ".######.",
           "........",
           ".######.",
           "........",
           ".######.",
           "........",
           "........"}},  // ≡
};
// clang-format on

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

struct Font {
    std::vector<Bitmap> glyphs;
    // Only single characters count; the font's character sequences are skipped.
    std::unordered_map<char32_t, std::size_t> glyphOfCharacter;
};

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
    const bool failed = read < 0;
    gzclose(file);
    if (failed) {
        error = "cannot read the font (not gzip data?)";
        return std::nullopt;
    }
    return data;
}

std::uint32_t littleEndian(std::string_view data, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    }
    return value;
}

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
    font.glyphOfCharacter.emplace(character, glyph);
}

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
    std::size_t at = kHeaderBytes + count * kGlyphPx;
    if (data.size() < at) {
        error = "the font is truncated";
        return false;
    }
    readBitmaps(data, kHeaderBytes, count, font);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (data.size() - at < 2) {
                error = "the font's Unicode table is truncated";
                return false;
            }
            const std::uint32_t entry = littleEndian(data, at, 2);
            at += 2;
            if (entry == 0xFFFF) {
                break;
            }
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
    if (length == 0 || data.size() - at < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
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
                ++at;
            } else if (!inSequences) {
                addCharacter(font, *character, glyph);
            }
        }
    }
    return true;
}

std::optional<Font> parseFont(std::string_view data, std::string& error)
{
    Font font;
    bool parsed = false;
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

std::optional<Bitmap> ownBitmap(const OwnGlyph& own, std::string& error)
{
    Bitmap bitmap{};
    for (int row = 0; row < kGlyphPx; ++row) {
        const std::string_view pixels = own.rows[row];
        if (pixels.size() != kGlyphPx) {
            error = "the drawing of " + codeName(own.code) + " has a row not 8 pixels wide";
            return std::nullopt;
        }
        for (int column = 0; column < kGlyphPx; ++column) {
            if (pixels[column] == '#') {
                bitmap[row] |= static_cast<std::uint8_t>(0x80 >> column);
            } else if (pixels[column] != '.') {
                error = "the drawing of " + codeName(own.code) + " holds a character other than # and .";
                return std::nullopt;
            }
        }
    }
    return bitmap;
}

std::optional<std::array<Bitmap, 256>> buildTable(const Font& font, std::string& error)
{
    std::array<std::optional<Bitmap>, 256> own{};
    for (const OwnGlyph& glyph : kOwnGlyphs) {
        if (own[glyph.code]) {
            error = codeName(glyph.code) + " is drawn twice";
            return std::nullopt;
        }
        own[glyph.code] = ownBitmap(glyph, error);
        if (!own[glyph.code]) {
            return std::nullopt;
        }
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_glyphs <font.psf.gz> <out.cpp>\n");
        return 2;
    }
    std::string error;
    std::optional<Font> font;
    if (const std::optional<std::string> data = readGzip(argv[1], error)) {
        font = parseFont(*data, error);
    }
    std::optional<std::array<Bitmap, 256>> table;
    if (font) {
        table = buildTable(*font, error);
    }
    if (!table) {
        std::fprintf(stderr, "make_glyphs: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    const std::string source = tableSource(*table, baseName(argv[1]));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::remove(argv[2]);
        std::fprintf(stderr, "make_glyphs: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
