// SPDX-License-Identifier: GPL-3.0-or-later
// The server's small pure parts: the rate of uploads, the log, the key, the QR code.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "server/qr_code.h"
#include "server/rate_limit.h"
#include "server/server_log.h"
#include "server/teacher_key.h"

namespace {

using namespace std::chrono_literals;

TEST(RateLimit, AllowsABurstOf120AndThenTwoASecond)
{
    RateLimit limit(120);
    // Time is passed in, so the test moves it by hand and never sleeps.
    const RateLimit::Clock::time_point start{};
    for (int k = 0; k < 120; ++k) {
        EXPECT_TRUE(limit.allow("10.0.0.7", start)) << k;
    }
    EXPECT_FALSE(limit.allow("10.0.0.7", start));
    EXPECT_TRUE(limit.allow("10.0.0.8", start)) << "another address has its own count";
    // At 2 a second, 400 ms earn 0.8 of an upload and 500 ms exactly one, which the next call
    // spends. The refused tries cost nothing, or 500 ms would not be enough.
    EXPECT_FALSE(limit.allow("10.0.0.7", start + 400ms));
    EXPECT_TRUE(limit.allow("10.0.0.7", start + 500ms));
    EXPECT_FALSE(limit.allow("10.0.0.7", start + 500ms));
    // A steady 2 a second goes on passing for ever.
    for (int k = 1; k <= 600; ++k) {
        EXPECT_TRUE(limit.allow("10.0.0.7", start + 500ms + k * 500ms)) << k;
    }
}

TEST(RateLimit, ForgetsAddressesThatWentQuiet)
{
    RateLimit limit(120);
    const RateLimit::Clock::time_point start{};
    for (int k = 0; k < 10000; ++k) {
        EXPECT_TRUE(
            limit.allow("10.1." + std::to_string(k / 256) + "." + std::to_string(k % 256), start + k * 1ms));
    }
    // Uses up the whole burst at one instant, so the check below fails if the count is lost.
    for (int k = 0; k < 120; ++k) {
        limit.allow("10.9.9.9", start + 2min);
    }
    EXPECT_FALSE(limit.allow("10.9.9.9", start + 2min)) << "a busy address is not forgotten";
}

// Plain lines on a terminal, the journal's priorities in the journal; a
// flood of one kind is one line a minute, which then says how many it left out.
TEST(ServerLog, SaysEachKindOnceAMinuteWithItsPriority)
{
    ServerLog::Clock::time_point now{};
    std::ostringstream journal;
    std::vector<std::string> heard;
    ServerLog log(journal, true, LogPriority::notice, [&] { return now; });
    log.onTrouble([&](const std::string& line) { heard.push_back(line); });
    log.say(LogPriority::notice, "serving");
    log.say(LogPriority::info, "a request");
    for (int k = 0; k < 5; ++k) {
        log.trouble(LogPriority::warning, "limit", "too many");
        log.sayOnce(LogPriority::warning, "refused A", "refused A");
        now += 10s;
    }
    now += 10s;
    log.trouble(LogPriority::error, "limit", "too many");
    EXPECT_EQ(journal.str(),
              "<5>quorvane: serving\n<4>quorvane: too many\n<4>quorvane: refused A\n"
              "<3>quorvane: too many (and 4 more like it in the minute before)\n");
    EXPECT_EQ(heard, (std::vector<std::string>{"too many", "too many"}));

    std::ostringstream terminal;
    ServerLog plain(terminal, false, LogPriority::info);
    plain.say(LogPriority::error, "a write failed");
    plain.say(LogPriority::info, "a request");
    EXPECT_EQ(terminal.str(), "quorvane: error: a write failed\nquorvane: a request\n");
}

TEST(TeacherKey, IsMadeOnceAndReadAfterwards)
{
    const std::string folder = (std::filesystem::current_path() / "key_folder").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const TeacherKey made = teacherKeyOf(folder);
    ASSERT_EQ(made.error, "");
    EXPECT_EQ(made.key.size(), 32u);
    EXPECT_EQ(made.key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(teacherKeyOf(folder).key, made.key);
    const std::string otherFolder = folder + "/other";
    std::filesystem::create_directories(otherFolder);
    // The key belongs to its folder: another folder gets another one.
    EXPECT_NE(teacherKeyOf(otherFolder).key, made.key);
    std::ofstream(otherFolder + "/.teacher-key", std::ios::trunc) << "short\n";
    // A damaged key file gives an error and no key, rather than a new key in place of the
    // teacher's.
    EXPECT_EQ(teacherKeyOf(otherFolder).key, "");
    EXPECT_NE(teacherKeyOf(otherFolder).error, "");
}

// A named pipe or a folder where the key should be is refused, never waited on.
TEST(TeacherKey, TakesNothingButARegularFile)
{
    const std::string folder = (std::filesystem::current_path() / "odd_key_folder").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + kTeacherKeyFile;
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const TeacherKey fromPipe = teacherKeyOf(folder);
    EXPECT_EQ(fromPipe.key, "");
    EXPECT_NE(fromPipe.error.find("does not hold a key"), std::string::npos) << fromPipe.error;
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    const TeacherKey fromFolder = teacherKeyOf(folder);
    EXPECT_EQ(fromFolder.key, "");
    EXPECT_NE(fromFolder.error.find("does not hold a key"), std::string::npos) << fromFolder.error;
}

TEST(TeacherKey, TakesOnlyTheWholeKey)
{
    const std::string key = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(isTeacherKey(key, key));
    // Besides the empty one: one too short, one too long, and two that differ at the first or the
    // last character alone, so a comparison that stops early is caught.
    const std::vector<std::string> wrong = {"", key.substr(1), key + "0", "1123456789abcdef0123456789abcdef",
                                            "0123456789abcdef0123456789abcdee"};
    for (const std::string& offered : wrong) {
        EXPECT_FALSE(isTeacherKey(offered, key)) << offered;
    }
    // An empty key opens nothing, not even itself, as teacherKeyOf gives one when it fails.
    EXPECT_FALSE(isTeacherKey("", ""));
}

// The lines of a drawing, each character as its code point.
std::vector<std::u32string> linesOf(const std::string& drawn)
{
    std::vector<std::u32string> lines;
    std::u32string line;
    for (std::size_t at = 0; at < drawn.size();) {
        const auto byte = static_cast<unsigned char>(drawn[at]);
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
            ++at;
        } else if (byte < 0x80) {
            line += static_cast<char32_t>(byte);
            ++at;
        } else {
            line += static_cast<char32_t>(((byte & 0x0f) << 12) | ((drawn[at + 1] & 0x3f) << 6) |
                                          (drawn[at + 2] & 0x3f));
            at += 3;
        }
    }
    return lines;
}

// Two rows of modules to a line, a quiet zone of four around the code: the
// finder pattern shows where it is expected, in blocks on a white ground
// with the colours set, or in blanks among blocks without them.
TEST(QrCode, DrawsTheCodeWithItsFinderPatternsAndQuietZone)
{
    const std::u32string setColours = U"\x1b[30;107m";
    const std::u32string ownColours = U"\x1b[0m";
    const std::vector<std::u32string> coloured = linesOf(qrCodeText("http://192.168.1.20:8080/", true));
    const std::vector<std::u32string> plain = linesOf(qrCodeText("http://192.168.1.20:8080/", false));
    ASSERT_FALSE(plain.empty());
    const std::size_t side = plain[0].size();
    EXPECT_EQ(side % 4, 1u) << "21 + 4k modules and a quiet zone of 4 on each side";
    EXPECT_EQ(plain.size(), (side + 1) / 2);
    ASSERT_EQ(coloured.size(), plain.size());
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(plain[row], std::u32string(side, U'\u2588')) << "the quiet zone";
        EXPECT_EQ(coloured[row], setColours + std::u32string(side, U' ') + ownColours) << "the quiet zone";
    }
    for (const std::u32string& line : coloured) {
        EXPECT_TRUE(line.starts_with(setColours) && line.ends_with(ownColours));
    }
    // Rows 4 and 5 of modules: the finder pattern's top, seven dark modules
    // from column 4, and its sides.
    EXPECT_EQ(plain[2].substr(0, 12), U"\u2588\u2588\u2588\u2588 \u2584\u2584\u2584\u2584\u2584 \u2588");
    EXPECT_EQ(coloured[2].substr(setColours.size(), 12), U"    \u2588\u2580\u2580\u2580\u2580\u2580\u2588 ");
    EXPECT_EQ(qrCodeText(std::string(5000, 'x'), true), "");
}

}  // namespace
