// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score_store.h"

// Uploads kept in groups, on a thread of their own: while one group is on its
// way to the disk, the uploads that arrive wait, and then go together as the
// next group, sharing its syncs. Without a crowd a group is one upload, kept at once.
class UploadQueue {
public:
    // Told, on the queue's thread, what became of the file.
    using Done = std::function<void(KeptScore)>;

    explicit UploadQueue(ScoreStore& store);
    UploadQueue(const UploadQueue&) = delete;
    UploadQueue& operator=(const UploadQueue&) = delete;
    // Keeps what is queued, then ends the thread.
    ~UploadQueue();

    void keep(std::string scoreFile, Done done);

private:
    struct Upload {
        std::string scoreFile;
        Done done;
    };
    void keepGroups();

    ScoreStore& store_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Upload> waiting_;
    bool ending_ = false;
    std::thread keeper_;
};
