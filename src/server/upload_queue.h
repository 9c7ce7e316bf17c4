// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score_store.h"

// Uploads kept in groups: while one group is being written, the uploads that
// arrive wait, and then are written together as the next group. Writing and
// syncing have a thread each, so that a group is written while the one before
// it is synced; the groups written meanwhile share the next sync. Without a
// crowd a group is one upload, kept at once.
class UploadQueue {
public:
    // Told, on the syncing thread, what became of the file.
    using Done = std::function<void(KeptScore)>;

    explicit UploadQueue(ScoreStore& store);
    UploadQueue(const UploadQueue&) = delete;
    UploadQueue& operator=(const UploadQueue&) = delete;
    // Keeps what is queued, then ends the threads.
    ~UploadQueue();

    void keep(std::string scoreFile, Done done);

private:
    struct Upload {
        std::string scoreFile;
        Done done;
    };
    void writeGroups();
    void syncGroups();

    ScoreStore& store_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::condition_variable written_;
    std::vector<Upload> waiting_;
    // Written, not yet synced: each result and whom to tell.
    std::vector<KeptScore> unsynced_;
    std::vector<Done> unsyncedDone_;
    bool ending_ = false;
    bool allWritten_ = false;
    std::thread writer_;
    std::thread syncer_;
};
