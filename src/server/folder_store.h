// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/replace_file.h"
#include "server/score_store.h"

// The sub-folder that holds replaced files and files that found no name is
// kEarlierFolder, where the report reads them too.
// The class's texts file in the folder.
inline constexpr char kTextsFile[] = "texts.txt";

// How a folder's entries are put on the disk; a test's stand-in may fail.
using FolderSyncCall = std::function<FileResult(const std::string& folder)>;

// Score files in one folder, by the desktop's rules: the name on line 1 (this
// student's earlier file replaced, another student's never), an atomic replace,
// and a replaced file moved to earlier/ with its date and time in its name.
// Files kept together are written side by side and share one sync of the folder.
class FolderStore final : public ScoreStore {
public:
    explicit FolderStore(std::string folder, FolderSyncCall syncFolder = ::syncFolder)
        : folder_(std::move(folder)), syncFolder_(std::move(syncFolder))
    {
    }

    // Makes the folder when it is missing and removes the temporary files that
    // a write cut short left; empty, or why the folder cannot serve.
    std::string open();

    std::vector<KeptScore> writeAll(const std::vector<std::string>& scoreFiles) override;
    void syncKept(std::vector<KeptScore>& kept) override;
    FolderScan latest() override;
    FolderScan earlier() override;
    std::optional<std::string> bytesOf(std::string_view name) override;
    std::optional<std::string> texts() override;
    int keepTexts(std::string_view bytes) override;
    // FOLDER/roster.txt (kRosterFileName), whenever there is an entry of that name.
    std::optional<RosterFile> roster() override;

    const std::string& folder() const { return folder_; }

private:
    std::vector<std::size_t> writeRound(const std::vector<std::string>& scoreFiles,
                                        const std::vector<std::size_t>& waiting,
                                        std::vector<KeptScore>& kept);

    std::string folder_;
    FolderSyncCall syncFolder_;
};
