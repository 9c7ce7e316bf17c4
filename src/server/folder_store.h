// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "system/replace_file.h"
#include "server/folder_limits.h"
#include "server/score_store.h"

// The sub-folder that holds replaced files and files that found no name is
// kEarlierFolder, where the report reads them too.
// The class's texts file in the folder.
inline constexpr char kTextsFile[] = "texts.txt";

// Where one file of a round of writing goes (folder_store.cpp).
struct FolderPlacement;

// How a folder's entries are put on the disk; a test's stand-in may fail.
using FolderSyncCall = std::function<FileResult(const std::string& folder)>;

// Score files in one folder, by the desktop's rules: the name rule for the
// student on line 1 (this student's earlier file replaced, another student's
// never), an atomic replace, and a replaced or older file in earlier/ with its
// date and time in its name. Files kept together are written side by side and
// share one sync of the folder.
class FolderStore final : public ScoreStore {
public:
    explicit FolderStore(std::string folder, FolderLimits limits = {},
                         FolderSyncCall syncFolder = ::syncFolder)
        : folder_(std::move(folder)), limits_(limits), syncFolder_(std::move(syncFolder))
    {
    }

    // Makes the folder when it is missing, removes the temporary files that a
    // write cut short left and counts what it holds; empty, or why the folder
    // cannot serve.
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
    // The copies in earlier/ of one name, date and time ("ABARDOX 2000-03-14
    // 10-05-27.QV7", " (2)" ...): found on the disk once, then kept up to date,
    // so that the next copy's name and a copy of the same bytes are found
    // without reading the others.
    struct EarlierCopies {
        int highest = 0;
        std::unordered_map<std::size_t, int> copyOfBytes;  // by the bytes' hash
    };
    // The names that files of a round take, each with its student's names and sections.
    using RoundNames = std::map<std::string, std::string>;

    std::vector<std::size_t> writeRound(const std::vector<std::string>& scoreFiles,
                                        const std::vector<std::size_t>& waiting, std::vector<KeptScore>& kept,
                                        std::vector<int>& takenMeanwhile);
    FolderPlacement placementOf(std::string_view scoreFile, const RoundNames& taken);
    std::optional<std::string> studentsFile(const std::string& name) const;
    std::string noRoomFor(std::size_t bytes) const;
    void counted(long long files, long long bytes);

    std::string earlierFolder() const;
    int makeEarlierFolder() const;
    int highestCopy(const std::string& name, const ScoreRecord& record, int known, int& error) const;
    EarlierCopies* copiesOf(const std::string& name, const ScoreRecord& record, int& error);
    std::optional<std::string> earlierCopyOf(const std::string& name, const ScoreRecord& record,
                                             std::string_view bytes, int& error);
    int lookInEarlier(const std::string& name, const ScoreRecord& record, std::string_view bytes,
                      std::optional<std::string>& there);
    using EarlierPut = std::function<int(const std::string& leaf)>;
    std::optional<std::string> putEarlier(const std::string& name, const ScoreRecord& record,
                                          std::string_view bytes, const EarlierPut& put, int& error);
    KeptScore keepEarlier(const std::string& name, const ScoreRecord& record, std::string_view bytes,
                          KeptScore::Outcome outcome);
    std::optional<KeptScore> moveToEarlier(const std::string& name, const ScoreRecord& record,
                                           const std::string& bytes);

    std::string folder_;
    FolderLimits limits_;
    FolderSyncCall syncFolder_;
    std::size_t files_ = 0;
    std::uint64_t bytes_ = 0;
    std::unordered_map<std::string, EarlierCopies> earlierCopies_;
};
