// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "platform/file_results.h"

// Whether putting a file in place syncs its folder too, or leaves that to the
// caller, who syncs the folder once for several files put in place.
enum class FolderSync {
    now,
    byCaller,
};

// A file that takes its name only once it is whole: it is written under a
// temporary name in the same folder (made exclusively, never through a link),
// synced, renamed over its name (or, to keep a file of that name, given the
// name only while nothing holds it, atomically), and the folder synced. Until
// then, and after any failure, the name holds what it held before; the
// temporary file is removed unless the file was put in place.
class PendingFile {
public:
    // `folder` is "." for the current one; `name` has no folder part.
    PendingFile(std::string folder, std::string name, Existing existing);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    FileResult create();
    WrittenBytes write(std::string_view bytes);
    // All of `bytes`, by as many writes as it takes.
    FileResult writeWhole(std::string_view bytes);
    // Syncs what was written, so that putInPlace has only the rename left:
    // files synced side by side wait for the disk together.
    FileResult sync();
    // The file is done with afterwards, whatever the result.
    FileResult putInPlace(FolderSync folderSync = FolderSync::now);
    // Removes the temporary file; the name keeps what it held.
    void discard();

private:
    std::string pathOf(const std::string& name) const;
    [[nodiscard]] int takePlace();

    std::string folder_;
    std::string name_;
    Existing existing_;
    std::string temporaryName_;
    int descriptor_ = -1;
    bool synced_ = false;
};

// Syncs a folder, so that its entries are on the disk. A file system that
// cannot sync a folder (EINVAL) keeps them as well as it can.
FileResult syncFolder(const std::string& folder);

// The whole of `bytes` as the file `name` of `folder`, by way of a PendingFile.
FileResult replaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                       Existing existing = Existing::replace);
