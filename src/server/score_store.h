// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/roster.h"
#include "report/score_folder.h"

// What became of a score file that the class server was sent.
struct KeptScore {
    enum class Outcome {
        stored,         // the student's latest, written under `name`
        storedEarlier,  // older than the student's latest: written in earlier/
        alreadyKept,    // the same bytes were kept before: nothing changed
        foundNoName,    // every name the student may take holds another's file
        noRoom,         // nothing kept: the folder's limit or the disk is full
        failed,         // nothing kept: `error` says why
    };
    Outcome outcome = Outcome::failed;
    std::string name;  // where it is, from the store's top: "ABARDOX.QV7", "earlier/..."
    std::string error;
};

// Where the class keeps its score files. The folder is the one store; another
// (a database for many classes) would stand behind the same calls.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Keeps files that the report's parser took, as if one after another in
    // their order: each is whole under its name afterwards, and on the disk
    // once `syncKept` has been given its result. One result for each file. A
    // student's latest is the lesson with the latest date and time on line 1.
    [[nodiscard]] virtual std::vector<KeptScore> writeAll(const std::vector<std::string>& scoreFiles) = 0;
    // Puts what writeAll kept on the disk, with one sync for all of `kept`
    // (the results of one or more groups); a failed sync fails each of them.
    virtual void syncKept(std::vector<KeptScore>& kept) = 0;
    // Each student's latest file, as the class report reads them.
    virtual FolderScan latest() = 0;
    // The replaced files, the older lessons and the files that found no name,
    // named "earlier/...".
    virtual FolderScan earlier() = 0;
    // The bytes of one file named as above; empty for any other name.
    virtual std::optional<std::string> bytesOf(std::string_view name) = 0;

    // The class's texts file, served to every page opened; empty when none.
    virtual std::optional<std::string> texts() = 0;
    // Keeps a texts file that the checks took; 0, or the errno of the failure.
    [[nodiscard]] virtual int keepTexts(std::string_view bytes) = 0;

    // The class's roster, read afresh at each call; empty when the class has none.
    virtual std::optional<RosterFile> roster() { return std::nullopt; }
};
