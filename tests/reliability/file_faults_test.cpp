#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/posix_file_system.h"
#include "lesson/lesson.h"
#include "platform/pc_keys.h"
#include "platform/run_time_errors.h"
#include "support/program_end.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

using ::testing::HasSubstr;

const Key kF10 = scanKey(kScanF10);
const std::string kScoreFile = "ABARDOX.QV7";

struct Outcome {
    int status = 0;
    std::string report;  // standard error
    bool teachersMenuShown = false;
};

// A student logs in and ends the lesson with F10 as soon as the section is
// taken; once the file is written, the teacher ends the program. The login is
// typed ahead, F10 and what follows it pressed once the login keys are taken.
Outcome runLesson(TestMachine& m)
{
    m.clock.advances = false;
    m.type("SBARDOX.03\rOPA\r");
    Outcome outcome;
    bool ended = false;
    std::uint64_t generation = ~std::uint64_t{0};
    m.pacer.onReached = [&](std::int64_t) {
        if (!ended && !m.pc.keyboard().hasKey()) {
            m.pc.pressKey(kF10);
            m.type("\r1\r");
            ended = true;
        }
        if (m.pc.screen().generation() != generation) {
            generation = m.pc.screen().generation();
            outcome.teachersMenuShown = outcome.teachersMenuShown || m.row(5).starts_with("TEACHER'S MENU");
        }
    };
    outcome.report = standardErrorOf([&] { outcome.status = runProgram(m.pc); });
    return outcome;
}

// The file as the lesson writes it on a disk that takes everything.
std::string wholeScoreFile()
{
    TestMachine m;
    const Outcome outcome = runLesson(m);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.report, "");
    EXPECT_TRUE(outcome.teachersMenuShown);
    EXPECT_THAT(m.files.files[kScoreFile], HasSubstr("BARDOX.0OPA   OVERALL SCORES FOR BARDOX.0:  0\r\n"));
    return m.files.files[kScoreFile];
}

// The step of the score file that writes byte `offset` (counted from 0).
int stepWriting(const std::string& file, std::size_t offset)
{
    const std::size_t line1 = file.find("\r\n") + 2;
    const std::size_t line2 = file.find("\r\n", line1) + 2;
    return offset < line1 ? 603 : offset < line2 ? 604 : 605;
}

std::string errorReport(int code, int step)
{
    return "Error " + std::to_string(code) + "  at pgm-ctr: " + std::to_string(step) + " \n";
}

TEST(FileFaults, CreationRefusedEndsWithTheCodeOfItsKind)
{
    struct Case {
        int error;
        int code;
        const char* kind;
    };
    const Case cases[] = {
        {ENOENT, kPathNotFound, "missing directory"},
        {ENOTDIR, kPathNotFound, "a part of the path is no directory"},
        {EACCES, kAccessDenied, "access denied"},
        {EPERM, kAccessDenied, "operation not permitted"},
        {EISDIR, kAccessDenied, "a directory of that name"},
        {EROFS, kWriteProtected, "read-only file system"},
        {EMFILE, kTooManyFiles, "too many open files"},
        {ENFILE, kTooManyFiles, "too many open files in the system"},
        {ENOSPC, kDiskFull, "no room for a new file"},
        {EIO, kDeviceError, "device error"},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.files.createErrno = c.error;
        const Outcome outcome = runLesson(m);
        EXPECT_EQ(outcome.status, c.code) << c.kind;
        EXPECT_EQ(outcome.report, errorReport(c.code, 602)) << c.kind;
        EXPECT_FALSE(outcome.teachersMenuShown) << c.kind;
        EXPECT_TRUE(m.files.files.empty()) << c.kind;
        EXPECT_EQ(m.files.calls, std::vector<std::string>{"create " + kScoreFile}) << c.kind;
    }
}

// For every size of disk up to the whole file: the bytes that fitted stay, the
// file is closed, and the program ends with "disk full" instead of the
// teacher's menu; only a disk that takes the whole file succeeds.
TEST(FileFaults, ADiskThatFillsKeepsExactlyTheBytesWritten)
{
    const std::string whole = wholeScoreFile();
    ASSERT_GT(whole.size(), 300u);
    for (const int errorWhenFull : {0, ENOSPC, EDQUOT}) {
        for (std::size_t capacity = 0; capacity <= whole.size(); ++capacity) {
            TestMachine m;
            m.files.capacityBytes = capacity;
            m.files.writeErrnoWhenFull = errorWhenFull;
            const Outcome outcome = runLesson(m);
            const std::string where =
                "disk of " + std::to_string(capacity) + " bytes, errno " + std::to_string(errorWhenFull);
            EXPECT_EQ(m.files.files[kScoreFile], whole.substr(0, capacity)) << where;
            EXPECT_TRUE(m.files.openHandles.empty()) << where;
            if (capacity == whole.size()) {
                EXPECT_EQ(outcome.status, 0) << where;
                EXPECT_TRUE(outcome.teachersMenuShown) << where;
                continue;
            }
            EXPECT_EQ(outcome.status, kDiskFull) << where;
            EXPECT_EQ(outcome.report, errorReport(61, stepWriting(whole, capacity))) << where;
            EXPECT_FALSE(outcome.teachersMenuShown) << where;
        }
    }
}

TEST(FileFaults, AWriteThatFailsInTheMiddleOfALineEndsWithItsCode)
{
    const std::string whole = wholeScoreFile();
    const std::size_t line1 = whole.find("\r\n");
    const std::size_t line2 = whole.find("\r\n", line1 + 2);
    struct Case {
        std::size_t capacity;
        int error;
        int code;
    };
    const Case cases[] = {
        {20, EIO, kDeviceError},                         // inside the date on line 1
        {line1 + 1, EIO, kDeviceError},                  // between CR and LF
        {line1 + 2 + 10, EFBIG, kDiskFull},              // in the zone fill of line 2
        {line2 + 2 + 5, EROFS, kWriteProtected},         // remounted read-only during line 3
        {whole.size() - 1, EIO, kDeviceError},           // the last LF
        {whole.size() - 1, EBADF, kOtherSystemFailure},  // any other failure
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.files.capacityBytes = c.capacity;
        m.files.writeErrnoWhenFull = c.error;
        const Outcome outcome = runLesson(m);
        const std::string where =
            "at byte " + std::to_string(c.capacity) + ", errno " + std::to_string(c.error);
        EXPECT_EQ(outcome.status, c.code) << where;
        EXPECT_EQ(outcome.report, errorReport(c.code, stepWriting(whole, c.capacity))) << where;
        EXPECT_EQ(m.files.files[kScoreFile], whole.substr(0, c.capacity)) << where;
        EXPECT_TRUE(m.files.openHandles.empty()) << where;
        EXPECT_FALSE(outcome.teachersMenuShown) << where;
    }
}

// The whole file written, but not known to be on the disk: not a success.
TEST(FileFaults, AFileThatCannotBeSyncedOrClosedIsNoSuccess)
{
    const std::string whole = wholeScoreFile();
    for (const bool atSync : {true, false}) {
        TestMachine m;
        (atSync ? m.files.syncErrno : m.files.closeErrno) = EIO;
        const Outcome outcome = runLesson(m);
        EXPECT_EQ(outcome.status, kDeviceError) << (atSync ? "sync" : "close");
        EXPECT_EQ(outcome.report, errorReport(57, 606));
        EXPECT_FALSE(outcome.teachersMenuShown);
        EXPECT_EQ(m.files.files[kScoreFile], whole);
        EXPECT_TRUE(m.files.openHandles.empty());
        EXPECT_EQ(m.files.calls.back(), "close 3") << "closed once";
    }
}

// On a real disk: a directory that has the score file's name.
TEST(FileFaults, ADirectoryNamedLikeTheScoreFileIsAccessDenied)
{
    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "quorvane-faults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::current_path(root);
    fs::create_directory(kScoreFile);

    TestPacer pacer;
    TestClock clock;
    TestTones tones;
    PosixFileSystem disk;
    Machine pc{MachineHost{pacer, clock, tones, disk}};
    for (const char c : std::string("SBARDOX.03\rOPA\rC")) {
        pc.pressKey(characterKey(static_cast<unsigned char>(c)));
    }
    bool pressed = false;
    bool teachersMenuShown = false;
    pacer.onReached = [&](std::int64_t) {
        const std::string prompt = rowText(pc.screen().framebuffer(), 21);
        if (!pressed && prompt.starts_with("PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")) {
            pc.pressKey(kF10);
            pc.pressKey(characterKey('\r'));
            pressed = true;
        }
        teachersMenuShown =
            teachersMenuShown || rowText(pc.screen().framebuffer(), 5).starts_with("TEACHER'S MENU");
    };
    int status = 0;
    const std::string report = standardErrorOf([&] { status = runProgram(pc); });

    EXPECT_TRUE(pressed);
    EXPECT_EQ(status, kAccessDenied);
    EXPECT_EQ(report, errorReport(75, 602));
    EXPECT_FALSE(teachersMenuShown);
    EXPECT_TRUE(fs::is_directory(kScoreFile));
    EXPECT_TRUE(fs::is_empty(kScoreFile));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

    fs::current_path(previous);
    fs::remove_all(root);
}

}  // namespace
