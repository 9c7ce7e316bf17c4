// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/posix_file_system.h"
#include "system/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/run_time_errors.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a new empty directory that is the current one.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "quorvane-files-XXXXXX").string();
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

    // Every name in the directory, below it too, relative to it.
    static std::set<std::string> namesIn(const fs::path& directory)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            names.insert(entry.path().lexically_relative(directory).string());
        }
        return names;
    }

    // The one file whose name begins with a dot: a file being written.
    static fs::path temporaryFile()
    {
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.path().filename().string().starts_with(".")) {
                return entry.path();
            }
        }
        return {};
    }

    static std::string contentOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes a whole file through the platform's output files onto the disk.
    static void writeThrough(const std::string& name, const std::string& text)
    {
        PosixFileSystem disk;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput(name, 1), 0);
        EXPECT_EQ(files.writeText(1, text), 0);
        EXPECT_EQ(files.closeFile(1), 0);
    }

    fs::path root_;

private:
    fs::path previous_;
};

using RealFiles = InTemporaryDirectory;

}  // namespace

TEST_F(RealFiles, WritesItemZoneNumberAndLineEndAsExactBytes)
{
    PosixFileSystem disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("score.qv7", 1), 0);
    EXPECT_EQ(files.writeText(1, "SCORE="), 0);
    EXPECT_EQ(files.nextZone(1), 0);
    EXPECT_EQ(files.writeText(1, displayText(0.0f)), 0);
    EXPECT_EQ(files.endRecord(1), 0);
    EXPECT_EQ(files.find(1)->lineLength, 0);
    EXPECT_EQ(files.closeFile(1), 0);

    const std::string expected = "SCORE=" + std::string(8, ' ') + " 0 \r\n";
    ASSERT_EQ(expected.size(), 19u);
    EXPECT_EQ(contentOf("SCORE.QV7"), expected);
    // Created under the capital name only.
    EXPECT_EQ(namesIn(root_), std::set<std::string>{"SCORE.QV7"});
}

// Each write is on the disk at once, in a file beside the name; the name
// holds its older file until the new one is closed whole.
TEST_F(RealFiles, WritesBesideTheNameAndTakesItWhenClosed)
{
    std::ofstream("LIVE.QV7") << "older";
    PosixFileSystem disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("LIVE.QV7", 1), 0);
    const fs::path beside = temporaryFile();
    ASSERT_FALSE(beside.empty());
    EXPECT_EQ(namesIn(root_).size(), 2u);
    EXPECT_EQ(files.writeText(1, "AB"), 0);
    EXPECT_EQ(contentOf(beside), "AB");
    EXPECT_EQ(files.endRecord(1), 0);
    EXPECT_EQ(contentOf(beside), "AB\r\n");
    EXPECT_EQ(contentOf("LIVE.QV7"), "older");
    EXPECT_EQ(files.closeFile(1), 0);
    EXPECT_EQ(contentOf("LIVE.QV7"), "AB\r\n");
    EXPECT_EQ(namesIn(root_), std::set<std::string>{"LIVE.QV7"});
}

TEST_F(RealFiles, ReplacesAnExistingFile)
{
    std::ofstream("OLD.QV7") << std::string(500, 'x');
    writeThrough("old.qv7", "NEW");
    EXPECT_EQ(contentOf("OLD.QV7"), "NEW");
}

TEST_F(RealFiles, NameWithPathPartsStaysInTheCurrentDirectory)
{
    fs::create_directories("outer/inner");
    fs::current_path("outer/inner");
    writeThrough("A../../X.QV7", "KEPT");
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"outer", "outer/inner", "outer/inner/A.._.._X.QV7"}));
    EXPECT_EQ(contentOf("A.._.._X.QV7"), "KEPT");
}

TEST_F(RealFiles, ParentDirectoryAsNameCreatesNothing)
{
    fs::create_directory("inner");
    fs::current_path("inner");
    PosixFileSystem disk;
    OutputFiles files(disk);
    for (const char* name : {"..", "."}) {
        EXPECT_EQ(files.openOutput(name, 1), kAccessDenied) << name;
        EXPECT_EQ(files.closeFile(1), kAccessDenied) << name;
    }
    EXPECT_EQ(namesIn(root_), std::set<std::string>{"inner"});
    EXPECT_EQ(files.takeLostFiles().size(), 2u);
}

TEST_F(RealFiles, CreationFailuresGiveTheirCodes)
{
    PosixFileSystem disk;
    OutputFiles files(disk);

    // A directory of the file's name: refused even to root.
    fs::create_directory("TAKEN.QV7");
    EXPECT_EQ(files.openOutput("taken.qv7", 1), kAccessDenied);
    EXPECT_EQ(files.closeFile(1), kAccessDenied);

    // A symbolic link is not followed, so its target stays untouched.
    std::ofstream("TARGET") << "precious";
    fs::create_symlink("TARGET", "LINK.QV7");
    EXPECT_EQ(files.openOutput("link.qv7", 1), kAccessDenied);
    EXPECT_EQ(files.closeFile(1), kAccessDenied);
    EXPECT_EQ(contentOf("TARGET"), "precious");

    // Nor is anything that is no regular file replaced, a named pipe among them.
    ASSERT_EQ(::mkfifo("PIPE.QV7", 0600), 0);
    EXPECT_EQ(files.openOutput("pipe.qv7", 1), kAccessDenied);
    EXPECT_EQ(files.closeFile(1), kAccessDenied);

    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"TAKEN.QV7", "LINK.QV7", "PIPE.QV7", "TARGET"}));
}

TEST_F(RealFiles, MissingDirectoryIsPathNotFound)
{
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(root_ / "gone");
    PosixFileSystem disk;
    OutputFiles files(disk);
    EXPECT_EQ(files.openOutput("SCORE.QV7", 1), kPathNotFound);
    EXPECT_EQ(files.closeFile(1), kPathNotFound);
}

TEST_F(RealFiles, NewFileHonoursTheUmask)
{
    const mode_t previous = ::umask(027);
    PosixFileSystem disk;
    const OpenedFile opened = disk.createFile("MODE.QV7", Existing::replace);
    ::umask(previous);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(disk.closeFile(opened.handle));
    EXPECT_EQ(fs::status("MODE.QV7").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// What a name holds, as the choice of a score file's name looks at it.
TEST_F(RealFiles, FileContentsAreTheBytesOfARegularFileOnly)
{
    PosixFileSystem disk;
    EXPECT_EQ(disk.fileContents("NONE.QV7"), std::nullopt);
    std::ofstream("A.QV7", std::ios::binary) << std::string("A\r\n\0B", 5);
    EXPECT_EQ(disk.fileContents("A.QV7"), std::string("A\r\n\0B", 5));
    std::ofstream("EMPTY.QV7");
    EXPECT_EQ(disk.fileContents("EMPTY.QV7"), "");
    fs::create_directory("DIR.QV7");
    EXPECT_EQ(disk.fileContents("DIR.QV7"), "");
    fs::create_symlink("A.QV7", "LINK.QV7");
    EXPECT_EQ(disk.fileContents("LINK.QV7"), "") << "a link is not followed";
    fs::create_symlink("NOWHERE", "DANGLING.QV7");
    EXPECT_EQ(disk.fileContents("DANGLING.QV7"), "") << "a link that leads nowhere still holds the name";
    std::ofstream("BIG.QV7", std::ios::binary) << std::string(64 * 1024 + 1, 'x');
    EXPECT_EQ(disk.fileContents("BIG.QV7"), "");
}

TEST_F(RealFiles, FileContentsOfANamedPipeNeverWait)
{
    ASSERT_EQ(::mkfifo("PIPE.QV7", 0600), 0);
    PosixFileSystem disk;
    EXPECT_EQ(disk.fileContents("PIPE.QV7"), "");
}

// The temporary files that killed lessons of this computer left go when a
// lesson next writes in the folder, in the older form too; those of live
// processes, of other computers sharing the folder and what is no temporary
// file of a lesson stay.
TEST_F(RealFiles, TemporariesOfKilledLessonsAreRemovedWhenALessonWrites)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    // ".A.QV7.START-PID-0.tmp": this computer's start, as the program names it.
    const std::string own = temporaryFileName("A.QV7", 0);
    const std::string start = own.substr(7, own.find('-', 7) - 7);

    const std::set<std::string> left = {".ABARDOX.QV7." + start + "-" + gone + "-0.tmp",
                                        ".ABARDOX.QV7." + gone + "-3.tmp"};
    const std::set<std::string> kept = {".ABARDOX.QV7." + start + "-" + alive + "-0.tmp",
                                        ".ABARDOX.QV7." + alive + "-0.tmp",
                                        ".ABARDOX.QV7.0ther000-" + gone + "-0.tmp",
                                        ".ABARDOX.QV7." + gone + "-0.tmp.QV7",
                                        "ABARDOX." + gone + "-0.tmp",
                                        ".notes.tmp",
                                        "BLIN.QV7"};
    for (const std::string& name : left) {
        std::ofstream(name) << "cut";
    }
    for (const std::string& name : kept) {
        std::ofstream(name) << "kept";
    }
    EXPECT_EQ(namesIn(root_).size(), left.size() + kept.size());
    writeThrough("CHAN.QV7", "NEW");
    std::set<std::string> expected = kept;
    expected.insert("CHAN.QV7");
    EXPECT_EQ(namesIn(root_), expected);
}
