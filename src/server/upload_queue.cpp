// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/upload_queue.h"

#include <utility>

// Passes each upload through two threads: keep() queues it, writeGroups takes the whole queue and
// writes it, and syncGroups syncs the results and calls each Done. lock_ guards both queues and
// the two flags, and is released while the store works, so that keep() does not wait for the disk.
// The threads start here and use the other members at once, which is why the class declares those
// before them.
UploadQueue::UploadQueue(ScoreStore& store)
    : store_(store), writer_([this] { writeGroups(); }), syncer_([this] { syncGroups(); })
{
}

UploadQueue::~UploadQueue()
{
    {
        const std::lock_guard guard(lock_);
        ending_ = true;
    }
    arrived_.notify_one();
    // The writer empties waiting_ before it ends and then sets allWritten_, which lets the syncer
    // end in turn.
    writer_.join();
    syncer_.join();
}

void UploadQueue::keep(std::string scoreFile, Done done)
{
    {
        const std::lock_guard guard(lock_);
        waiting_.push_back({std::move(scoreFile), std::move(done)});
    }
    arrived_.notify_one();
}

void UploadQueue::writeGroups()
{
    std::unique_lock guard(lock_);
    for (;;) {
        arrived_.wait(guard, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            break;
        }
        std::vector<Upload> group;
        group.swap(waiting_);
        guard.unlock();
        std::vector<std::string> files;
        files.reserve(group.size());
        for (Upload& upload : group) {
            files.push_back(std::move(upload.scoreFile));
        }
        std::vector<KeptScore> kept = store_.writeAll(files);
        guard.lock();
        for (std::size_t upload = 0; upload < group.size(); ++upload) {
            unsynced_.push_back(std::move(kept[upload]));
            unsyncedDone_.push_back(std::move(group[upload].done));
        }
        written_.notify_one();
    }
    allWritten_ = true;
    written_.notify_one();
}

void UploadQueue::syncGroups()
{
    std::unique_lock guard(lock_);
    for (;;) {
        written_.wait(guard, [this] { return allWritten_ || !unsynced_.empty(); });
        if (unsynced_.empty()) {
            return;
        }
        std::vector<KeptScore> kept;
        std::vector<Done> done;
        kept.swap(unsynced_);
        done.swap(unsyncedDone_);
        guard.unlock();
        store_.syncKept(kept);
        for (std::size_t upload = 0; upload < kept.size(); ++upload) {
            // Called without lock_, so a Done may itself call keep().
            done[upload](std::move(kept[upload]));
        }
        guard.lock();
    }
}
