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

// A store that keeps every file under its own bytes as its name, and holds its
// first group's writing until it is let go, so that what arrives meanwhile waits.
class HeldStore final : public ScoreStore {
public:
    std::vector<KeptScore> writeAll(const std::vector<std::string>& scoreFiles) override
    {
        std::unique_lock guard(lock_);
        groups_.push_back(scoreFiles.size());
        changed_.notify_all();
        changed_.wait(guard, [this] { return !holding_; });
        std::vector<KeptScore> kept;
        for (const std::string& file : scoreFiles) {
            kept.push_back({KeptScore::Outcome::stored, file, {}});
        }
        return kept;
    }
    void syncKept(std::vector<KeptScore>& kept) override
    {
        const std::lock_guard guard(lock_);
        synced_ += kept.size();
    }
    FolderScan latest() override { return {}; }
    FolderScan earlier() override { return {}; }
    std::optional<std::string> bytesOf(std::string_view) override { return std::nullopt; }
    std::optional<std::string> texts() override { return std::nullopt; }
    int keepTexts(std::string_view) override { return 0; }

    void waitForAGroup()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return !groups_.empty(); });
    }
    void letGo()
    {
        const std::lock_guard guard(lock_);
        holding_ = false;
        changed_.notify_all();
    }
    std::vector<std::size_t> groups()
    {
        const std::lock_guard guard(lock_);
        return groups_;
    }
    std::size_t synced()
    {
        const std::lock_guard guard(lock_);
        return synced_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool holding_ = true;
    std::vector<std::size_t> groups_;
    std::size_t synced_ = 0;
};

TEST(UploadQueue, KeepsWhatArrivesDuringAGroupAsTheNextGroup)
{
    HeldStore store;
    std::vector<std::string> names(30);
    std::vector<int> answers(30, 0);
    {
        // Its end keeps what is queued and joins its thread.
        UploadQueue queue(store);
        const auto keep = [&](std::size_t upload) {
            queue.keep("file " + std::to_string(upload), [&, upload](KeptScore kept) {
                names[upload] = kept.name;
                ++answers[upload];
            });
        };
        keep(0);
        store.waitForAGroup();
        for (std::size_t upload = 1; upload < 30; ++upload) {
            keep(upload);
        }
        store.letGo();
    }
    EXPECT_EQ(store.groups(), (std::vector<std::size_t>{1, 29}));
    EXPECT_EQ(store.synced(), 30u) << "each upload synced once";
    for (std::size_t upload = 0; upload < 30; ++upload) {
        EXPECT_EQ(answers[upload], 1) << upload;
        EXPECT_EQ(names[upload], "file " + std::to_string(upload));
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
    FolderStore store(folder, [&](const std::string& path) {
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
