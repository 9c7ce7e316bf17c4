// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads kept in groups: the queue alone over a store that holds its first
// group, and the class server's answers over a folder whose sync fails.
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/class_server.h"
#include "server/folder_store.h"
#include "server/score_files.h"
#include "server/server_process.h"
#include "server/upload_queue.h"

namespace {

namespace fs = std::filesystem;

// A store that keeps every file under its own bytes as its name, and holds
// its first write or its first sync until it is let go, so that what arrives
// meanwhile waits. A sync after the first fails, when told to.
class HeldStore final : public ScoreStore {
public:
    enum class Held { firstWrite, firstSync };
    HeldStore(Held held, bool laterSyncsFail) : held_(held), laterSyncsFail_(laterSyncsFail) {}

    std::vector<KeptScore> writeAll(const std::vector<std::string>& scoreFiles) override
    {
        std::unique_lock guard(lock_);
        writes_.push_back(scoreFiles.size());
        changed_.notify_all();
        changed_.wait(guard, [this] { return !holding_ || held_ != Held::firstWrite || writes_.size() > 1; });
        std::vector<KeptScore> kept;
        for (const std::string& file : scoreFiles) {
            kept.push_back({KeptScore::Outcome::stored, file, {}});
        }
        return kept;
    }
    void syncKept(std::vector<KeptScore>& kept) override
    {
        std::unique_lock guard(lock_);
        syncs_.push_back(kept.size());
        changed_.notify_all();
        changed_.wait(guard, [this] { return !holding_ || held_ != Held::firstSync || syncs_.size() > 1; });
        if (laterSyncsFail_ && syncs_.size() > 1) {
            for (KeptScore& file : kept) {
                file = {KeptScore::Outcome::failed, {}, "Input/output error"};
            }
        }
    }
    FolderScan latest() override { return {}; }
    FolderScan earlier() override { return {}; }
    std::optional<std::string> bytesOf(std::string_view) override { return std::nullopt; }
    std::optional<std::string> texts() override { return std::nullopt; }
    int keepTexts(std::string_view) override { return 0; }

    // Waits until that many groups have begun to be written and synced.
    void waitFor(std::size_t writes, std::size_t syncs)
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return writes_.size() >= writes && syncs_.size() >= syncs; });
    }
    void letGo()
    {
        const std::lock_guard guard(lock_);
        holding_ = false;
        changed_.notify_all();
    }
    // The number of files of each write and of each sync.
    std::vector<std::size_t> writes()
    {
        const std::lock_guard guard(lock_);
        return writes_;
    }
    std::vector<std::size_t> syncs()
    {
        const std::lock_guard guard(lock_);
        return syncs_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    Held held_;
    bool laterSyncsFail_;
    bool holding_ = true;
    std::vector<std::size_t> writes_;
    std::vector<std::size_t> syncs_;
};

// What became of each upload, and how many times it was told.
struct Told {
    std::vector<KeptScore> kept;
    std::vector<int> times;
};

// Queues upload number `upload` as "file N", its answer written into `told`.
void keepTold(UploadQueue& queue, Told& told, std::size_t upload)
{
    queue.keep("file " + std::to_string(upload), [&told, upload](KeptScore kept) {
        told.kept[upload] = std::move(kept);
        ++told.times[upload];
    });
}

TEST(UploadQueue, KeepsWhatArrivesDuringAGroupAsTheNextGroup)
{
    HeldStore store(HeldStore::Held::firstWrite, false);
    Told told{std::vector<KeptScore>(30), std::vector<int>(30)};
    {
        // Its end keeps what is queued and joins its threads.
        UploadQueue queue(store);
        const auto keep = [&](std::size_t upload) { keepTold(queue, told, upload); };
        keep(0);
        store.waitFor(1, 0);
        for (std::size_t upload = 1; upload < 30; ++upload) {
            keep(upload);
        }
        store.letGo();
    }
    EXPECT_EQ(store.writes(), (std::vector<std::size_t>{1, 29}));
    std::size_t synced = 0;
    for (const std::size_t files : store.syncs()) {
        synced += files;
    }
    EXPECT_EQ(synced, 30u) << "each upload synced once";
    for (std::size_t upload = 0; upload < 30; ++upload) {
        EXPECT_EQ(told.times[upload], 1) << upload;
        EXPECT_EQ(told.kept[upload].name, "file " + std::to_string(upload));
    }
}

// While one group is synced the next are written, and those written meanwhile
// share one sync: when it fails, every upload of each of them is told so.
TEST(UploadQueue, GroupsWrittenDuringASyncShareTheNextSync)
{
    HeldStore store(HeldStore::Held::firstSync, true);
    Told told{std::vector<KeptScore>(4), std::vector<int>(4)};
    {
        UploadQueue queue(store);
        const auto keep = [&](std::size_t upload) { keepTold(queue, told, upload); };
        keep(0);
        store.waitFor(1, 1);
        // A group is handed to the sync before the next is written: once the
        // fourth write has begun, the second and third wait for the sync.
        for (std::size_t upload = 1; upload < 4; ++upload) {
            keep(upload);
            store.waitFor(upload + 1, 1);
        }
        store.letGo();
    }
    EXPECT_EQ(store.writes(), (std::vector<std::size_t>{1, 1, 1, 1}));
    const std::vector<std::size_t> syncs = store.syncs();
    ASSERT_GE(syncs.size(), 2u);
    EXPECT_EQ(syncs[0], 1u);
    EXPECT_GE(syncs[1], 2u) << "the groups written during the first sync share the second";
    EXPECT_EQ(told.times, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(told.kept[0].outcome, KeptScore::Outcome::stored);
    for (std::size_t upload = 1; upload < 4; ++upload) {
        EXPECT_EQ(told.kept[upload].outcome, KeptScore::Outcome::failed) << upload;
    }
}

// Each upload's answer as the server's thread would make it.
class Uploads {
public:
    explicit Uploads(ClassServer& server) : server_(server) {}

    void send(const std::string& scoreFile)
    {
        HttpRequest request;
        request.method = "POST";
        request.target = "/scores";
        request.body = scoreFile;
        request.fromLoopback = true;
        HttpResponse response = server_.handle(request, {});
        ASSERT_TRUE(response.later) << response.status << " " << response.body;
        auto& answer = answers_.emplace_back();
        response.later([&answer](std::function<HttpResponse()> make) { answer.set_value(std::move(make)); });
    }
    // The answers in the order of sending, each made once it has come.
    std::vector<HttpResponse> answers()
    {
        std::vector<HttpResponse> made;
        for (auto& answer : answers_) {
            made.push_back(answer.get_future().get()());
        }
        answers_.clear();
        return made;
    }

private:
    ClassServer& server_;
    std::deque<std::promise<std::function<HttpResponse()>>> answers_;
};

// No upload of a group whose sync failed is answered 201; each is kept when
// its page sends it again.
TEST(UploadQueue, AFailedSyncIsAnsweredToEveryUploadOfItsGroup)
{
    const std::string folder = (fs::current_path() / "store_folders" / "answers_of_a_failed_sync").string();
    fs::remove_all(folder);
    std::mutex lock;
    int syncError = EIO;
    FolderStore store(folder, {}, [&](const std::string& path) {
        const std::lock_guard guard(lock);
        return syncError != 0 ? FileResult{syncError} : syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    ClassServer server(store, std::string(32, '0'), std::nullopt, "class", [] { return ReportTime{}; });
    Uploads uploads(server);
    std::vector<std::string> files;
    for (int kid = 100; kid < 110; ++kid) {
        files.push_back(scoreFileOf("KID" + std::to_string(kid)));
        uploads.send(files.back());
    }
    for (const HttpResponse& answer : uploads.answers()) {
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, "the score could not be kept: " + std::string(std::strerror(EIO)) + "\n");
    }
    {
        const std::lock_guard guard(lock);
        syncError = 0;
    }
    for (const std::string& file : files) {
        uploads.send(file);
    }
    const std::vector<HttpResponse> again = uploads.answers();
    for (std::size_t file = 0; file < files.size(); ++file) {
        EXPECT_TRUE(again[file].status == 200 || again[file].status == 201) << again[file].status;
        EXPECT_EQ(readFile(folder + "/AKID" + std::to_string(100 + file) + ".QV7"), files[file]);
    }
}

}  // namespace
