// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads whole files into memory, from an open stream or by path, and stops soon after a size limit
// is passed. By path, the kind of file is checked before opening and again on the open descriptor,
// and only then are bytes read. Each way out yields either bytes or a reason: an errno, or the
// mark that the name is no regular file.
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

// The bytes of an open descriptor to its end, as `readBytes` reads a stream.
std::optional<std::string> descriptorBytes(int descriptor, std::size_t limit)
{
    std::string bytes;
    char buffer[4096];
    // The result may exceed the limit, which is how a caller sees that a file is too large: with a
    // limit of 5000, a file of 9000 bytes stops after two full reads, at 8192.
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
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
    // fread gives 0 both at the end and on an error; only ferror tells them apart.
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
    // A link put there after lstat makes open fail instead of being followed.
    const int noFollow = links == Links::refused ? O_NOFOLLOW : 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | noFollow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return failure();
    }
    RegularFileBytes read;
    if (::fstat(descriptor, &status) != 0) {
        read = failure();
    } else if (!S_ISREG(status.st_mode)) {
        read = refusal(status);
    } else {
        read.bytes = descriptorBytes(descriptor, limit);
        // errno is taken here because the close below may change it.
        read.error = read.bytes ? 0 : errno;
    }
    ::close(descriptor);
    return read;
}
