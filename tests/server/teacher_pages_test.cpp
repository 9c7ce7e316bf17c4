// SPDX-License-Identifier: GPL-3.0-or-later
// The pages the real server process serves: the students' page and texts, the
// teacher's page, report, files and texts, and the live events.
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

// The server takes this on upload and at start, and must give it back byte for byte.
constexpr char kGoodTexts[] = "Title: Our Trip\n[O]n [M]onday we went to the [Z]oo[.]\n";
// Refused both ways: 422 on upload, exit status 2 at start.
constexpr char kBadTexts[] = "Title: \nno brackets here\n";

// Each test works in its own scratch folder: the server gets folder_ inside it, while reports,
// pages and text files made for comparison lie beside folder_, so they never count among the
// class's files.
class TeacherPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name makes the folder's name, so no two tests of this fixture share
        // files.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = (fs::current_path() / "teacher_folders" / test->name()).string();
        // Files left by an earlier run would spoil tests that compare the whole list of files.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        // Only the path is made here, not the folder.
        folder_ = scratch_ + "/class";
    }

    // One whole header line with its line end, so it can be joined to other header lines or to the
    // empty line that ends a request.
    std::string bearer(const ServerProcess& server) const
    {
        return "Authorization: Bearer " + server.teacherKey() + "\r\n";
    }
    // Returns only once the server has closed the connection, so it does not suit the event stream
    // that an accepted /teacher/events keeps open; tests of that use connectTo and readUntil.
    HttpAnswer teacherGet(const ServerProcess& server, const std::string& path) const
    {
        return askServer(server.port(), requestOf("GET", path, {}, bearer(server)));
    }

    std::string scratch_;
    std::string folder_;
};

TEST_F(TeacherPagesTest, ServesTheWebEditionAndTheTeachersPage)
{
    ServerProcess server(folder_);
    // Found from the program's own folder: for a program at build/bin/quorvane this is
    // build/web/quorvane.html.
    const fs::path page = fs::path(QUORVANE_BINARY).parent_path() / "../web/quorvane.html";
    const HttpAnswer students = askServer(server.port(), requestOf("GET", "/"));
    // The web edition need not have been built; the test has an expectation for either case.
    if (fs::exists(page)) {
        EXPECT_EQ(students.status, 200);
        EXPECT_EQ(students.body, readFile(page.string()));
        EXPECT_NE(students.head.find("\r\nSet-Cookie: quorvane-class-server=1; SameSite=Lax"),
                  std::string::npos)
            << "the page is not told that the class server serves it:\n"
            << students.head;
    } else {
        EXPECT_EQ(students.status, 503) << "no web build beside the program";
    }
    const HttpAnswer teacher = askServer(server.port(), requestOf("GET", "/teacher"));
    EXPECT_EQ(teacher.status, 200);
    EXPECT_NE(teacher.body.find("<title>QUORVANE - the class</title>"), std::string::npos);
    // This page was fetched without a key, so a key in it would reach whoever asks for it.
    EXPECT_EQ(teacher.body.find(server.teacherKey()), std::string::npos) << "the page holds no key";
}

// The report is the one that `quorvane report FOLDER --html` writes; the zip
// holds every file, the earlier ones in earlier/.
TEST_F(TeacherPagesTest, GivesTheReportTheFilesAndAZip)
{
    ServerProcess server(folder_);
    // The same login and section twice, the second later: it takes the name ABARDOX.QV7 and the
    // first moves to earlier/. The last argument is the score that the progress shows, 50 and then
    // 90.
    const std::string first = scoreFileOf("BARDOX.0", "OPA", "10:05:27", 50);
    const std::string second = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    const std::string other = scoreFileOf("LIN", "OPB");
    for (const std::string& file : {first, second, other}) {
        ASSERT_EQ(askServer(server.port(), requestOf("POST", "/scores", file)).status, 201);
    }
    // The command reads the same folder while the server runs, and writes its report outside it,
    // so that the listing and the zip below are not changed.
    const CommandOutput report = runProgram({"report", folder_, "--html", scratch_ + "/report.html"});
    ASSERT_EQ(report.status, 0) << report.err;
    // The page says when it was made, to the minute.
    const auto withoutTime = [](const std::string& page) {
        // Cuts a stamp such as "2000-03-14 at 10:05" out of both pages; otherwise the test would
        // fail when the minute turned between the two.
        return std::regex_replace(page, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} at [0-9]{2}:[0-9]{2}"), "");
    };
    const std::string page = teacherGet(server, "/teacher/report").body;
    EXPECT_EQ(withoutTime(page), withoutTime(readFile(scratch_ + "/report.html")));
    // Equal pages could both lack the earlier lesson, so its effect is looked for by itself.
    EXPECT_NE(page.find("<td colspan=\"2\">from 50 to 90</td>"), std::string::npos)
        << "the replaced lesson in earlier/ counts in the progress";

    const HttpAnswer files = teacherGet(server, "/teacher/files");
    // The name in earlier/ carries the file's own date and time, with the year first and dashes
    // for colons: 03-14-2000 and 10:05:27 become "2000-03-14 10-05-27".
    EXPECT_EQ(
        files.body,
        R"({"latest":{"files":[{"file":"ABARDOX.QV7","date":"03-14-2000","time":"11:00:00","login":"BARDOX.0",)"
        R"("section":"OPA"},{"file":"BLIN.QV7","date":"03-14-2000","time":"10:05:27","login":"LIN",)"
        R"("section":"OPB"}],"skipped":[]},"earlier":{"files":[{"file":"earlier/ABARDOX 2000-03-14 10-05-27.QV7",)"
        R"("date":"03-14-2000","time":"10:05:27","login":"BARDOX.0","section":"OPA"}],"skipped":[]}})");

    const HttpAnswer zip = teacherGet(server, "/teacher/files.zip");
    EXPECT_EQ(zip.status, 200);
    EXPECT_NE(zip.head.find("Content-Type: application/zip"), std::string::npos);
    // The same names as in the listing above, each with the exact bytes that were posted.
    const std::map<std::string, std::string> expected = {
        {"ABARDOX.QV7", second}, {"BLIN.QV7", other}, {"earlier/ABARDOX 2000-03-14 10-05-27.QV7", first}};
    std::map<std::string, std::string> found;
    // Each local entry: its header of 30 bytes, its name, its stored bytes.
    for (std::size_t at = 0; zip.body.compare(at, 4, "PK\x03\x04") == 0;) {
        // Zip numbers have their lowest byte first, so the bytes are taken from the last to the
        // first: 2C 01 gives 1 * 256 + 44 = 300. The cast keeps bytes above 7F from turning
        // negative.
        const auto field = [&](std::size_t offset, int size) {
            unsigned value = 0;
            for (int k = size - 1; k >= 0; --k) {
                value = value * 256 + static_cast<unsigned char>(zip.body[at + offset + k]);
            }
            return value;
        };
        // The name's length is at 26. The name is taken to be followed at once by the data, which
        // holds only for entries without an extra field.
        const std::string name = zip.body.substr(at + 30, field(26, 2));
        // The size at 18 is the compressed size, which is the file's own size only because the
        // entries are stored and not deflated. It must be filled in here in the local header, not
        // in a descriptor after the data.
        const std::string bytes = zip.body.substr(at + 30 + name.size(), field(18, 4));
        EXPECT_EQ(field(14, 4), crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size())) << name;
        found[name] = bytes;
        // For BLIN.QV7, with a name of 8 bytes, the data begins 38 bytes into the entry and the
        // next entry follows its last byte.
        at += 30 + name.size() + bytes.size();
    }
    // Comparing whole maps also catches a missing or an extra entry; a body that is no zip leaves
    // `found` empty and fails here.
    EXPECT_EQ(found, expected);
}

// Checked as check-texts checks a file, with the same messages; a good file
// is served to the pages from then on.
TEST_F(TeacherPagesTest, TakesTheClassTextsAsCheckTextsDoes)
{
    ServerProcess server(folder_);
    EXPECT_EQ(askServer(server.port(), requestOf("GET", "/texts")).status, 404);

    writeFile(scratch_ + "/bad.txt", kBadTexts);
    const CommandOutput checked = runProgram({"check-texts", scratch_ + "/bad.txt"});
    ASSERT_NE(checked.status, 0);
    // The server is told the same path that the command was given, so that a message naming the
    // file can be the same in both.
    const std::string badName = "/teacher/texts?name=" + scratch_ + "/bad.txt";
    const HttpAnswer refused =
        askServer(server.port(), requestOf("POST", badName, kBadTexts, bearer(server)));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body, checked.err);
    // 65537 bytes, one more than 64 KiB. The refusal must still be the 422 with the command's own
    // message, not some general answer for a large body.
    const std::string tooLarge(64 * 1024 + 1, 'x');
    writeFile(scratch_ + "/large.txt", tooLarge);
    const HttpAnswer large = askServer(
        server.port(),
        requestOf("POST", "/teacher/texts?name=" + scratch_ + "/large.txt", tooLarge, bearer(server)));
    EXPECT_EQ(large.status, 422);
    EXPECT_EQ(large.body, runProgram({"check-texts", scratch_ + "/large.txt"}).err);
    // Neither refused upload may leave anything behind that the students' pages would get.
    EXPECT_EQ(askServer(server.port(), requestOf("GET", "/texts")).status, 404) << "nothing taken";

    writeFile(scratch_ + "/good.txt", kGoodTexts);
    // Here the name is bare while the command below gets the whole path; what is said of a good
    // file must be the same for both.
    const HttpAnswer taken = askServer(
        server.port(), requestOf("POST", "/teacher/texts?name=good.txt", kGoodTexts, bearer(server)));
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body, runProgram({"check-texts", scratch_ + "/good.txt"}).out);
    const HttpAnswer served = askServer(server.port(), requestOf("GET", "/texts"));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, kGoodTexts);
    // The texts taken are also kept in the class's folder, not only in the running server.
    EXPECT_EQ(readFile(folder_ + "/texts.txt"), kGoodTexts);
}

TEST_F(TeacherPagesTest, ServesTheTextsGivenAtTheStartAndRefusesBadOnes)
{
    writeFile(scratch_ + "/good.txt", kGoodTexts);
    writeFile(scratch_ + "/bad.txt", kBadTexts);
    // runProgram gives a status only when the program has ended, so bad texts must stop the start
    // itself rather than leave a server running without them.
    const CommandOutput refused =
        runProgram({"serve", folder_, "--port", "0", "--texts", scratch_ + "/bad.txt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, runProgram({"check-texts", scratch_ + "/bad.txt"}).err);
    // Uses the folder of the refused start, which must not keep a later one from working.
    ServerProcess server(folder_, {"--texts", scratch_ + "/good.txt"});
    EXPECT_EQ(askServer(server.port(), requestOf("GET", "/texts")).body, kGoodTexts);
}

// The teacher's page hears of each file that arrives and of the students'
// pages that open and close.
TEST_F(TeacherPagesTest, TellsTheTeacherOfFilesAndOpenPages)
{
    ServerProcess server(folder_);
    const int teacher = connectTo(server.port());
    // Written by hand without "Connection: close", because the stream has to stay open. The last
    // line end makes the empty line that ends the head.
    sendAll(teacher, "GET /teacher/events HTTP/1.1\r\nHost: x\r\n" + bearer(server) + "\r\n");
    // The first count comes without any page having opened. Reading up to its end means that the
    // next read begins with a new event.
    const std::string head = readUntil(teacher, "event: pages\ndata: 0\n\n", 60);
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
    EXPECT_NE(head.find("event: pages\ndata: 0\n\n"), std::string::npos) << head;

    const int page = connectTo(server.port());
    // A student's page counts as open for as long as this connection lasts; it needs no key.
    sendAll(page, "GET /pages HTTP/1.1\r\nHost: x\r\n\r\n");
    // An empty line ends an event, so this reads just one, and the exact comparison shows that no
    // other came before it.
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 1\n\n");
    // The upload's own connection must not count as an open page: the next event is the file's,
    // not a new count.
    ASSERT_EQ(askServer(server.port(), requestOf("POST", "/scores", scoreFileOf("BARDOX.0"))).status, 201);
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: changed\ndata: \"ABARDOX.QV7\"\n\n");
    ::close(page);
    // Closing the socket is all that a browser does here; the server has to notice it without a
    // request.
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 0\n\n");
    // Stopped, the server ends the stream.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    EXPECT_EQ(readUntilClosed(teacher, 60), "");
    ::close(teacher);
}

// A class of four on the roster: KIM's page is open now, ALEX's browser
// closed its page, LIN typed another section, MIA has not begun, and a guest
// came. The roster is read at each request.
TEST_F(TeacherPagesTest, ShowsTheRosterWithWhoIsDoneOpenAndMissing)
{
    ServerProcess server(folder_);
    // The browser's mark goes with both its open page and its uploads, and so ties a login to a
    // page.
    const std::string kimsBrowser(32, 'a');
    const std::string alexsBrowser(32, 'b');
    EXPECT_EQ(teacherGet(server, "/teacher/roster").body, R"({"view":null,"errors":[]})");
    // Written after the first answer, with the server running, so only a fresh reading can show
    // it. The line with # gives no student below.
    writeFile(folder_ + "/roster.txt", "# 7b\nKIM OPA\nLIN OPA\nALEX OPA\nMIA OPA\n");

    const int teacher = connectTo(server.port());
    sendAll(teacher, "GET /teacher/events HTTP/1.1\r\nHost: x\r\n" + bearer(server) + "\r\n");
    readUntil(teacher, "event: pages\ndata: 0\n\n", 60);
    const int kimsPage = connectTo(server.port());
    sendAll(kimsPage, "GET /pages?browser=" + kimsBrowser + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waiting for each count makes sure that the server knows of the page before the next step.
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 1\n\n");
    const int alexsPage = connectTo(server.port());
    sendAll(alexsPage, "GET /pages?browser=" + alexsBrowser + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 2\n\n");
    // LIN's file comes without a browser, and the guest's from KIM's browser, whose page is open.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {scoreFileOf("KIM"), kimsBrowser},
        {scoreFileOf("ALEX"), alexsBrowser},
        {scoreFileOf("LIN", "OPB"), ""},
        {scoreFileOf("GUEST", "OPB"), kimsBrowser}};
    for (const auto& [file, browser] : sent) {
        const std::string target = browser.empty() ? "/scores" : "/scores?browser=" + browser;
        ASSERT_EQ(askServer(server.port(), requestOf("POST", target, file)).status, 201);
        // Takes the event of each upload off the stream; one left there would be read in place of
        // the count expected after the loop.
        readUntil(teacher, "\n\n", 60);
    }
    ::close(alexsPage);
    // The roster may be asked for only after this count, or ALEX's page might still be shown as
    // open.
    EXPECT_EQ(readUntil(teacher, "\n\n", 60), "event: pages\ndata: 1\n\n");

    // LIN's only file says OPB, so LIN of OPA is not yet done, and LIN of OPB stands outside the
    // roster with the near match "LIN in OPA". GUEST is open through KIM's browser. Students come
    // in the roster's order; the others do not come in the order sent.
    EXPECT_EQ(teacherGet(server, "/teacher/roster").body,
              R"({"view":{"roster":"roster.txt","students":[)"
              R"({"section":"OPA","login":"KIM","state":"done","open":true},)"
              R"({"section":"OPA","login":"LIN","state":"not yet done","open":false},)"
              R"({"section":"OPA","login":"ALEX","state":"done","open":false},)"
              R"({"section":"OPA","login":"MIA","state":"not yet done","open":false}],"notOnRoster":[)"
              R"({"section":"OPB","login":"GUEST","near":"","open":true},)"
              R"({"section":"OPB","login":"LIN","near":"LIN in OPA","open":false}]},"errors":[]})");

    // The progress CSV and the report are the command's, roster and all.
    const CommandOutput report =
        runProgram({"report", folder_, "--progress-csv", scratch_ + "/progress.csv"});
    ASSERT_EQ(report.status, 0) << report.err;
    const HttpAnswer progress = teacherGet(server, "/teacher/progress.csv");
    EXPECT_EQ(progress.status, 200);
    // The UTF-8 byte order mark, by which spreadsheet programs know the encoding.
    EXPECT_EQ(progress.body.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(progress.body, readFile(scratch_ + "/progress.csv"));
    EXPECT_NE(progress.head.find("Content-Disposition: attachment; filename*=UTF-8''class-progress.csv"),
              std::string::npos)
        << progress.head;
    EXPECT_NE(teacherGet(server, "/teacher/report").body.find("not on the roster"), std::string::npos);

    // KIM has no section here, so the roster is refused as a whole: the view goes back to null.
    writeFile(folder_ + "/roster.txt", "login,section\nKIM\n");
    const std::string checked = runProgram({"check-roster", folder_ + "/roster.txt"}).err;
    ASSERT_FALSE(checked.empty());
    // Cuts the folder before "roster.txt:" and the line end off the command's message. For
    // "a/roster.txt: m" and a line end, 16 characters with the name at 2, the length is 16 - 1 - 2
    // = 13. This needs a single message with nothing that JSON must escape.
    EXPECT_EQ(
        teacherGet(server, "/teacher/roster").body,
        R"({"view":null,"errors":[")" +
            checked.substr(checked.find("roster.txt:"), checked.size() - 1 - checked.find("roster.txt:")) +
            R"("]})");
    ::close(kimsPage);
    ::close(teacher);
}

// The bytes of a gzip stream, inflated; empty when it is not one.
std::string gunzipped(const std::string& gzip)
{
    z_stream stream{};
    // 15 is the largest window, and 16 more makes zlib take a gzip header and trailer only, not a
    // bare zlib stream.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return {};
    }
    // All output must fit in this 1 MiB, since inflate is called just once; a longer page would
    // come back empty.
    std::string bytes(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(bytes.size());
    // The end of the stream is reached only if the data is complete and agrees with the checksum
    // and length in the gzip trailer.
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    bytes.resize(whole ? stream.total_out : 0);
    inflateEnd(&stream);
    return bytes;
}

// The value of a header line, or empty when there is none. The name must match in case too, and
// the line end before it keeps it from matching the tail of a longer name.
std::string fieldOf(const HttpAnswer& answer, const std::string& name)
{
    const std::size_t at = answer.head.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return {};
    }
    // The 4 are the line end before the name and the colon and space after it: "ETag" found at 15
    // has its value at 15 + 4 + 4 = 23.
    const std::size_t from = at + name.size() + 4;
    // When no line end follows, the length is larger than what is left, and substr gives the rest
    // of the head.
    return answer.head.substr(from, answer.head.find("\r\n", from) - from);
}

// The page goes gzipped to a browser that takes it, as it is to one that does
// not, each with its tag: a reload with the tag is a 304 without the page.
TEST_F(TeacherPagesTest, SendsThePageGzippedAndAReloadIsNotModified)
{
    // About 33000 bytes of nearly equal lines, so that gzip easily gets below the quarter asked
    // for below.
    std::string page = "<!DOCTYPE html>\n<title>a lesson</title>\n";
    for (int line = 0; line < 2000; ++line) {
        page += "<p>line " + std::to_string(line) + "</p>\n";
    }
    writeFile(scratch_ + "/page.html", page);
    // A page of the test's own, so that it does not depend on the web edition being built.
    ServerProcess server(folder_, {"--page", scratch_ + "/page.html"});
    const std::string gzip = "Accept-Encoding: gzip, deflate, br\r\n";
    const HttpAnswer zipped = askServer(server.port(), requestOf("GET", "/", {}, gzip));
    EXPECT_EQ(zipped.status, 200);
    EXPECT_EQ(fieldOf(zipped, "Content-Encoding"), "gzip");
    EXPECT_LT(zipped.body.size(), page.size() / 4);
    EXPECT_EQ(gunzipped(zipped.body), page);
    // Vary keeps a cache from giving the gzipped form to a browser that cannot read it; no-cache
    // makes the browser ask again with its tag before it uses its copy.
    EXPECT_EQ(fieldOf(zipped, "Vary"), "Accept-Encoding");
    EXPECT_EQ(fieldOf(zipped, "Cache-Control"), "no-cache");
    const std::string tag = fieldOf(zipped, "ETag");
    ASSERT_FALSE(tag.empty()) << zipped.head;

    // A weight of 0 refuses gzip although the header names it, so looking for the word alone would
    // send the wrong form.
    const HttpAnswer plain =
        askServer(server.port(), requestOf("GET", "/", {}, "Accept-Encoding: gzip;q=0\r\n"));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, page);
    EXPECT_EQ(fieldOf(plain, "Content-Encoding"), "");
    EXPECT_NE(fieldOf(plain, "ETag"), tag) << "each form has its own tag";

    // The tag stands second in a list, so the server has to look past the first one.
    const HttpAnswer reload = askServer(
        server.port(), requestOf("GET", "/", {}, gzip + "If-None-Match: \"other\", " + tag + "\r\n"));
    EXPECT_EQ(reload.status, 304) << reload.head;
    EXPECT_EQ(reload.body, "");
    EXPECT_EQ(fieldOf(reload, "ETag"), tag);
    const HttpAnswer otherForm =
        askServer(server.port(), requestOf("GET", "/", {}, "If-None-Match: " + tag + "\r\n"));
    EXPECT_EQ(otherForm.status, 200) << "the tag of the gzipped form is not the plain page's";
}

// 'sha256-BASE64' of the text between `open` and `close`.
std::string hashSource(const std::string& page, const std::string& open, const std::string& close)
{
    // The hash covers every byte between the tags, line ends too, as a browser counts it. Both
    // tags must be in the page, the opening one without attributes; only the first such element is
    // hashed.
    const std::size_t from = page.find(open) + open.size();
    const std::string text = page.substr(from, page.find(close, from) - from);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // The 32 bytes of the digest give 44 characters and a closing zero, which fit in 64.
    unsigned char base64[64] = {};
    const int length = EVP_EncodeBlock(base64, digest, sizeof digest);
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), length) + "'";
}

// The teacher's page and the report allow nothing but their own inline
// script and styles, by their hashes, and requests to this server.
TEST_F(TeacherPagesTest, TheTeachersPagesAllowOnlyTheirOwnScriptAndStyles)
{
    ServerProcess server(folder_);
    const HttpAnswer page = askServer(server.port(), requestOf("GET", "/teacher"));
    const std::string pagePolicy = fieldOf(page, "Content-Security-Policy");
    const HttpAnswer report = teacherGet(server, "/teacher/report");
    const std::string reportPolicy = fieldOf(report, "Content-Security-Policy");
    // The page's policy must allow the report's styles as well as its own, so this hash is looked
    // for in both.
    const std::string style = hashSource(report.body, "<style>", "</style>");
    // The whole policy is compared, so one more allowed source fails the test.
    EXPECT_EQ(pagePolicy, "default-src 'none'; script-src " + hashSource(page.body, "<script>", "</script>") +
                              "; connect-src 'self'; style-src " +
                              hashSource(page.body, "<style>", "</style>") + " " + style +
                              "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    // Without a script-src the default of 'none' holds, so the report can run no script at all.
    EXPECT_EQ(reportPolicy, "default-src 'none'; style-src " + style +
                                "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

TEST_F(TeacherPagesTest, EveryTeachersPathWantsTheKey)
{
    ServerProcess server(folder_);
    std::string wrongKey = server.teacherKey();
    // Changes one character and keeps the length; the choice between two letters makes sure that
    // it really differs.
    wrongKey[5] = wrongKey[5] == 'a' ? 'b' : 'a';
    // /teacher/nothing is no page, yet wants the key first: a 404 would tell a stranger which
    // paths exist.
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"GET", "/teacher/files"},        {"GET", "/teacher/files/ABARDOX.QV7"},
        {"GET", "/teacher/files.zip"},    {"GET", "/teacher/report"},
        {"GET", "/teacher/events"},       {"GET", "/teacher/texts"},
        {"POST", "/teacher/texts"},       {"GET", "/teacher/roster"},
        {"GET", "/teacher/progress.csv"}, {"GET", "/teacher/nothing"}};
    for (const auto& [method, path] : paths) {
        for (const std::string& header : {std::string(), "Authorization: Bearer " + wrongKey + "\r\n"}) {
            // Good texts go with every request, so only the missing or wrong key can be the reason
            // for a refusal.
            const HttpAnswer answer = askServer(server.port(), requestOf(method, path, kGoodTexts, header));
            EXPECT_EQ(answer.status, 401) << method << " " << path << " " << header;
            EXPECT_EQ(answer.body, "") << path;
        }
    }
    EXPECT_FALSE(fs::exists(folder_ + "/texts.txt"));
}

}  // namespace
