// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons that end at the same moment in one folder, as in a lab whose
// computers share it: each on a thread of its own, on the real file system.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "lesson/lesson.h"
#include "platform/pc_keys.h"
#include "score_file/score_file_name.h"
#include "score_file/score_file_parser.h"
#include "support/test_machine.h"
#include "system/posix_file_system.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 100;
constexpr int kLessonsAtOnce = 8;
const Key kF10 = scanKey(kScanF10);
// Students whose names share their first six letters, and the first of them
// at two computers.
const char* const kLogins[kLessonsAtOnce] = {"PUPIL01", "PUPIL02", "PUPIL03", "PUPIL04",
                                             "PUPIL05", "PUPIL06", "PUPIL07", "PUPIL01"};

// The real files of the folder, every lesson held back as it begins its file
// until all the round's lessons have looked at the folder and begun theirs.
class AtOnceFileSystem final : public FileSystem {
public:
    explicit AtOnceFileSystem(std::barrier<>& allBegun) : allBegun_(allBegun) {}

    std::optional<std::string> fileContents(const std::string& diskName) override
    {
        return disk_.fileContents(diskName);
    }
    OpenedFile createFile(const std::string& diskName, Existing existing) override
    {
        if (!begun_) {
            begun_ = true;
            allBegun_.arrive_and_wait();
        }
        return disk_.createFile(diskName, existing);
    }
    WrittenBytes writeBytes(int handle, std::string_view bytes) override
    {
        return disk_.writeBytes(handle, bytes);
    }
    FileResult closeFile(int handle) override { return disk_.closeFile(handle); }
    void discardFile(int handle) override { disk_.discardFile(handle); }
    void keepLostFile(const LostFile& file) override { lost.push_back(file); }

    std::vector<LostFile> lost;

private:
    PosixFileSystem disk_;
    std::barrier<>& allBegun_;
    bool begun_ = false;
};

struct Lesson {
    std::string login;
    CalendarTime time;
    int status = -1;
    std::vector<LostFile> lost;
};

// A student logs in, ends the lesson with F10 and the teacher ends the
// program, once the file is written.
void runLesson(Lesson& lesson, std::barrier<>& allBegun)
{
    TestPacer pacer;
    TestClock clock;
    clock.advances = false;
    clock.start = lesson.time;
    TestTones tones;
    AtOnceFileSystem files(allBegun);
    Machine pc{MachineHost{pacer, clock, tones, files}};
    const auto type = [&pc](const std::string& keys) {
        for (const char c : keys) {
            pc.pressKey(characterKey(static_cast<unsigned char>(c)));
        }
    };
    type("S" + lesson.login + "\rOPA\r");
    bool ended = false;
    pacer.onReached = [&](std::int64_t) {
        if (!ended && !pc.keyboard().hasKey()) {
            pc.pressKey(kF10);
            type("\r1\r");
            ended = true;
        }
    };
    lesson.status = runProgram(pc);
    lesson.lost = files.lost;
}

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A lesson as its file tells it: the login, the date and the time.
std::string lessonOf(const ScoreRecord& record)
{
    return record.login + " " + record.date + " " + record.time;
}

class LessonsAtOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        // Memory, where it can: the files are real, their syncs cost nothing.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "quorvane-at-once-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::current_path(root_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;

private:
    fs::path previous_;
};

// Round after round, the lessons of a round ending at once: every lesson's
// file is whole and there exactly once, the latest of each student under a
// name of the rule that line 1 carries, the ones replaced in earlier/ under
// their date and time, and nothing else in the folder.
TEST_F(LessonsAtOnce, EveryLessonsFileIsKeptWholeOnce)
{
    std::map<std::string, int> expected;  // every lesson, by what its file tells
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Lesson> lessons(kLessonsAtOnce);
        std::barrier allBegun(kLessonsAtOnce);
        std::vector<std::thread> threads;
        for (int k = 0; k < kLessonsAtOnce; ++k) {
            lessons[k].login = kLogins[k];
            lessons[k].time = {2000, 3, 14, 10 + round / 60, round % 60, k * 2, 0};
            threads.emplace_back(runLesson, std::ref(lessons[k]), std::ref(allBegun));
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const Lesson& lesson : lessons) {
            ASSERT_EQ(lesson.status, 0) << "round " << round << ", " << lesson.login;
            ASSERT_TRUE(lesson.lost.empty()) << "round " << round << ", " << lesson.login;
            char moment[32];
            std::snprintf(moment, sizeof moment, "03-14-2000 %02d:%02d:%02d", lesson.time.hour,
                          lesson.time.minute, lesson.time.second);
            ++expected[lesson.login + " " + moment];
        }
    }

    std::vector<std::string> rule;
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        rule.push_back(numberedFileName("APUPIL0.QV7", number));
    }
    std::map<std::string, int> found;
    std::map<std::string, int> latestOf;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "earlier" && entry.is_directory()) {
            continue;
        }
        ASSERT_NE(std::find(rule.begin(), rule.end(), name), rule.end()) << name << " is no name of the rule";
        const std::string bytes = contentOf(entry.path());
        const ParsedScoreFile parsed = parseScoreFile(bytes);
        ASSERT_TRUE(parsed.record) << name << ": " << parsed.problem;
        EXPECT_EQ(bytes.substr(0, name.size() + 1), name + " ") << "line 1 names the file";
        ++found[lessonOf(*parsed.record)];
        ++latestOf[parsed.record->login];
    }
    EXPECT_EQ(latestOf.size(), 7u) << "one file for each student";
    for (const auto& [login, files] : latestOf) {
        EXPECT_EQ(files, 1) << login;
    }
    const fs::path earlier = fs::is_directory("earlier") ? "earlier" : ".";
    for (const auto& entry : fs::directory_iterator(earlier)) {
        if (earlier == ".") {
            break;
        }
        const std::string name = entry.path().filename().string();
        const ParsedScoreFile parsed = parseScoreFile(contentOf(entry.path()));
        ASSERT_TRUE(parsed.record) << "earlier/" << name << ": " << parsed.problem;
        EXPECT_TRUE(name.starts_with("APUPIL0") && name.find(" 2000-03-14 ") != std::string::npos) << name;
        ++found[lessonOf(*parsed.record)];
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
