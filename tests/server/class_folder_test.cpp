// SPDX-License-Identifier: GPL-3.0-or-later
// The class's folder as the real server keeps it, spoken to in HTTP: every
// student in it, the latest lesson on top, its limits and a full disk.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

class ClassFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = freshServerFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    static HttpAnswer send(const ServerProcess& server, const std::string& scoreFile)
    {
        return askServer(server.port(), requestOf("POST", "/scores", scoreFile));
    }

    static HttpAnswer teacher(const ServerProcess& server, const std::string& path)
    {
        return askServer(server.port(), requestOf("GET", "/teacher/" + path, {},
                                                  "Authorization: Bearer " + server.teacherKey() + "\r\n"));
    }

    // The score files of a folder, by name, without earlier/.
    static std::map<std::string, std::string> latestFiles(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& [path, bytes] : folderContents(folder)) {
            if (path.ends_with(".QV7") && path.find('/') == std::string::npos) {
                files[path] = bytes;
            }
        }
        return files;
    }

    std::string folder_;
};

// Logins a school hands out, all of one section, from thirty pages at once:
// every page is answered as sent, and the folder and the report hold all thirty.
TEST_F(ClassFolderTest, ThirtyLoginsAlikeAreThirtyStudentsInTheReport)
{
    ServerProcess server(folder_);
    std::vector<std::string> files;
    for (int pupil = 1; pupil <= 30; ++pupil) {
        files.push_back(
            scoreFileOf(std::string("ROOM7B") + (pupil < 10 ? "0" : "") + std::to_string(pupil), "OPB"));
    }
    std::vector<int> statuses(files.size());
    std::vector<std::thread> pages;
    for (std::size_t page = 0; page < files.size(); ++page) {
        pages.emplace_back([&, page] { statuses[page] = send(server, files[page]).status; });
    }
    for (std::thread& page : pages) {
        page.join();
    }
    for (std::size_t page = 0; page < files.size(); ++page) {
        EXPECT_EQ(statuses[page], 201) << page;
    }
    std::vector<std::string> kept;
    for (const auto& [name, bytes] : latestFiles(folder_)) {
        kept.push_back(bytes);
    }
    std::sort(kept.begin(), kept.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(kept, files);
    const HttpAnswer report = teacher(server, "report");
    ASSERT_EQ(report.status, 200);
    EXPECT_NE(report.body.find("30 students, 30 files"), std::string::npos);
}

// A lesson ended on its title screen in the folder (the desktop tried there)
// and an upload with a blank login: the blank student gets a name of its own,
// which starts with no dot, and the server goes on.
TEST_F(ClassFolderTest, ABlankLoginBesideATitleScreenFileIsKept)
{
    writeFile(folder_ + "/.QV7", titleScreenFileOf());
    ServerProcess server(folder_);
    const std::string blank = scoreFileOf("", "");
    EXPECT_EQ(send(server, blank).status, 201);
    EXPECT_EQ(send(server, blank).status, 200);
    EXPECT_EQ(send(server, scoreFileOf("BARDOX.0")).status, 201);
    EXPECT_EQ(readFile(folder_ + "/.QV7"), titleScreenFileOf());
    EXPECT_EQ(readFile(folder_ + "/_.QV7"), blank);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The outbox retries and students change devices: a lesson of 14 March that
// arrives after the one of 15 March goes to earlier/, and each sent again is 200.
TEST_F(ClassFolderTest, AnOlderLessonArrivingLateGoesToEarlier)
{
    ServerProcess server(folder_);
    const std::string march15 = scoreFileOf("BARDOX.0", "OPA", "08:00:00", 90, "03-15-2027");
    const std::string march14 = scoreFileOf("BARDOX.0", "OPA", "10:00:00", 40, "03-14-2027");
    EXPECT_EQ(send(server, march15).status, 201);
    const HttpAnswer older = send(server, march14);
    EXPECT_EQ(older.status, 201);
    EXPECT_NE(older.body.find("earlier/ABARDOX 2027-03-14 10-00-00.QV7"), std::string::npos) << older.body;
    EXPECT_EQ(send(server, march14).status, 200);
    EXPECT_EQ(send(server, march15).status, 200);
    EXPECT_EQ(readFile(folder_ + "/ABARDOX.QV7"), march15);
    EXPECT_EQ(readFile(folder_ + "/earlier/ABARDOX 2027-03-14 10-00-00.QV7"), march14);
}

// Past the folder's limit a file is refused as 507 with the reason; what is
// there already is still answered 200.
TEST_F(ClassFolderTest, PastTheFoldersLimitAnUploadIsRefused)
{
    ServerProcess server(folder_, {"--most-files", "2"});
    const std::string first = scoreFileOf("KID100");
    EXPECT_EQ(send(server, first).status, 201);
    EXPECT_EQ(send(server, scoreFileOf("KID101")).status, 201);
    const HttpAnswer full = send(server, scoreFileOf("KID102"));
    EXPECT_EQ(full.status, 507);
    EXPECT_EQ(full.body,
              "the score could not be kept: the class's folder holds 2 files, the most it takes\n");
    EXPECT_EQ(send(server, first).status, 200);
    EXPECT_EQ(latestFiles(folder_).size(), 2u);
}

// The server in a mount namespace of its own, its folder a small memory file
// system that the test fills and empties through /proc/PID/root.
std::string smallDiskServer(const std::string& folder)
{
    const std::string script = folder + ".sh";
    writeFile(script,
              "#!/bin/sh\nexec unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs \"$2\" && exec \"$0\" "
              "\"$@\"' " +
                  std::string(QUORVANE_BINARY) + " \"$@\"\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

bool namespacesWork()
{
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

// A full disk is 507 too; it leaves no file cut short or temporary file, and
// once there is room again the next upload is kept.
TEST_F(ClassFolderTest, AFullDiskIsRefusedAndRecoveredFrom)
{
    if (!namespacesWork()) {
        GTEST_SKIP() << "no user and mount namespaces here";
    }
    ServerProcess server(folder_, {}, smallDiskServer(folder_));
    const std::string disk = "/proc/" + std::to_string(server.pid()) + "/root" + folder_;
    ASSERT_TRUE(fs::exists(disk + "/.teacher-key"));
    const std::string first = scoreFileOf("BARDOX.0", "OPA", "09:00:00", 50);
    const std::string later = scoreFileOf("BARDOX.0", "OPA", "10:00:00", 90);
    ASSERT_EQ(send(server, first).status, 201);
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    EXPECT_EQ(send(server, later).status, 507);
    EXPECT_EQ(readFile(disk + "/ABARDOX.QV7"), first);
    std::vector<std::string> sent = {first};
    HttpAnswer answer;
    for (int kid = 100; kid < 200; ++kid) {
        sent.push_back(scoreFileOf("KID" + std::to_string(kid)));
        answer = send(server, sent.back());
        if (answer.status != 201) {
            break;
        }
    }
    EXPECT_EQ(answer.status, 507);
    EXPECT_EQ(answer.body, "the score could not be kept: No space left on device\n");
    // The folder seen through /proc, whose paths resolve only inside.
    for (const auto& entry : fs::directory_iterator(disk)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
        if (name.ends_with(".QV7")) {
            EXPECT_NE(std::find(sent.begin(), sent.end(), readFile(entry.path().string())), sent.end())
                << name;
        }
    }
    fs::remove(disk + "/filler");
    EXPECT_EQ(send(server, later).status, 201);
    EXPECT_EQ(readFile(disk + "/ABARDOX.QV7"), later);
    EXPECT_EQ(send(server, sent.back()).status, 201);
    EXPECT_EQ(readFile(disk + "/A" + sent.back().substr(1, 6) + ".QV7"), sent.back());
}

}  // namespace
