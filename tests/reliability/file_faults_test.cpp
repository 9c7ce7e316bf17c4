// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "lesson/lesson.h"
#include "platform/pc_keys.h"
#include "platform/run_time_errors.h"
#include "score_file/score_file_name.h"
#include "support/program_end.h"
#include "support/test_machine.h"
#include "system/posix_file_system.h"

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

// The same student's file of an earlier lesson, which the new one replaces.
std::string olderScoreFile(const std::string& whole)
{
    std::string older = whole;
    return older.replace(older.find("03-14-2000"), 10, "03-13-2000");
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

// What a failure must leave: the report and status of its code at its step,
// no teacher's menu, the folder as it was, and the whole score handed on to be
// kept elsewhere.
void expectKeptElsewhere(const TestMachine& m, const Outcome& outcome, int code, int step,
                         const std::map<std::string, std::string>& folderBefore, const std::string& whole,
                         const std::string& where)
{
    EXPECT_EQ(outcome.status, code) << where;
    EXPECT_EQ(outcome.report, errorReport(code, step)) << where;
    EXPECT_FALSE(outcome.teachersMenuShown) << where;
    EXPECT_EQ(m.files.files, folderBefore) << where;
    EXPECT_TRUE(m.files.openHandles.empty()) << where;
    ASSERT_EQ(m.files.lost.size(), 1u) << where;
    EXPECT_EQ(m.files.lost[0].diskName, kScoreFile) << where;
    EXPECT_EQ(m.files.lost[0].bytes, whole) << where;
}

TEST(FileFaults, CreationRefusedEndsWithTheCodeOfItsKindAndKeepsTheScore)
{
    const std::string whole = wholeScoreFile();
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
        m.files.files[kScoreFile] = olderScoreFile(whole);
        const auto before = m.files.files;
        m.files.createErrno = c.error;
        const Outcome outcome = runLesson(m);
        expectKeptElsewhere(m, outcome, c.code, 602, before, whole, c.kind);
        EXPECT_EQ(m.files.calls.back(), "keep " + kScoreFile) << c.kind;
        EXPECT_EQ(std::count(m.files.calls.begin(), m.files.calls.end(), "create " + kScoreFile), 1)
            << c.kind;
        EXPECT_EQ(m.files.lost.at(0).error, c.error) << c.kind;
    }
}

// For every size of disk up to the whole file, over a folder that holds the
// student's older file: the older file survives byte for byte, the program
// ends with the code of the failure at the step that met it, and the whole
// new file is handed on to be kept; only a disk that takes the whole file
// replaces the older one.
TEST(FileFaults, ADiskThatFillsAfterNBytesLeavesTheOlderFileWhole)
{
    const std::string whole = wholeScoreFile();
    const std::string older = olderScoreFile(whole);
    ASSERT_GT(whole.size(), 300u);
    for (const int errorWhenFull : {0, ENOSPC, EDQUOT}) {
        for (std::size_t capacity = 0; capacity <= whole.size(); ++capacity) {
            TestMachine m;
            m.files.files[kScoreFile] = older;
            m.files.capacityBytes = capacity;
            m.files.writeErrnoWhenFull = errorWhenFull;
            const Outcome outcome = runLesson(m);
            const std::string where =
                "disk of " + std::to_string(capacity) + " bytes, errno " + std::to_string(errorWhenFull);
            if (capacity == whole.size()) {
                EXPECT_EQ(outcome.status, 0) << where;
                EXPECT_TRUE(outcome.teachersMenuShown) << where;
                EXPECT_EQ(m.files.files[kScoreFile], whole) << where;
                EXPECT_TRUE(m.files.lost.empty()) << where;
                continue;
            }
            expectKeptElsewhere(m, outcome, kDiskFull, stepWriting(whole, capacity), {{kScoreFile, older}},
                                whole, where);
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
        m.files.files[kScoreFile] = olderScoreFile(whole);
        const auto before = m.files.files;
        m.files.capacityBytes = c.capacity;
        m.files.writeErrnoWhenFull = c.error;
        const Outcome outcome = runLesson(m);
        const std::string where =
            "at byte " + std::to_string(c.capacity) + ", errno " + std::to_string(c.error);
        expectKeptElsewhere(m, outcome, c.code, stepWriting(whole, c.capacity), before, whole, where);
    }
}

// The whole file written, but not synced or not put in place: not a success,
// and the older file stays.
TEST(FileFaults, AFileThatCannotBeSyncedOrRenamedIsNoSuccess)
{
    const std::string whole = wholeScoreFile();
    for (const bool atSync : {true, false}) {
        TestMachine m;
        m.files.files[kScoreFile] = olderScoreFile(whole);
        const auto before = m.files.files;
        (atSync ? m.files.syncErrno : m.files.renameErrno) = EIO;
        const Outcome outcome = runLesson(m);
        expectKeptElsewhere(m, outcome, kDeviceError, 606, before, whole, atSync ? "sync" : "rename");
    }
}

// Two students whose logins begin alike: neither file is replaced.
TEST(FileFaults, AnotherStudentsFileOfTheNameIsKeptAndTheNameNumbered)
{
    const std::string whole = wholeScoreFile();
    std::string theirs = whole;
    theirs.replace(theirs.find("BARDOX.0OPA"), 11, "BARDOX.1OPA");
    theirs.replace(theirs.find("FOR BARDOX.0"), 12, "FOR BARDOX.1");
    TestMachine m;
    m.files.files[kScoreFile] = theirs;
    const Outcome outcome = runLesson(m);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.teachersMenuShown);
    EXPECT_EQ(m.files.files[kScoreFile], theirs);
    EXPECT_EQ(m.files.files["ABARDOX1.QV7"], "ABARDOX1.QV7  " + whole.substr(14));
}

// When the name and its nine numbered names hold other files, the score takes
// a hashed name of its own; only when those hold other files too is it refused
// there (as any other failure of the system) and kept elsewhere.
TEST(FileFaults, TakenNamesLeaveAHashedNameOrRefuseTheScore)
{
    const std::string whole = wholeScoreFile();
    TestMachine m;
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        m.files.files[numberedFileName(kScoreFile, number)] = number % 2 == 0 ? "notes" : "";
    }
    m.files.unreadable.insert("ABARDOX3.QV7");
    const auto tenTaken = m.files.files;
    Outcome outcome = runLesson(m);
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(m.files.files.size(), tenTaken.size() + 1);
    for (const auto& [name, bytes] : m.files.files) {
        if (tenTaken.count(name) == 0) {
            EXPECT_EQ(name.size(), 12u) << name;
            EXPECT_EQ(bytes, name + "  " + whole.substr(14));
        }
    }

    TestMachine full;
    const std::optional<ScoreFileChoice> none =
        chooseScoreFileName(kScoreFile, "BARDOX.0OPA", [&](const std::string& name) {
            full.files.files[name] = "notes";
            return std::optional<std::string>("notes");
        });
    ASSERT_FALSE(none);
    const auto before = full.files.files;
    outcome = runLesson(full);
    expectKeptElsewhere(full, outcome, kOtherSystemFailure, 602, before, whole, "every name taken");
    EXPECT_EQ(full.files.lost.at(0).error, EEXIST);
}

// On a real disk: a directory that has the score file's name holds the name,
// and the score takes the next one.
TEST(FileFaults, ADirectoryNamedLikeTheScoreFileIsPassedBy)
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
        if (!teachersMenuShown && rowText(pc.screen().framebuffer(), 5).starts_with("TEACHER'S MENU")) {
            pc.pressKey(characterKey('1'));
            pc.pressKey(characterKey('\r'));
            teachersMenuShown = true;
        }
    };
    int status = 0;
    const std::string report = standardErrorOf([&] { status = runProgram(pc); });

    EXPECT_TRUE(pressed);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, "");
    EXPECT_TRUE(teachersMenuShown);
    EXPECT_TRUE(fs::is_directory(kScoreFile));
    EXPECT_TRUE(fs::is_empty(kScoreFile));
    EXPECT_TRUE(fs::is_regular_file("ABARDOX1.QV7"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);

    fs::current_path(previous);
    fs::remove_all(root);
}

}  // namespace
