// SPDX-License-Identifier: GPL-3.0-or-later
// The real server process against clients that hold what they can: many
// connections or streams from one address, slow requests, another site's
// pages, a forged X-Forwarded-For. Each stays within its own share, and the
// others (another address, the teacher) are served meanwhile. Every client
// here is on the loopback: 127.0.0.2, 127.0.0.3 ... are other machines.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

class HostileClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = (fs::current_path() / "hostile_folders" / test->name()).string();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        for (const int socket : held_) {
            ::close(socket);
        }
    }

    static std::string bearer(const ServerProcess& server)
    {
        return "Authorization: Bearer " + server.teacherKey() + "\r\n";
    }
    // A connection from `from` that sends `request` (or nothing) and stays open.
    int hold(const ServerProcess& server, const char* from, const std::string& request = {})
    {
        const int socket = connectTo(server.port(), from);
        EXPECT_GE(socket, 0) << from;
        sendAll(socket, request);
        held_.push_back(socket);
        return socket;
    }
    // A students' page's stream from `from`; its answer's head, read.
    std::string openPage(const ServerProcess& server, const char* from, const std::string& target = "/pages")
    {
        const int socket = hold(server, from, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        return readUntil(socket, "\r\n\r\n", 60);
    }
    // The teacher's stream, read up to its first count of open pages.
    int openTeacher(const ServerProcess& server, const char* from = "127.0.0.1")
    {
        const int socket =
            hold(server, from, "GET /teacher/events HTTP/1.1\r\nHost: x\r\n" + bearer(server) + "\r\n");
        EXPECT_NE(readUntil(socket, "event: pages\ndata: ", 60).find(" 200 OK"), std::string::npos);
        readUntil(socket, "\n\n", 60);
        return socket;
    }
    std::string upload(const std::string& body, const std::string& headers = {}) const
    {
        return requestOf("POST", "/scores", body, headers);
    }

    std::string folder_;
    std::vector<int> held_;
};

// One address holds at most 48 connections, then 4 more that serve only the
// teacher, then none: another address uploads meanwhile.
TEST_F(HostileClientsTest, LimitsConnectionsPerAddressAndKeepsRoomForTheTeacher)
{
    ServerProcess server(folder_, {"--header-time", "600"});
    for (int k = 0; k < 48; ++k) {
        hold(server, "127.0.0.2");
    }
    const HttpAnswer student = askServer(server.port(), requestOf("GET", "/texts"), "127.0.0.2");
    EXPECT_EQ(student.status, 503);
    EXPECT_EQ(student.body, "too many connections from this address\n");
    EXPECT_EQ(askServer(server.port(), requestOf("GET", "/teacher/files"), "127.0.0.2").status, 503)
        << "the room is kept for the teacher's key";
    const HttpAnswer teacher =
        askServer(server.port(), requestOf("GET", "/teacher/files", {}, bearer(server)), "127.0.0.2");
    EXPECT_EQ(teacher.status, 200) << teacher.body;
    for (int k = 0; k < 4; ++k) {
        hold(server, "127.0.0.2");
    }
    const HttpAnswer over = answerOf(readUntilClosed(hold(server, "127.0.0.2"), 60));
    EXPECT_EQ(over.status, 503);
    EXPECT_EQ(over.body, "too many connections from this address\n");
    const HttpAnswer other = askServer(server.port(), upload(scoreFileOf("BARDOX.0")), "127.0.0.3");
    EXPECT_EQ(other.status, 201) << other.body;
    // The teacher's page hears of it.
    const HttpAnswer trouble =
        askServer(server.port(), requestOf("GET", "/teacher/trouble", {}, bearer(server)), "127.0.0.3");
    EXPECT_NE(trouble.body.find("too many connections from this address"), std::string::npos) << trouble.body;
}

// A request has its time for its head and its time for its body: a client
// that sends nothing, or its head or body by the drop, is cut off unanswered.
TEST_F(HostileClientsTest, CutsSlowRequestsAtTheirTime)
{
    ServerProcess server(folder_, {"--header-time", "1", "--body-time", "1", "--idle-time", "1"});
    const std::map<std::string, std::string> before = folderContents(folder_);
    const std::vector<std::string> slow = {
        "",
        "POST /scores HTTP/1.1\r\nHost: x\r\n",
        "POST /scores HTTP/1.1\r\nHost: x\r\nContent-Length: 300\r\n\r\nABARDOX",
    };
    std::vector<int> sockets;
    for (const std::string& request : slow) {
        sockets.push_back(hold(server, "127.0.0.2", request));
    }
    const int kept = hold(server, "127.0.0.3", "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(readOneAnswer(kept).status, 404);
    for (std::size_t k = 0; k < slow.size(); ++k) {
        EXPECT_EQ(readUntilClosed(sockets[k], 60), "") << slow[k];
    }
    EXPECT_EQ(readUntilClosed(kept, 60), "") << "an idle kept connection closes";
    EXPECT_EQ(folderContents(folder_), before);
}

// slowhttptest holds what it can from 127.0.0.1 by slowloris (heads sent a
// line at a time) and by slow bodies; uploads from another address go on.
TEST_F(HostileClientsTest, SlowlorisAndSlowBodiesLeaveOthersServed)
{
    ServerProcess server(folder_, {"--header-time", "3", "--body-time", "3"});
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string tool = "slowhttptest -c 300 -r 100 -i 1 -x 16 -p 3 -l 8 ";
    const std::string attacks = "(" + tool + "-H -u " + address + "/ & " + tool + "-B -s 4000 -t POST -u " +
                                address + "/scores & wait) >'" + folder_ + ".tools' 2>&1";
    std::thread attack([&] { EXPECT_EQ(std::system(attacks.c_str()), 0) << readFile(folder_ + ".tools"); });
    // Until the tools have ended: their last words are their reports.
    int uploads = 0;
    while (readFile(folder_ + ".tools").find("Test ended") == std::string::npos || uploads < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string file = scoreFileOf("KID" + std::to_string(100 + uploads));
        const HttpAnswer answer = askServer(server.port(), upload(file), "127.0.0.2");
        EXPECT_EQ(answer.status, 201) << answer.body;
        ++uploads;
    }
    attack.join();
    EXPECT_NE(server.logged().find("too many connections from this address"), std::string::npos)
        << server.logged();
}

// A page's stream is counted for its address: 12, and the 13th is refused,
// while the teacher's stream and another address's pages open.
TEST_F(HostileClientsTest, LimitsStreamsPerAddress)
{
    ServerProcess server(folder_);
    for (int k = 0; k < 12; ++k) {
        EXPECT_NE(openPage(server, "127.0.0.2").find(" 200 OK"), std::string::npos) << k;
    }
    const std::string refused = openPage(server, "127.0.0.2");
    EXPECT_NE(refused.find(" 503 "), std::string::npos) << refused;
    openTeacher(server, "127.0.0.2");
    EXPECT_NE(openPage(server, "127.0.0.3").find(" 200 OK"), std::string::npos);
}

// 520 streams at once from one address: most are refused, the teacher counts
// no more than its share, and uploads from another address are served.
TEST_F(HostileClientsTest, AStreamFloodFromOneAddressLeavesOthersServed)
{
    ServerProcess server(folder_);
    for (int k = 0; k < 520; ++k) {
        hold(server, "127.0.0.2", "GET /pages HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    const HttpAnswer answer = askServer(server.port(), upload(scoreFileOf("BARDOX.0")), "127.0.0.3");
    EXPECT_EQ(answer.status, 201) << answer.body;
    const int teacher =
        hold(server, "127.0.0.4", "GET /teacher/events HTTP/1.1\r\nHost: x\r\n" + bearer(server) + "\r\n");
    readUntil(teacher, "event: pages\ndata: ", 60);
    EXPECT_LE(std::stoi(readUntil(teacher, "\n", 60)), 12);
}

// The teacher counts browsers: two pages of one browser (its id) are one, a
// page without an id is one of its own; a page that does not come back after
// its stream's time is no longer counted.
TEST_F(HostileClientsTest, CountsOpenPagesPerBrowser)
{
    ServerProcess server(folder_, {"--stream-time", "2"});
    const int teacher = openTeacher(server);
    const auto opened = [&](const char* from, const std::string& target, const std::string& count) {
        openPage(server, from, target);
        EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: " + count + "\n\n") << target;
        return held_.back();
    };
    const int first = opened("127.0.0.2", "/pages?browser=tab-one_7", "1");
    opened("127.0.0.2", "/pages?browser=tab-one_7", "1");
    opened("127.0.0.2", "/pages?browser=other", "2");
    opened("127.0.0.3", "/pages", "3");
    opened("127.0.0.3", "/pages", "4");
    ::close(first);
    // The others lapse after their 2 s and do not come back: none is left.
    std::string events;
    while (events.find("data: 0\n\n") == std::string::npos) {
        const std::string event = readUntil(teacher, "\n\n", 60);
        ASSERT_FALSE(event.empty()) << events;
        events += event;
    }
}

// A page's stream ends after its time, having told the browser to come back
// within a second; a page that comes back, with an id or without, is counted
// once all along.
TEST_F(HostileClientsTest, APagesStreamLapsesAndItsPageIsCountedOnceWhenItComesBack)
{
    ServerProcess server(folder_, {"--stream-time", "1"});
    const int teacher = openTeacher(server);
    for (const std::string target : {"/pages?browser=b", "/pages"}) {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
        const int page = hold(server, "127.0.0.2", request);
        EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 1\n\n") << target;
        const std::string stream = readUntilClosed(page, 60);
        EXPECT_NE(stream.find("\r\n\r\nretry: 1000\n\n"), std::string::npos) << stream;
        const int back = hold(server, "127.0.0.2", request);
        EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 1\n\n") << target << " came back";
        ::close(back);
        std::string events;
        while (events.find("data: 0\n\n") == std::string::npos) {
            const std::string event = readUntil(teacher, "\n\n", 60);
            ASSERT_FALSE(event.empty()) << events;
            EXPECT_EQ(event.find("data: 2"), std::string::npos) << target;
            events += event;
        }
    }
}

// Behind a trusted proxy the client is the address it forwards: the rate of
// uploads and the streams count for that client; from anyone else the header
// is not believed.
TEST_F(HostileClientsTest, BelievesXForwardedForFromTrustedProxiesOnly)
{
    ServerProcess server(folder_, {"--trusted-proxy", "127.0.0.2", "--trusted-proxy", "::1"});
    const std::string file = scoreFileOf("BARDOX.0");
    const auto forwarded = [](const std::string& client) { return "X-Forwarded-For: " + client + "\r\n"; };
    for (int k = 0; k < 120; ++k) {
        ASSERT_LT(askServer(server.port(), upload(file, forwarded("10.0.0.9")), "127.0.0.2").status, 300)
            << k;
    }
    const HttpAnswer limited = askServer(server.port(), upload(file, forwarded("10.0.0.9")), "127.0.0.2");
    EXPECT_EQ(limited.status, 429) << limited.body;
    // The nearest address that is no trusted proxy's is the client.
    EXPECT_EQ(askServer(server.port(), upload(file, forwarded("10.0.0.9, 127.0.0.2")), "127.0.0.2").status,
              429);
    EXPECT_EQ(askServer(server.port(), upload(file, forwarded("10.0.0.9, 10.0.0.10")), "127.0.0.2").status,
              200);
    EXPECT_EQ(askServer(server.port(), upload(file, forwarded("10.0.0.9")), "127.0.0.3").status, 200)
        << "not a trusted proxy: the client is the loopback, which has no rate";
    EXPECT_NE(server.logged().find("from 10.0.0.9: more than 120"), std::string::npos) << server.logged();
    // A proxy holds many clients' connections: its own are not limited by address.
    for (int k = 0; k < 60; ++k) {
        hold(server, "127.0.0.2");
    }
    EXPECT_EQ(askServer(server.port(), requestOf("GET", "/texts"), "127.0.0.2").status, 404);
}

// Uploads come from this server's pages: another site's page gets 403, and
// with a class's code every upload must carry it.
TEST_F(HostileClientsTest, TakesUploadsFromItsOwnPagesWithTheClassCode)
{
    ServerProcess server(folder_, {"--class-code", "7B-ok"});
    EXPECT_NE(server.printed().find("students: http://127.0.0.1:" + std::to_string(server.port()) +
                                    "/?code=7B-ok\n"),
              std::string::npos)
        << server.printed();
    const std::string file = scoreFileOf("BARDOX.0");
    const std::map<std::string, std::string> before = folderContents(folder_);
    struct Case {
        std::string what;
        std::string target;
        std::string headers;
    };
    const std::vector<Case> refused = {
        {"another site", "/scores?code=7B-ok", "Origin: http://pages.example\r\n"},
        {"another port", "/scores?code=7B-ok", "Origin: http://127.0.0.1:1\r\n"},
        {"a page of no site", "/scores?code=7B-ok", "Origin: null\r\n"},
        {"no code", "/scores", ""},
        {"a wrong code", "/scores?code=7B-OK", ""},
        {"the texts from another site", "/teacher/texts",
         "Origin: http://pages.example\r\n" + bearer(server)},
    };
    for (const Case& c : refused) {
        const HttpAnswer answer = askServer(server.port(), requestOf("POST", c.target, file, c.headers));
        EXPECT_EQ(answer.status, 403) << c.what << ": " << answer.body;
        EXPECT_EQ(folderContents(folder_), before) << c.what;
    }
    const std::string own = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const HttpAnswer kept = askServer(
        server.port(), "POST /scores?code=7B-ok HTTP/1.1\r\n" + own +
                           "Origin: http://127.0.0.1:" + std::to_string(server.port()) +
                           "\r\nConnection: close\r\nContent-Length: " + std::to_string(file.size()) +
                           "\r\n\r\n" + file);
    EXPECT_EQ(kept.status, 201) << kept.body;
}

}  // namespace
