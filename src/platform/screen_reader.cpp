// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_reader.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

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

// The drawn glyphs in an open-addressed hash table keyed by their bits. Blank
// glyphs are left out: a cell without text pixels reads as 32 before the search.
class GlyphIndex {
public:
    GlyphIndex()
    {
        const std::array<Glyph, 256>& glyphs = glyphTable();
        for (int code = 0; code < 256; ++code) {
            const CellBits bits = bitsOfGlyph(glyphs[code]);
            if (bits == 0) {
                continue;
            }
            std::size_t slot = slotOf(bits);
            while (slots_[slot].code != kNoGlyph) {
                slot = (slot + 1) % kSlots;
            }
            slots_[slot] = {bits, code};
        }
    }

    int codeOf(CellBits bits) const
    {
        for (std::size_t slot = slotOf(bits);; slot = (slot + 1) % kSlots) {
            if (slots_[slot].bits == bits || slots_[slot].code == kNoGlyph) {
                return slots_[slot].code;
            }
        }
    }

private:
    // Four times the glyphs: most searches end at the first slot.
    static constexpr int kSlotBits = 10;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

    struct Slot {
        CellBits bits = 0;
        int code = kNoGlyph;
    };

    static std::size_t slotOf(CellBits bits)
    {
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15) >> (64 - kSlotBits));
    }

    std::array<Slot, kSlots> slots_{};
};

const GlyphIndex& glyphIndex()
{
    static const GlyphIndex index;
    return index;
}

[[maybe_unused]] std::uint64_t byteSwapped(std::uint64_t word)
{
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) {
        swapped = (swapped << 8) | (word & 0xFF);
    }
    return swapped;
}

// Eight pixels at a time: pixel dx goes into byte dx of a word, the pixels of
// the ink become zero bytes, and their top bits are gathered into one byte
// with the left pixel on top.
CellBits cellBits(const Framebuffer& framebuffer, int row, int column, int textColour)
{
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kTopBits = 0x8080808080808080;
    constexpr std::uint64_t kGather = 0x8040201008040201;
    const std::uint64_t ink = kEveryByte * static_cast<std::uint8_t>(textColour);
    const std::uint8_t* line =
        &framebuffer
             .pixels[static_cast<std::size_t>(kCellPx * (row - 1)) * kScreenWidthPx + kCellPx * (column - 1)];
    CellBits bits = 0;
    for (int dy = 0; dy < kCellPx; ++dy, line += kScreenWidthPx) {
        std::uint64_t word = 0;
        std::memcpy(&word, line, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            word = byteSwapped(word);
        }
        const std::uint64_t differs = word ^ ink;
        const std::uint64_t nonZero = (((differs & kLowBits) + kLowBits) | differs) & kTopBits;
        const std::uint64_t inkTops = (nonZero ^ kTopBits) >> 7;
        bits = (bits << 8) | ((inkTops * kGather) >> 56);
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
