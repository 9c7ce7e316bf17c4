#include "platform/screen_reader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "platform/glyphs.h"

namespace {

// A cell's 64 pixels as bits, row 0 in the top byte, the left pixel of a row
// in its top bit: the same order as a glyph's bytes.
using CellBits = std::uint64_t;

CellBits bitsOfGlyph(const Glyph& glyph)
{
    CellBits bits = 0;
    for (const std::uint8_t row : glyph) {
        bits = (bits << 8) | row;
    }
    return bits;
}

// The drawn glyphs sorted by their bits. Blank glyphs are left out: a cell
// without text pixels reads as 32 before the search.
class GlyphIndex {
public:
    GlyphIndex()
    {
        const std::array<Glyph, 256>& glyphs = glyphTable();
        for (int code = 0; code < 256; ++code) {
            const CellBits bits = bitsOfGlyph(glyphs[code]);
            if (bits != 0) {
                entries_[size_++] = {bits, code};
            }
        }
        std::sort(entries_.begin(), entries_.begin() + size_);
    }

    int codeOf(CellBits bits) const
    {
        const auto end = entries_.begin() + size_;
        const auto found = std::lower_bound(entries_.begin(), end, bits,
                                            [](const Entry& entry, CellBits wanted) {
                                                return entry.first < wanted;
                                            });
        return found != end && found->first == bits ? found->second : kNoGlyph;
    }

private:
    using Entry = std::pair<CellBits, int>;
    std::array<Entry, 256> entries_{};
    std::ptrdiff_t size_ = 0;
};

const GlyphIndex& glyphIndex()
{
    static const GlyphIndex index;
    return index;
}

CellBits cellBits(const Framebuffer& framebuffer, int row, int column, int textColour)
{
    const auto ink = static_cast<std::uint8_t>(textColour);
    const std::uint8_t* line =
        &framebuffer.pixels[static_cast<std::size_t>(kCellPx * (row - 1)) * kScreenWidthPx + kCellPx * (column - 1)];
    CellBits bits = 0;
    for (int dy = 0; dy < kCellPx; ++dy, line += kScreenWidthPx) {
        for (int dx = 0; dx < kCellPx; ++dx) {
            bits = (bits << 1) | static_cast<CellBits>(line[dx] == ink);
        }
    }
    return bits;
}

int codeOfCell(const GlyphIndex& index, const Framebuffer& framebuffer, int row, int column, int textColour)
{
    const CellBits bits = cellBits(framebuffer, row, column, textColour);
    return bits == 0 ? ' ' : index.codeOf(bits);
}

}  // namespace

int cellCode(const Framebuffer& framebuffer, int row, int column, int textColour)
{
    assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns);
    return codeOfCell(glyphIndex(), framebuffer, row, column, textColour);
}

std::string rowText(const Framebuffer& framebuffer, int row, int textColour)
{
    assert(row >= 1 && row <= kTextRows);
    const GlyphIndex& index = glyphIndex();
    std::string text(kTextColumns, '\0');
    for (int column = 1; column <= kTextColumns; ++column) {
        const int code = codeOfCell(index, framebuffer, row, column, textColour);
        if (code != kNoGlyph) {
            text[column - 1] = static_cast<char>(code);
        }
    }
    return text;
}
