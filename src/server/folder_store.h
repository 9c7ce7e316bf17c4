// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "server/score_store.h"

// The sub-folder that holds replaced files and files that found no name.
inline constexpr char kEarlierFolder[] = "earlier";
// The class's texts file in the folder.
inline constexpr char kTextsFile[] = "texts.txt";

// Score files in one folder, by the desktop's rules: the name on line 1 (this
// student's earlier file replaced, another student's never), an atomic replace,
// and a replaced file moved to earlier/ with its date and time in its name.
class FolderStore final : public ScoreStore {
public:
    explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}

    // Makes the folder when it is missing and removes the temporary files that
    // a write cut short left; empty, or why the folder cannot serve.
    std::string open();

    KeptScore keep(std::string_view scoreFile) override;
    FolderScan latest() override;
    FolderScan earlier() override;
    std::optional<std::string> bytesOf(std::string_view name) override;
    std::optional<std::string> texts() override;
    int keepTexts(std::string_view bytes) override;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};
