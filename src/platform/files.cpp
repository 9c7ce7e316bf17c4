// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <cerrno>
#include <utility>

#include "platform/run_time_errors.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"

namespace {

constexpr int kLowestFileNumber = 1;
constexpr int kHighestFileNumber = 255;
// Names a file may find taken, one after the other, before it gives up.
constexpr int kNamesTaken = 100;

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

int OutputFiles::openOutput(std::string_view name, int fileNumber, Existing existing, NameTaken nameTaken)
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
    OutputFile& file = open_[fileNumber];
    file.fileNumber = fileNumber;
    file.fileName = diskFileName(name);
    file.nameTaken = std::move(nameTaken);
    const OpenedFile opened = fileSystem_.createFile(file.fileName, existing);
    if (!opened) {
        file.failure = opened.error;
        return errorCodeOfErrno(opened.error);
    }
    file.handle = opened.handle;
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
    return write(file, std::string(zoneFill(static_cast<std::size_t>(file.lineLength)), ' '));
}

int OutputFiles::endRecord(int fileNumber)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return kFileNumberNotOpen;
    }
    OutputFile& file = found->second;
    const int result = write(file, kLineEnd);
    file.lineLength = 0;
    return result;
}

int OutputFiles::closeFile(int fileNumber)
{
    const auto found = open_.find(fileNumber);
    if (found == open_.end()) {
        return 0;
    }
    OutputFile file = std::move(found->second);
    open_.erase(found);
    file.failure = putInPlace(file).error;
    if (file.failure == 0) {
        return 0;
    }
    lost_.push_back({file.fileName, file.failure, std::move(file.bytes), {}});
    return errorCodeOfErrno(lost_.back().error);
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

std::vector<LostFile> OutputFiles::takeLostFiles()
{
    return std::exchange(lost_, {});
}

// A file whose name another took, before it was begun or while it was
// written, goes where its writer says, as often as names are taken.
FileResult OutputFiles::putInPlace(OutputFile& file)
{
    FileResult result{file.failure};
    if (result) {
        result = fileSystem_.closeFile(file.handle);
    }
    for (int taken = 0; result.error == EEXIST && file.nameTaken && taken < kNamesTaken; ++taken) {
        std::optional<OtherPlace> place = file.nameTaken(file.bytes);
        if (!place) {
            break;
        }
        result = writeElsewhere(file, std::move(*place));
    }
    return result;
}

FileResult OutputFiles::writeElsewhere(OutputFile& file, OtherPlace place)
{
    file.fileName = diskFileName(place.name);
    file.bytes = std::move(place.bytes);
    const OpenedFile opened = fileSystem_.createFile(file.fileName, place.existing);
    if (!opened) {
        return {opened.error};
    }
    if (const int error = writeAll(opened.handle, file.bytes)) {
        fileSystem_.discardFile(opened.handle);
        return {error};
    }
    return fileSystem_.closeFile(opened.handle);
}

// A short write is tried again with the rest; only a write that takes nothing
// means the disk is full. The errno of a failure, else 0.
int OutputFiles::writeAll(int handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        const WrittenBytes written = fileSystem_.writeBytes(handle, bytes);
        if (!written) {
            return written.error;
        }
        if (written.count == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(written.count);
    }
    return 0;
}

int OutputFiles::write(OutputFile& file, std::string_view bytes)
{
    file.bytes += bytes;
    file.lineLength += static_cast<int>(bytes.size());
    if (file.failure != 0) {
        return 0;
    }
    const int error = writeAll(file.handle, bytes);
    return error == 0 ? 0 : fail(file, error);
}

// Nothing of a failed file reaches its name: what the name held stays.
int OutputFiles::fail(OutputFile& file, int error)
{
    fileSystem_.discardFile(file.handle);
    file.handle = -1;
    file.failure = error;
    return errorCodeOfErrno(error);
}
