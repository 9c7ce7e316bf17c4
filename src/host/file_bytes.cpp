/*
 * Gathers an open stream in chunks of 4096 bytes, so the limit can be overshot: with limit 100, a
 * long file can yield 4096.
 */
#include "host/file_bytes.h"

#include <cerrno>

std::optional<std::string> readBytes(std::FILE* file, std::size_t limit)
{
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    if (std::ferror(file) != 0) {
        return std::nullopt;
    }
    return bytes;
}
