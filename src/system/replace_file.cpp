// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "system/earlier_files.h"
#include "system/take_name.h"
#include "system/temporary_files.h"

namespace {

// Tries of a temporary name that another program holds already.
constexpr int kTemporaryNameTries = 100;

template <typename Call>
int retriedOnInterrupt(Call call)
{
    int result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Only a regular file may be replaced: a directory, a link (never followed) or
// a device of that name is refused before anything is written.
int refusalOfWhatIsThere(const std::string& path, Existing existing)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (existing == Existing::keep) {
        return EEXIST;
    }
    if (S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (S_ISLNK(status.st_mode)) {
        return ELOOP;
    }
    return S_ISREG(status.st_mode) ? 0 : EACCES;
}

}  // namespace

FileResult syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return {errno};
    }
    const int synced = retriedOnInterrupt([&] { return ::fsync(descriptor); });
    const int error = synced < 0 && errno != EINVAL ? errno : 0;
    ::close(descriptor);
    return {error};
}

PendingFile::PendingFile(std::string folder, std::string name, Existing existing)
    : folder_(std::move(folder)), name_(std::move(name)), existing_(existing)
{
}

PendingFile::~PendingFile()
{
    discard();
}

std::string PendingFile::pathOf(const std::string& name) const
{
    return folder_ + "/" + name;
}

FileResult PendingFile::create()
{
    if (const int refused = refusalOfWhatIsThere(pathOf(name_), existing_)) {
        return {refused};
    }
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::string temporary = temporaryFileName(name_, attempt);
        descriptor_ =
            ::open(pathOf(temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            temporaryName_ = temporary;
            return {};
        }
        if (errno != EEXIST) {
            return {errno};
        }
    }
    return {EEXIST};
}

WrittenBytes PendingFile::write(std::string_view bytes)
{
    ssize_t written = 0;
    do {
        written = ::write(descriptor_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(written), 0};
}

FileResult PendingFile::writeWhole(std::string_view bytes)
{
    while (!bytes.empty()) {
        const WrittenBytes written = write(bytes);
        if (!written) {
            return {written.error};
        }
        // A write that takes nothing means the disk is full.
        if (written.count == 0) {
            return {ENOSPC};
        }
        bytes.remove_prefix(written.count);
    }
    return {};
}

FileResult PendingFile::sync()
{
    if (retriedOnInterrupt([&] { return ::fsync(descriptor_); }) < 0) {
        return {errno};
    }
    synced_ = true;
    return {};
}

FileResult PendingFile::putInPlace(FolderSync folderSync)
{
    int error = synced_ ? 0 : sync().error;
    // The descriptor is gone after close even when it reports EINTR, and the
    // data was synced before, so EINTR is not a failure.
    if (::close(descriptor_) < 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    descriptor_ = -1;
    if (error == 0) {
        error = takePlace();
    }
    if (error != 0) {
        discard();
        return {error};
    }
    temporaryName_.clear();
    return folderSync == FolderSync::now ? syncFolder(folder_) : FileResult{};
}

// A name to keep is taken only while nothing holds it, in one step, so that
// of two writers one is refused; a name to replace is replaced whole.
int PendingFile::takePlace()
{
    const std::string temporary = pathOf(temporaryName_);
    const std::string path = pathOf(name_);
    if (existing_ == Existing::keep) {
        return takeName(temporary, path).error;
    }
    if (const int refused = refusalOfWhatIsThere(path, existing_)) {
        return refused;
    }
    if (existing_ == Existing::keepEarlier) {
        return replaceKeepingEarlier(folder_, temporaryName_, name_).error;
    }
    return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

void PendingFile::discard()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryName_.empty()) {
        ::unlink(pathOf(temporaryName_).c_str());
        temporaryName_.clear();
    }
}

FileResult replaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                       Existing existing)
{
    PendingFile file(folder, name, existing);
    if (const FileResult created = file.create(); !created) {
        return created;
    }
    if (const FileResult written = file.writeWhole(bytes); !written) {
        return written;
    }
    return file.putInPlace();
}
