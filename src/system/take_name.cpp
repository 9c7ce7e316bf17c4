// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/take_name.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Moves a file to another name, either only while nothing holds that name (takeName) or in the
// place of the file that holds it (replaceName). takeName goes through the ways in the order of
// TakeWay, from a single rename down to a copy of the bytes, and passes to the next one only on an
// error that refusedByFileSystem counts as a refusal; success or another error ends the search.
// The helpers return 0 or an errno value, which the two public functions hand on as a FileResult.
constexpr std::size_t kCopyBlockBytes = 64 * 1024;

// The errors by which a file system says it has no such operation.
bool refusedByFileSystem(int error)
{
    // EEXIST must stay out of this list: it means the name is held, which is takeName's answer and
    // no reason to try another way.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM ||
           error == EMLINK;
}

int renameWithoutReplace(const std::string& from, const std::string& to)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
    (void)from;
    (void)to;
    // Counts as a refusal, so takeName goes on to the hard link.
    return ENOSYS;
#endif
}

int linkThenUnlink(const std::string& from, const std::string& to)
{
    // link() itself fails with EEXIST when `to` is held, so checking the name and taking it are
    // one step.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

// Writes all of `bytes` to `descriptor`.
int writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of 0 bytes sets no errno; it is reported as a full disk rather than tried
            // again without end.
            return written < 0 ? errno : ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int copyInto(int source, int target)
{
    char block[kCopyBlockBytes];
    for (;;) {
        const ssize_t read = ::read(source, block, sizeof block);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return errno;
        }
        if (read == 0) {
            // The copy is synced before exclusiveCopy removes the source, which until then is the
            // only whole file.
            return ::fsync(target) == 0 ? 0 : errno;
        }
        if (const int error = writeAll(target, std::string_view(block, static_cast<std::size_t>(read)))) {
            return error;
        }
    }
}

// A name created exclusively is taken; what failed to be copied into it is
// removed again, so that the name is free as before.
int exclusiveCopy(const std::string& from, const std::string& to)
{
    const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) {
        return errno;
    }
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (target < 0) {
        // Nothing is unlinked here: with EEXIST the name `to` belongs to another file. errno is
        // saved because close() may change it.
        const int error = errno;
        ::close(source);
        return error;
    }
    int error = copyInto(source, target);
    ::close(source);
    // An error of the copy itself is kept over one from close().
    if (::close(target) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    ::unlink(error == 0 ? from.c_str() : to.c_str());
    return error;
}

int takeBy(TakeWay way, const std::string& from, const std::string& to)
{
    switch (way) {
        case TakeWay::renameWithoutReplace:
            return renameWithoutReplace(from, to);
        case TakeWay::linkThenUnlink:
            return linkThenUnlink(from, to);
        case TakeWay::exclusiveCopy:
            return exclusiveCopy(from, to);
    }
    return ENOSYS;
}

}  // namespace

FileResult takeName(const std::string& from, const std::string& to, TakeWay first)
{
    int error = 0;
    // From linkThenUnlink, an EPERM leads on to exclusiveCopy; if that is refused too, its error
    // is the result.
    for (int way = static_cast<int>(first); way <= static_cast<int>(TakeWay::exclusiveCopy); ++way) {
        error = takeBy(static_cast<TakeWay>(way), from, to);
        if (!refusedByFileSystem(error)) {
            break;
        }
    }
    return {error};
}

FileResult replaceName(const std::string& from, const std::string& to, bool& swapped)
{
    swapped = false;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        swapped = true;
        return {};
    }
    // ENOENT must return here, since the plain rename below would succeed with `to` gone and
    // create it.
    if (!refusedByFileSystem(errno)) {
        return {errno};
    }
#endif
    return {::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno};
}
