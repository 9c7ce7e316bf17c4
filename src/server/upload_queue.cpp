// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/upload_queue.h"

#include <utility>

UploadQueue::UploadQueue(ScoreStore& store) : store_(store), keeper_([this] { keepGroups(); }) {}

UploadQueue::~UploadQueue()
{
    {
        const std::lock_guard guard(lock_);
        ending_ = true;
    }
    arrived_.notify_one();
    keeper_.join();
}

void UploadQueue::keep(std::string scoreFile, Done done)
{
    {
        const std::lock_guard guard(lock_);
        waiting_.push_back({std::move(scoreFile), std::move(done)});
    }
    arrived_.notify_one();
}

void UploadQueue::keepGroups()
{
    for (;;) {
        std::vector<Upload> group;
        {
            std::unique_lock guard(lock_);
            arrived_.wait(guard, [this] { return ending_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            group.swap(waiting_);
        }
        std::vector<std::string> files;
        files.reserve(group.size());
        for (Upload& upload : group) {
            files.push_back(std::move(upload.scoreFile));
        }
        std::vector<KeptScore> kept = store_.keepAll(files);
        for (std::size_t upload = 0; upload < group.size(); ++upload) {
            group[upload].done(std::move(kept[upload]));
        }
    }
}
