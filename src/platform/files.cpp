#include "platform/files.h"

#include <cerrno>

#include "platform/run_time_errors.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"

namespace {

constexpr int kLowestFileNumber = 1;
constexpr int kHighestFileNumber = 255;

}  // namespace

// Only files are created, so a missing part of the path is "path not found"
// rather than "file not found". A name that is a directory or a symbolic link
// (refused by O_NOFOLLOW) is denied access. A missing or disconnected device
// is "drive not ready", a corrupted file system a media error.
int errorCodeOfErrno(int error)
{
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case ELOOP:
            return kAccessDenied;
        case EROFS:
            return kWriteProtected;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        case EMFILE:
        case ENFILE:
            return kTooManyFiles;
        case EIO:
            return kDeviceError;
        case ENOMEM:
            return kOutOfMemory;
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
            return kDriveNotReady;
#ifdef EUCLEAN
        case EUCLEAN:
            return kMediaError;
#endif
        default:
            return kOtherSystemFailure;
    }
}

int OutputFiles::openOutput(std::string_view name, int fileNumber)
{
    if (name.empty()) {
        return kEmptyFileName;
    }
    if (fileNumber < kLowestFileNumber || fileNumber > kHighestFileNumber) {
        return kFileNumberNotOpen;
    }
    if (open_.count(fileNumber) != 0) {
        return kFileNumberOpen;
    }
    OutputFile file;
    file.fileNumber = fileNumber;
    file.fileName = diskFileName(name);
    file.handle = fileSystem_.createFile(file.fileName);
    if (file.handle < 0) {
        return errorCodeOfErrno(-file.handle);
    }
    open_.emplace(fileNumber, std::move(file));
    return 0;
}

int OutputFiles::writeText(int fileNumber, std::string_view text)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return kFileNumberNotOpen;
    }
    return write(found->second, text);
}

int OutputFiles::nextZone(int fileNumber)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return kFileNumberNotOpen;
    }
    OutputFile& file = found->second;
    const std::string blanks(zoneFill(static_cast<std::size_t>(file.lineLength)), ' ');
    return write(file, blanks);
}

int OutputFiles::endRecord(int fileNumber)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return kFileNumberNotOpen;
    }
    OutputFile& file = found->second;
    const int result = write(file, "\r\n");
    file.lineLength = 0;
    return result;
}

int OutputFiles::closeFile(int fileNumber)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return 0;
    }
    const int handle = found->second.handle;
    open_.erase(found);
    const int synced = fileSystem_.syncFile(handle);
    const int closed = fileSystem_.closeFile(handle);
    if (synced < 0) {
        return errorCodeOfErrno(-synced);
    }
    if (closed < 0) {
        return errorCodeOfErrno(-closed);
    }
    return 0;
}

int OutputFiles::closeAll()
{
    int firstError = 0;
    while (!open_.empty()) {
        const int result = closeFile(open_.begin()->first);
        if (firstError == 0) {
            firstError = result;
        }
    }
    return firstError;
}

const OutputFile* OutputFiles::find(int fileNumber) const
{
    const auto found = open_.find(fileNumber);
    return found == open_.end() ? nullptr : &found->second;
}

// A short write is tried again with the rest; only a write that takes nothing
// means the disk is full. The bytes already written stay in the file.
int OutputFiles::write(OutputFile& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const long written = fileSystem_.writeBytes(file.handle, bytes.data(), bytes.size());
        if (written < 0) {
            return errorCodeOfErrno(static_cast<int>(-written));
        }
        if (written == 0) {
            return kDiskFull;
        }
        file.lineLength += static_cast<int>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}
