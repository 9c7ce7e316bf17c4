// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFileBytes refusal(const struct stat& status)
{
    RegularFileBytes refused;
    if (S_ISDIR(status.st_mode)) {
        refused.error = EISDIR;
    } else {
        refused.notRegular = true;
    }
    return refused;
}

RegularFileBytes failure()
{
    RegularFileBytes failed;
    failed.error = errno;
    return failed;
}

}  // namespace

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

RegularFileBytes readRegularFile(const std::string& path, std::size_t limit, Links links)
{
    struct stat status {};
    const int found =
        links == Links::refused ? ::lstat(path.c_str(), &status) : ::stat(path.c_str(), &status);
    if (found != 0) {
        return failure();
    }
    if (!S_ISREG(status.st_mode)) {
        return refusal(status);
    }
    const int noFollow = links == Links::refused ? O_NOFOLLOW : 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | noFollow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return failure();
    }
    const bool checked = ::fstat(descriptor, &status) == 0;
    std::FILE* file = checked && S_ISREG(status.st_mode) ? ::fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr) {
        const RegularFileBytes refused = checked && !S_ISREG(status.st_mode) ? refusal(status) : failure();
        ::close(descriptor);
        return refused;
    }
    RegularFileBytes read;
    read.bytes = readBytes(file, limit);
    read.error = read.bytes ? 0 : errno;
    std::fclose(file);
    return read;
}
