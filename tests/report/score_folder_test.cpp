// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/score_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report_fixtures.h"

namespace {

// Scans real temporary folders that hold plain files, links, a pipe and a directory, and checks
// what becomes of each entry. scanFolder puts an entry into its rows or into its skipped list with
// a reason, or says why the folder itself cannot be read. The tests compare both lists by
// position, so the order of the entries is checked too. The helper cuts rows down to file names so
// that a whole list fits one comparison.
std::vector<std::string> namesOf(const std::vector<ScoreFileRow>& rows)
{
    std::vector<std::string> names;
    for (const ScoreFileRow& row : rows) {
        names.push_back(row.fileName);
    }
    return names;
}

TEST(ScoreFolder, TakesEveryScoreFileAndSkipsWhatIsNone)
{
    const std::string good = scoreFileOfLesson({"KIM", "OPB", {2000, 3, 14, 10, 5, 27, 0}, {{1, 0}}}).second;
    TempFolder folder;
    folder.write("BKIM.QV7", good);
    folder.write("bkim-copy.qv7", good);
    folder.write("NOTES.TXT", "not read");
    folder.write("KIM.QV7.BAK", good);
    folder.write("EMPTY.QV7", "");
    // The padding alone has the largest size allowed, so the lesson's bytes before it put the file
    // over the limit.
    folder.write("HUGE.QV7", good + std::string(kLargestReadScoreFileBytes, ' '));
    std::filesystem::create_directory(folder.file("FOLDER.QV7"));
    // Opening a pipe that has no writer blocks a plain read, and /dev/zero below never ends: a
    // scan that simply read every entry would hang here.
    ASSERT_EQ(::mkfifo(folder.file("PIPE.QV7").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.file("ZERO.QV7"));
    std::filesystem::create_symlink(folder.file("GONE"), folder.file("GONE.QV7"));
    std::filesystem::create_symlink(folder.file("BKIM.QV7"), folder.file("LINK.QV7"));

    const FolderScan scan = scanFolder(folder.path());
    ASSERT_TRUE(scan.readable) << scan.error;
    // Capitals sort before small letters, so LINK.QV7 precedes bkim-copy.qv7. A link to a regular
    // file counts under its own name.
    EXPECT_EQ(namesOf(scan.rows), (std::vector<std::string>{"BKIM.QV7", "LINK.QV7", "bkim-copy.qv7"}));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"EMPTY.QV7", "empty file"},
        {"FOLDER.QV7", "a directory"},
        {"GONE.QV7", "cannot read: No such file or directory"},
        {"HUGE.QV7", "larger than 64 KiB"},
        {"PIPE.QV7", "not a regular file"},
        {"ZERO.QV7", "not a regular file"},
    };
    ASSERT_EQ(scan.skipped.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(scan.skipped[k].fileName, expected[k].first);
        EXPECT_EQ(scan.skipped[k].reason, expected[k].second) << expected[k].first;
    }
}

TEST(ScoreFolder, ReadsAFileOfExactlyTheLargestSize)
{
    TempFolder folder;
    folder.write("BIG.QV7", std::string(kLargestReadScoreFileBytes, 'x'));
    std::string bytes;
    EXPECT_EQ(readScoreFileBytes(folder.file("BIG.QV7"), bytes), "");
    EXPECT_EQ(bytes.size(), kLargestReadScoreFileBytes);
}

TEST(ScoreFolder, AFileThatCannotBeOpenedIsSkipped)
{
    // Permission bits do not stop root, so mode 0 would not make the file unreadable.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    TempFolder folder;
    folder.write("LOCKED.QV7", "x");
    ::chmod(folder.file("LOCKED.QV7").c_str(), 0);
    const FolderScan scan = scanFolder(folder.path());
    ASSERT_EQ(scan.skipped.size(), 1u);
    EXPECT_EQ(scan.skipped[0].reason, "cannot read: Permission denied");
}

TEST(ScoreFolder, AFolderThatCannotBeReadSaysWhy)
{
    TempFolder folder;
    folder.write("FILE", "x");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.file("MISSING"), "No such file or directory"},
        {folder.file("FILE"), "Not a directory"},
    };
    for (const auto& c : cases) {
        const FolderScan scan = scanFolder(c.path);
        EXPECT_FALSE(scan.readable) << c.path;
        EXPECT_EQ(scan.error, c.error) << c.path;
    }
}

}  // namespace
