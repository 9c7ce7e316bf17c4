#include "host/posix_file_system.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file_bytes.h"
#include "host/unsaved_scores.h"

namespace {

// No score file comes near this; a larger file is no score file.
constexpr std::size_t kLargestLookedAtBytes = 64 * 1024;

}  // namespace

// Only a regular file is read: anything else of the name (a directory, a
// device, a link, which is never followed) is never opened, and a file swapped
// for a named pipe in between does not hang the program (O_NONBLOCK).
std::optional<std::string> PosixFileSystem::fileContents(const std::string& diskName)
{
    struct stat status {};
    if (::lstat(diskName.c_str(), &status) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::string());
    }
    if (!S_ISREG(status.st_mode)) {
        return std::string();
    }
    const int descriptor =
        ::open(diskName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::string();
    }
    std::FILE* file =
        ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? ::fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr) {
        ::close(descriptor);
        return std::string();
    }
    const std::optional<std::string> bytes = readBytes(file, kLargestLookedAtBytes);
    std::fclose(file);
    if (!bytes || bytes->size() > kLargestLookedAtBytes) {
        return std::string();
    }
    return bytes;
}

OpenedFile PosixFileSystem::createFile(const std::string& diskName, Existing existing)
{
    auto file = std::make_unique<PendingFile>(".", diskName, existing);
    // The file enters the map only once its temporary file exists; a failure gives -1, which no
    // open file has, since handles start at 1.
    if (const FileResult created = file->create(); !created) {
        return {-1, created.error};
    }
    // Handles count up and are not reused, so one kept after its file was closed gets EBADF rather
    // than another file.
    const int handle = nextHandle_++;
    pending_.emplace(handle, std::move(file));
    return {handle, 0};
}

WrittenBytes PosixFileSystem::writeBytes(int handle, std::string_view bytes)
{
    const auto found = pending_.find(handle);
    if (found == pending_.end()) {
        return {0, EBADF};
    }
    // One write may take fewer bytes than given; the count returned says how many.
    return found->second->write(bytes);
}

FileResult PosixFileSystem::closeFile(int handle)
{
    const auto found = pending_.find(handle);
    if (found == pending_.end()) {
        return {EBADF};
    }
    // Moved out before the erase, which would otherwise destroy the PendingFile and its temporary
    // file with it. The handle is gone whatever putInPlace returns.
    const std::unique_ptr<PendingFile> file = std::move(found->second);
    pending_.erase(found);
    return file->putInPlace();
}

void PosixFileSystem::discardFile(int handle)
{
    // The PendingFile's destructor closes and removes the temporary file; an unknown handle
    // changes nothing.
    pending_.erase(handle);
}

void PosixFileSystem::keepLostFile(const LostFile& file)
{
    const std::string said = keepUnsavedScore(file, unsavedScoresFolder(), currentFolderShown());
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
}
