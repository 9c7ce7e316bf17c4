// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/zip_archive.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint16_t kVersion = 20;         // 2.0: what stored entries need
constexpr std::uint16_t kUtf8Names = 1 << 11;  // general purpose flag 11
// 1 January 1980, 00:00, the earliest date the format has: the files' own
// dates are on their line 1.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// CRC-32 as zip has it (the polynomial 0xEDB88320, reflected, starting and
// ending inverted), a byte at a time from a table of the 256 bytes' remainders.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder & 1) != 0 ? 0xedb88320 ^ (remainder >> 1) : remainder >> 1;
        }
        table[byte] = remainder;
    }
    return table;
}();

std::uint32_t crc32Of(std::string_view bytes)
{
    std::uint32_t crc = 0xffffffff;
    for (const char c : bytes) {
        crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xff] ^ (crc >> 8);
    }
    return crc ^ 0xffffffff;
}

void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The fields that the local and the central header share, from the version
// needed on.
void putCommon(std::string& out, const ArchivedFile& file, std::uint32_t crc)
{
    put16(out, kVersion);
    put16(out, kUtf8Names);
    put16(out, 0);  // stored
    put16(out, 0);  // time
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    put16(out, static_cast<std::uint32_t>(file.name.size()));
    put16(out, 0);  // extra field
}

}  // namespace

std::string zipArchive(const std::vector<ArchivedFile>& files)
{
    std::string archive;
    std::string directory;
    for (const ArchivedFile& file : files) {
        const std::uint32_t crc = crc32Of(file.bytes);
        const auto offset = static_cast<std::uint32_t>(archive.size());
        put32(archive, kLocalHeader);
        putCommon(archive, file, crc);
        archive += file.name;
        archive += file.bytes;

        put32(directory, kCentralHeader);
        put16(directory, kVersion);  // made by
        putCommon(directory, file, crc);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += file.name;
    }
    const auto directoryAt = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, kEndOfDirectory);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(files.size()));
    put16(archive, static_cast<std::uint32_t>(files.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0);
    return archive;
}
