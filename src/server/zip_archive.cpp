// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/zip_archive.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kVersion = 20;       // 2.0: what stored entries need
constexpr std::uint16_t kZip64Version = 45;  // 4.5: ZIP64's records
// The end record's fields that say "in the ZIP64 record instead".
constexpr std::uint16_t kMost16 = 0xffff;
constexpr std::uint32_t kMost32 = 0xffffffff;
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

void put64(std::string& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value & kMost32));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// A 16-bit field, or all ones when the value is in the ZIP64 records.
std::uint16_t field16(std::uint64_t value)
{
    return value < kMost16 ? static_cast<std::uint16_t>(value) : kMost16;
}

std::uint32_t field32(std::uint64_t value)
{
    return value < kMost32 ? static_cast<std::uint32_t>(value) : kMost32;
}

// The fields that the local and the central header share, from the version
// needed on.
void putCommon(std::string& out, const ArchivedFile& file, std::uint32_t crc, std::uint16_t version,
               std::uint16_t extraBytes)
{
    put16(out, version);
    put16(out, kUtf8Names);
    put16(out, 0);  // stored
    put16(out, 0);  // time
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    put16(out, static_cast<std::uint32_t>(file.name.size()));
    put16(out, extraBytes);
}

// Past 65 535 entries or 4 GiB the end record's fields cannot hold the
// directory's place and size: the ZIP64 record and its locator hold them.
void putEnd(std::string& archive, std::uint64_t entries, std::uint64_t directoryBytes,
            std::uint64_t directoryAt)
{
    const std::uint64_t zip64At = archive.size();
    if (entries >= kMost16 || directoryBytes >= kMost32 || directoryAt >= kMost32) {
        put32(archive, kZip64EndOfDirectory);
        put64(archive, 44);  // the record's size after this field
        put16(archive, kZip64Version);
        put16(archive, kZip64Version);
        put32(archive, 0);  // this disk
        put32(archive, 0);  // the directory's disk
        put64(archive, entries);
        put64(archive, entries);
        put64(archive, directoryBytes);
        put64(archive, directoryAt);
        put32(archive, kZip64Locator);
        put32(archive, 0);
        put64(archive, zip64At);
        put32(archive, 1);  // disks
    }
    put32(archive, kEndOfDirectory);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, field16(entries));
    put16(archive, field16(entries));
    put32(archive, field32(directoryBytes));
    put32(archive, field32(directoryAt));
    put16(archive, 0);
}

}  // namespace

std::string zipArchive(const std::vector<ArchivedFile>& files)
{
    std::string archive;
    std::string directory;
    for (const ArchivedFile& file : files) {
        const std::uint32_t crc = crc32Of(file.bytes);
        const std::uint64_t offset = archive.size();
        put32(archive, kLocalHeader);
        putCommon(archive, file, crc, kVersion, 0);
        archive += file.name;
        archive += file.bytes;

        // An entry past 4 GiB has its place in a ZIP64 extra field.
        const bool far = offset >= kMost32;
        put32(directory, kCentralHeader);
        put16(directory, far ? kZip64Version : kVersion);  // made by
        putCommon(directory, file, crc, far ? kZip64Version : kVersion, far ? 12 : 0);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, field32(offset));
        directory += file.name;
        if (far) {
            put16(directory, kZip64Extra);
            put16(directory, 8);
            put64(directory, offset);
        }
    }
    const std::uint64_t directoryAt = archive.size();
    archive += directory;
    putEnd(archive, files.size(), directory.size(), directoryAt);
    return archive;
}
