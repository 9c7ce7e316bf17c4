// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/posix_file_system.h"

#include <cerrno>
#include <cstdio>

#include "score_file/score_file_format.h"
#include "system/file_bytes.h"
#include "system/temporary_files.h"
#include "system/unsaved_scores.h"

// Only a regular file is read; a link is never followed.
std::optional<std::string> PosixFileSystem::fileContents(const std::string& diskName)
{
    const RegularFileBytes read = readRegularFile(diskName, kLargestReadScoreFileBytes, Links::refused);
    if (read.error == ENOENT) {
        return std::nullopt;
    }
    // An empty text means that something holds the name but cannot be used: a folder, a link, an
    // unreadable file or one too large. Only a name that nothing holds gives nullopt. The size is
    // checked because the reader may return more than the limit.
    if (!read.bytes || read.bytes->size() > kLargestReadScoreFileBytes) {
        return std::string();
    }
    return read.bytes;
}

// A lesson that was killed while it wrote left its temporary file: it goes
// when the next lesson writes in the folder.
OpenedFile PosixFileSystem::createFile(const std::string& diskName, Existing existing)
{
    removeLeftTemporaries(".");
    auto file = std::make_unique<PendingFile>(".", diskName, existing);
    // On failure the PendingFile ends here and no handle number is used up.
    if (const FileResult created = file->create(); !created) {
        return {-1, created.error};
    }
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
    // Fewer bytes than given may be taken; the count in the result says how many.
    return found->second->write(bytes);
}

FileResult PosixFileSystem::closeFile(int handle)
{
    const auto found = pending_.find(handle);
    if (found == pending_.end()) {
        return {EBADF};
    }
    // Moved out of the map first, so the handle is spent whether or not the file reaches its
    // place; a second close gives EBADF.
    const std::unique_ptr<PendingFile> file = std::move(found->second);
    pending_.erase(found);
    return file->putInPlace();
}

void PosixFileSystem::discardFile(int handle)
{
    // Destroying the PendingFile closes its descriptor and removes its temporary file. An unknown
    // handle does nothing.
    pending_.erase(handle);
}

void PosixFileSystem::keepLostFile(const LostFile& file)
{
    const std::string said = keepUnsavedScore(file, unsavedScoresFolder(), currentFolderShown());
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    lostFilesSaid_ += said;
}
