// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_interfaces.h"
#include "system/replace_file.h"

// The real files of a run, in the current directory, each written as a
// PendingFile; the temporary files that killed processes left there are
// removed. A file the disk refuses is kept in the folder of unsaved scores, as
// standard error says.
class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::string> fileContents(const std::string& diskName) override;
    OpenedFile createFile(const std::string& diskName, Existing existing) override;
    WrittenBytes writeBytes(int handle, std::string_view bytes) override;
    FileResult closeFile(int handle) override;
    void discardFile(int handle) override;
    void keepLostFile(const LostFile& file) override;
    // What standard error was told of the files kept elsewhere in this run.
    const std::string& lostFilesSaid() const { return lostFilesSaid_; }

private:
    std::map<int, std::unique_ptr<PendingFile>> pending_;
    int nextHandle_ = 1;
    std::string lostFilesSaid_;
};
