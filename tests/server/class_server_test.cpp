// SPDX-License-Identifier: GPL-3.0-or-later
// The real server process on a free loopback port, spoken to in HTTP.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

// Runs the program as a separate process on a folder of the test's own and checks it from outside:
// the answers to raw HTTP text, the log and the files left in the folder. A test starts a
// ServerProcess on the folder, sends text made by upload or requestOf through askServer or a plain
// socket, then compares status, body and folder contents. SetUp gives it an empty folder first, so
// whole-folder comparisons hold. Tests that restart the server end the first process before they
// start the next on the same folder. Where threads upload at once, they are joined before their
// results are read.
class ClassServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name makes the path, so tests of this fixture do not meet in one folder.
        // Nothing removes the folder afterwards, so a former run's files are cleared here, before
        // the folder is made.
        folder_ = (fs::current_path() / "server_folders" / test->name()).string();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    // Only builds the text. Tests can therefore cut it, send it in two parts or send it twice.
    std::string upload(const std::string& body) const { return requestOf("POST", "/scores", body); }

    std::string folder_;
};

TEST_F(ClassServerTest, KeepsAnUploadOnceAndAnswersARetryWithoutACopy)
{
    ServerProcess server(folder_);
    const std::string file = scoreFileOf("BARDOX.0");
    const HttpAnswer first = askServer(server.port(), upload(file));
    EXPECT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.body, R"({"name":"ABARDOX.QV7"})");
    const HttpAnswer again = askServer(server.port(), upload(file));
    // 200 instead of 201 tells the client that these bytes were already kept; the name is the same
    // as in the first answer.
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.body, R"({"name":"ABARDOX.QV7"})");
    const std::map<std::string, std::string> expected = {{".teacher-key", server.teacherKey() + "\n"},
                                                         {"ABARDOX.QV7", file}};
    // The whole map is compared, so a second copy, an earlier/ folder or a leftover temporary file
    // would fail here too.
    EXPECT_EQ(folderContents(folder_), expected);
}

TEST_F(ClassServerTest, PrintsTheAddressesAndKeepsTheTeachersKeyOverARestart)
{
    std::string key;
    {
        // The inner block ends this process before the second one starts on the same folder.
        ServerProcess server(folder_);
        key = server.teacherKey();
        const std::string port = std::to_string(server.port());
        const std::string address = "http://127.0.0.1:" + port;
        // The key goes to a terminal only; the administrator asks for it.
        EXPECT_EQ(server.printed(), "students: " + address + "/\nteacher: " + address +
                                        "/teacher (its key: quorvane serve --teacher-address FOLDER)\n");
        // Asked while the server is running, with the same folder and port, since the printed
        // address holds both the port and the folder's key.
        const CommandOutput asked =
            runProgram({"serve", "--teacher-address", folder_, "--listen", "127.0.0.1", "--port", port});
        EXPECT_EQ(asked.status, 0) << asked.err;
        // The key follows "#": a browser keeps that part of an address to itself and does not send
        // it in the request.
        EXPECT_EQ(asked.out, address + "/teacher#" + key + "\n");
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    // The word struct is needed because a function named stat hides the type's plain name.
    struct stat status {};
    ASSERT_EQ(::stat((folder_ + "/.teacher-key").c_str(), &status), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write, and group and others
    // nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ServerProcess again(folder_);
    // An equal key shows that a start reads the kept key file and does not make a new key, which
    // would end the teacher's old address.
    EXPECT_EQ(again.teacherKey(), key);
}

TEST_F(ClassServerTest, RefusesBadRequestsAndWritesNothing)
{
    ServerProcess server(folder_);
    const std::string file = scoreFileOf("BARDOX.0");
    // One good file goes in first, so that the download cases name a file that exists: their 401
    // and 404 cannot come from an empty folder.
    ASSERT_EQ(askServer(server.port(), upload(file)).status, 201);
    const std::string bearer = "Authorization: Bearer " + server.teacherKey() + "\r\n";
    std::string wrongKey = server.teacherKey();
    // Changes one character and keeps the length, so the key differs whatever it starts with:
    // "0..." becomes "1...", and "a..." becomes "0...".
    wrongKey[0] = wrongKey[0] == '0' ? '1' : '0';
    std::string lfOnly = file;
    // Erasing the CR moves the LF to the same position, so the search goes on from there without
    // skipping a pair.
    for (std::size_t at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n", at)) {
        lfOnly.erase(at, 1);
    }
    // A request whose body's end is not sure carries a second request in its
    // body: it must be refused and the connection closed, that one unread.
    const std::string smuggled = requestOf("POST", "/scores", scoreFileOf("SMUGG3"));
    // Each header line passed in brings its own CRLF. The "0" chunk is a complete empty body, so a
    // server that accepted the coding would find the second request right behind it, on a
    // connection that HTTP/1.1 keeps open by default.
    const auto coded = [&](const std::string& lines) {
        return "POST /scores HTTP/1.1\r\nHost: x\r\n" + lines + "\r\n" + "0\r\n\r\n" + smuggled;
    };
    struct Case {
        std::string what;
        std::string request;
        int status;
    };
    // The sizes lie just past the limits: 4 KiB is 4096 bytes, so the body has 4097, which is 1001
    // in the hexadecimal of a chunk size; 9000 bytes of filler pass 8192. In the case of the wrong
    // name, 11 is the length of "ABARDOX.QV7", so only the name at the start of the file changes.
    const std::vector<Case> cases = {
        {"an unknown coding", coded("Transfer-Encoding: xchunked\r\n"), 400},
        {"a coding that is not chunked", coded("Transfer-Encoding: gzip\r\n"), 400},
        {"chunked twice", coded("Transfer-Encoding: chunked, chunked\r\n"), 400},
        {"chunked twice on two lines", coded("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"),
         400},
        {"chunked not last", coded("Transfer-Encoding: identity, chunked, identity\r\n"), 400},
        {"a coding before chunked", coded("Transfer-Encoding: gzip, chunked\r\n"), 501},
        {"a coding and a length", coded("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n"), 400},
        {"a coding in HTTP/1.0",
         "POST /scores HTTP/1.0\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, 400},
        {"no host", "POST /scores HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + smuggled, 400},
        {"two hosts", "GET / HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n" + smuggled, 400},
        {"a body over 4 KiB", upload(std::string(4097, 'A')), 413},
        {"a body over 4 KiB in chunks",
         "POST /scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" +
             std::string("1001\r\n") + std::string(4097, 'A') + "\r\n0\r\n\r\n",
         413},
        {"headers over 8 KiB",
         requestOf("POST", "/scores", file, "X-Filler: " + std::string(9000, 'x') + "\r\n"), 431},
        {"a body cut short", upload(file).substr(0, upload(file).size() - 100), 400},
        {"an empty body", upload(""), 400},
        {"a file of another format", upload("name,score\r\nBARDOX,180\r\n"), 400},
        {"line ends without CR", upload(lfOnly), 400},
        {"a cut score file", upload(file.substr(0, file.size() - 30)), 400},
        {"a name that is no score file's", upload("ABARDOX.TXT" + file.substr(11)), 400},
        {"the scores read with GET", requestOf("GET", "/scores"), 405},
        {"not HTTP at all", "HELLO THERE\r\n\r\n", 400},
        {"a page that is not there", requestOf("GET", "/nothing"), 404},
        {"the files without a key", requestOf("GET", "/teacher/files"), 401},
        {"the files with a wrong key",
         requestOf("GET", "/teacher/files", {}, "Authorization: Bearer " + wrongKey + "\r\n"), 401},
        {"the files with the key as a password",
         requestOf("GET", "/teacher/files", {}, "Authorization: Basic " + server.teacherKey() + "\r\n"), 401},
        {"a download without a key", requestOf("GET", "/teacher/files/ABARDOX.QV7"), 401},
        {"a teacher's page without a key", requestOf("GET", "/teacher/anything"), 401},
        {"the key file as a download", requestOf("GET", "/teacher/files/.teacher-key", {}, bearer), 404},
        {"a path out of the folder", requestOf("GET", "/teacher/files/..%2F..%2Fetc%2Fpasswd", {}, bearer),
         404},
        {"a score file out of the folder",
         requestOf("GET", "/teacher/files/earlier/..%2FABARDOX.QV7", {}, bearer), 404},
    };
    // Taken once, after the good upload. Each case is compared with this same state, so the first
    // failing case is the one that wrote.
    const std::map<std::string, std::string> before = folderContents(folder_);
    for (const Case& c : cases) {
        const HttpAnswer answer = askServer(server.port(), c.request);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.head << "\n" << answer.body;
        // Whatever follows the first answer's head counts as its body, so the status line of a
        // second answer would be found there.
        EXPECT_EQ(answer.body.find("HTTP/1.1"), std::string::npos) << c.what << ": a second answer";
        // A refusal for want of the key has no body, so it does not tell whether the file asked
        // for exists.
        if (c.status == 401) {
            EXPECT_EQ(answer.body, "") << c.what;
        }
        EXPECT_EQ(folderContents(folder_), before) << c.what;
    }
}

// A chunked body of any case is taken; HTTP/1.0 keeps its connection when it
// asks to and is told so; HEAD is GET without the body.
TEST_F(ClassServerTest, SpeaksHttpAsTheRulesSay)
{
    ServerProcess server(folder_);
    const std::string file = scoreFileOf("BARDOX.0");
    std::ostringstream size;
    // HTTP writes chunk sizes in hexadecimal: 256 bytes are announced as 100.
    size << std::hex << file.size();
    const HttpAnswer chunked = askServer(
        server.port(),
        "POST /scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: Chunked\r\n\r\n" +
            size.str() + "\r\n" + file + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.status, 201) << chunked.body;
    // The stored bytes equal the file alone, so the size lines and the closing chunk were taken
    // off before it was kept.
    EXPECT_EQ(readFile(folder_ + "/ABARDOX.QV7"), file);

    // One socket serves all three requests. The second can only be answered if the server kept the
    // connection open after the first.
    const int old = connectTo(server.port());
    for (int request = 0; request < 2; ++request) {
        sendAll(old, "GET /nothing HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        const HttpAnswer answer = readOneAnswer(old);
        EXPECT_EQ(answer.status, 404) << request;
        EXPECT_NE(answer.head.find("\r\nConnection: keep-alive"), std::string::npos) << answer.head;
    }
    // HTTP/1.0 closes after an answer unless asked otherwise, so reading until the close must end.
    sendAll(old, "GET /nothing HTTP/1.0\r\n\r\n");
    EXPECT_EQ(answerOf(readUntilClosed(old, 60)).status, 404) << "without keep-alive it closes";
    ::close(old);

    // The page is fetched with GET first for its size, which the HEAD answer must announce though
    // it sends no body. The page needs no key, unlike /teacher/files.
    const HttpAnswer page = askServer(server.port(), requestOf("GET", "/teacher"));
    const HttpAnswer head = askServer(server.port(), requestOf("HEAD", "/teacher"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_NE(head.head.find("\r\nContent-Length: " + std::to_string(page.body.size())), std::string::npos)
        << head.head;
}

// A student's login may hold "/" or "..": the file lands in the folder all the
// same, under a name that starts with no dot.
TEST_F(ClassServerTest, ANameIsNeverAPath)
{
    ServerProcess server(folder_);
    struct Case {
        std::string login;
        std::string section;
        // The section's last character comes first, then the login in capitals with "/" and "\"
        // turned into "_". A dot in first place becomes "_" too: "../x" in OPA gives A and .._X,
        // while "/etc/p" in "OP." gives _ and _ETC_P.
        std::string stored;
    };
    // No name starts with a dot: the file would be hidden, and out of the teacher's reach.
    const Case cases[] = {{"../x", "OPA", "A.._X.QV7"},
                          {"/etc/p", "OP.", "__ETC_P.QV7"},
                          {"a\\b", "OPB", "BA_B.QV7"},
                          {"HIDDEN", "OP.", "_HIDDEN.QV7"},
                          {"./../x", "OP.", "_._.._X.QV7"}};
    for (const Case& c : cases) {
        const HttpAnswer answer = askServer(server.port(), upload(scoreFileOf(c.login, c.section)));
        EXPECT_EQ(answer.status, 201) << c.login << ": " << answer.body;
        EXPECT_EQ(answer.body, R"({"name":")" + c.stored + R"("})") << c.login;
        EXPECT_TRUE(fs::is_regular_file(folder_ + "/" + c.stored)) << c.login;
    }
    // The one more is .teacher-key. An upload that had made a subfolder or a second file would
    // raise the count.
    EXPECT_EQ(folderContents(folder_).size(), 1 + std::size(cases));
}

TEST_F(ClassServerTest, TheTeacherListsAndDownloadsWithTheKey)
{
    ServerProcess server(folder_);
    const std::string file = scoreFileOf("BARDOX.0");
    ASSERT_EQ(askServer(server.port(), upload(file)).status, 201);
    const std::string bearer = "Authorization: Bearer " + server.teacherKey() + "\r\n";
    const HttpAnswer list = askServer(server.port(), requestOf("GET", "/teacher/files", {}, bearer));
    EXPECT_EQ(list.status, 200);
    // Only the start of the row is compared, so its other fields may change without breaking this
    // test.
    EXPECT_NE(list.body.find(R"({"file":"ABARDOX.QV7")"), std::string::npos) << list.body;
    const HttpAnswer download =
        askServer(server.port(), requestOf("GET", "/teacher/files/ABARDOX.QV7", {}, bearer));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, file);
}

// Standard error says the start, each refusal with its reason and address,
// and the stop; a good upload only at --log info.
TEST_F(ClassServerTest, SaysWhatHappensOnStandardError)
{
    for (const std::string level : {"notice", "info"}) {
        // Without this the second round would find the first round's file, and the upload would be
        // answered 200, not 201. The first server has ended by then, as it lives only inside the
        // loop body.
        fs::remove_all(folder_);
        ServerProcess server(folder_, {"--log", level});
        EXPECT_EQ(askServer(server.port(), upload(scoreFileOf("BARDOX.0"))).status, 201);
        // Sent from a second loopback address, so the log line must hold the client's real address
        // and cannot pass with a fixed 127.0.0.1.
        EXPECT_EQ(askServer(server.port(), upload("not a score file"), "127.0.0.2").status, 400);
        EXPECT_EQ(askServer(server.port(), requestOf("GET", "/teacher/files")).status, 401);
        // Stopped before the log is read, because its last line is written at the end of the
        // process.
        EXPECT_EQ(server.stop(SIGTERM), 0);
        const std::string said = server.logged();
        EXPECT_NE(said.find("quorvane: serving " + folder_ + " on port "), std::string::npos) << said;
        EXPECT_NE(said.find("quorvane: warning: refused: 400 to POST /scores from 127.0.0.2: "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("quorvane: warning: refused: 401 to GET /teacher/files from 127.0.0.1"),
                  std::string::npos)
            << said;
        EXPECT_TRUE(said.ends_with("quorvane: stopped\n")) << said;
        // Compares two yes-or-no values, so it fails both when the line is missing at info and
        // when it appears at notice.
        EXPECT_EQ(said.find("201 to POST /scores from 127.0.0.1") != std::string::npos, level == "info")
            << said;
    }
}

// Stopped while a request is on its way, the server answers it and ends; an
// idle connection is closed.
TEST_F(ClassServerTest, StopsCleanlyAfterTheRequestInFlight)
{
    ServerProcess server(folder_);
    // Has no "Connection: close", so the connection stays open after the answer.
    const std::string keptOpen = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
    const int busy = connectTo(server.port());
    const int idle = connectTo(server.port());
    // A full answer on each socket proves that the server has accepted both connections before the
    // signal. Otherwise one might still be waiting to be accepted when the server stops.
    for (const int socket : {busy, idle}) {
        sendAll(socket, keptOpen);
        ASSERT_EQ(readOneAnswer(socket).status, 404);
    }
    const std::string request = upload(scoreFileOf("BARDOX.0"));
    sendAll(busy, request.substr(0, 40));
    ::kill(server.pid(), SIGTERM);
    // The rest goes out only after SIGTERM, so the 201 below can only come from a server that
    // waits for a request it has begun to read.
    sendAll(busy, request.substr(40));
    EXPECT_EQ(answerOf(readUntilClosed(busy, 60)).status, 201);
    // An empty read means that the connection closed without a byte: no error answer is sent to a
    // client that asked nothing.
    EXPECT_EQ(readUntilClosed(idle, 60), "");
    EXPECT_EQ(server.stop(SIGTERM), 0);
    ::close(busy);
    ::close(idle);
    EXPECT_TRUE(fs::exists(folder_ + "/ABARDOX.QV7"));
}

// Thirty pages upload at once, lesson after lesson: every upload is answered
// 201, each lesson is in the folder once, its student's latest under the
// student's name and the others in earlier/; ten students of one name share
// its ten numbered names.
TEST_F(ClassServerTest, ConcurrentUploadsEachLandOnceUnderTheirNames)
{
    // Must stay at 10 or less, as the round is a single digit in the lesson's time: 0 to 7 give
    // 10:00:00 to 10:07:00.
    constexpr int kLessons = 8;
    // Gives the same bytes for the same login and round, so the checks at the end can make each
    // expected file again instead of storing it.
    const auto lesson = [](const std::string& login, int round) {
        return scoreFileOf(login, "OPA", "10:0" + std::to_string(round) + ":00", 50 + round);
    };
    std::vector<std::string> logins;
    // Twenty logins of six characters, each of which fits whole into a file name, so each has a
    // name of its own.
    for (int kid = 100; kid < 120; ++kid) {
        logins.push_back("KID" + std::to_string(kid));
    }
    // These differ only after the sixth letter, so all ten ask for ABARDOX.QV7 and must spread
    // over the plain name and the numbers 1 to 9.
    for (int twin = 0; twin < 10; ++twin) {
        logins.push_back("BARDOX." + std::to_string(twin));
    }
    ServerProcess server(folder_);
    std::mutex lock;
    std::vector<std::string> refused;
    std::vector<std::thread> pages;
    for (const std::string& login : logins) {
        // The login is copied into the thread; the rest is taken by reference, so the threads must
        // be joined before those locals go.
        pages.emplace_back([&, login] {
            // A page waits for each answer before it sends the next lesson, so a student's lessons
            // arrive in the order of their times.
            for (int round = 0; round < kLessons; ++round) {
                const HttpAnswer answer = askServer(server.port(), upload(lesson(login, round)));
                if (answer.status != 201) {
                    const std::lock_guard guard(lock);
                    refused.push_back(login + " " + std::to_string(answer.status) + " " + answer.body);
                }
            }
        });
    }
    for (std::thread& page : pages) {
        page.join();
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refused.empty()) << refused.front();
    // Each file as it was sent, once.
    std::multiset<std::string> lessons;
    std::set<std::string> twinNames;
    for (const auto& [path, bytes] : folderContents(folder_)) {
        // The key file and the entry for the folder itself are not lessons. Files inside it have
        // paths that start with "earlier/" and are counted.
        if (path == ".teacher-key" || path == "earlier") {
            continue;
        }
        lessons.insert(bytes);
        // A path in earlier/ does not start like this, so only the latest files of the ten are
        // collected.
        if (path.starts_with("ABARDOX")) {
            twinNames.insert(path);
        }
    }
    for (const std::string& login : logins) {
        for (int round = 0; round < kLessons; ++round) {
            EXPECT_EQ(lessons.count(lesson(login, round)), 1u) << login << " " << round;
        }
    }
    // 30 logins with 8 lessons make 240 files. With the check above, this leaves no room for a
    // file that nobody sent.
    EXPECT_EQ(lessons.size(), logins.size() * kLessons);
    EXPECT_EQ(twinNames.size(), 10u);
    for (int kid = 100; kid < 120; ++kid) {
        const std::string login = "KID" + std::to_string(kid);
        // Round 7 has the latest time. The students who share a name are left out, as the order of
        // arrival decides who gets which number.
        EXPECT_EQ(readFile(folder_ + "/A" + login + ".QV7"), lesson(login, kLessons - 1)) << login;
    }
}

// Killed while 30 clients upload lesson after lesson: after a restart every
// file answered 201 is whole, no temporary file is left, and every client's
// retry of the file it was sending gets it in.
TEST_F(ClassServerTest, LosesNothingWhenKilledDuringUploads)
{
    constexpr int kClients = 30;
    const auto lesson = [](int client, int round) {
        // Adding 100 and cutting the first digit pads to two digits: round 65 gives 105, then
        // "05", and minute 10 + 1, so 10:11:05. Round 999 is still in minute 26, so times grow
        // with the rounds.
        const std::string seconds = std::to_string(100 + round % 60).substr(1);
        const std::string time = "10:" + std::to_string(10 + round / 60) + ":" + seconds;
        return scoreFileOf("KID" + std::to_string(100 + client), "OPA", time);
    };
    auto server = std::make_unique<ServerProcess>(folder_);
    std::mutex lock;
    std::vector<std::string> answered;
    // Has one slot for each client from the start, so a thread can write to its own index.
    std::vector<std::string> unanswered(kClients);
    // Atomic because the main thread reads it in its waiting loop without taking the lock.
    std::atomic<int> count{0};
    // Copied, as the clients outlive the first server object's process and must not reach for the
    // pointer, which is set anew later.
    const int port = server->port();
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            for (int round = 0; round < 1000; ++round) {
                const std::string file = lesson(client, round);
                const HttpAnswer answer = askServer(port, requestOf("POST", "/scores", file));
                // Taken only after the answer is in, so the uploads themselves still run side by
                // side.
                const std::lock_guard guard(lock);
                // Covers a request that got no answer as well. The client stops at its first such
                // file and remembers it for the retry.
                if (answer.status != 201) {
                    unanswered[client] = file;
                    return;
                }
                answered.push_back(file);
                ++count;
            }
        });
    }
    // The kill waits for 300 kept files, so it falls while the clients are still sending.
    while (count < 300) {
        std::this_thread::yield();
    }
    // SIGKILL cannot be caught, so the server has no chance to tidy up. The status is 128 + 9 =
    // 137.
    EXPECT_EQ(server->stop(SIGKILL), 128 + SIGKILL);
    for (std::thread& client : clients) {
        // Joined before the restart, so no client can upload to the new server, and the lists can
        // be read without the lock.
        client.join();
    }
    server = std::make_unique<ServerProcess>(folder_);
    // A set, because here it matters only that the bytes are there; how often is counted after the
    // retries.
    std::set<std::string> kept;
    for (const auto& [path, bytes] : folderContents(folder_)) {
        EXPECT_TRUE(path == ".teacher-key" || path == "earlier" || path.ends_with(".QV7")) << path;
        kept.insert(bytes);
    }
    for (const std::string& file : answered) {
        // The whole bytes are looked up, so a file cut short does not count as kept.
        EXPECT_EQ(kept.count(file), 1u) << file;
    }
    for (int client = 0; client < kClients; ++client) {
        // A client that had finished all its rounds before the kill would have nothing to retry,
        // and the test ends here.
        ASSERT_FALSE(unanswered[client].empty()) << client;
        const HttpAnswer answer = askServer(server->port(), requestOf("POST", "/scores", unanswered[client]));
        // Both are right: 200 when the file was kept but the kill cut off its answer, 201 when it
        // had not got in.
        EXPECT_TRUE(answer.status == 200 || answer.status == 201) << answer.status << " " << answer.body;
        // The file being sent has a later time than all the client sent before, so it must now be
        // the latest under the student's name.
        EXPECT_EQ(readFile(folder_ + "/AKID" + std::to_string(100 + client) + ".QV7"), unanswered[client]);
    }
    // Each lesson once: a move to earlier/ cut short is not made twice.
    std::multiset<std::string> copies;
    for (const auto& [path, bytes] : folderContents(folder_)) {
        copies.insert(bytes);
    }
    for (const std::string& file : answered) {
        // Counted in a multiset, so a lesson that lay both under the student's name and in
        // earlier/ would give 2.
        EXPECT_EQ(copies.count(file), 1u) << file;
    }
}

}  // namespace
