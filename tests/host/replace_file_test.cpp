// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/replace_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs replaceFile and PendingFile against a real folder that is made anew for each test and
// deleted afterwards. A case checks the reported errno, the bytes then found under a name and the
// set of names in the folder, so that a forgotten temporary file shows as an extra entry. Most
// cases use replaceFile as a single call; the others take create, write and putInPlace one by one,
// in that order, to change the folder between two steps.
class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen letters over the six X's, so it needs a writable,
        // null-terminated buffer.
        std::string pattern = (fs::temp_directory_path() / "quorvane-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists: when mkdtemp fails, the assertion returns first and
        // folder_ stays empty.
        folder_ = pattern;
    }

    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void put(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // bytes are in the file before the next call looks at it.
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }

    std::string contentOf(const std::string& name) const
    {
        // A missing file reads as "" too, so a check for empty content proves nothing unless
        // names() is checked beside it.
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::set<std::string> names() const
    {
        // A set, because the order of directory_iterator is unspecified.
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    std::string folder_;
};

// Files may grow to `limitBytes` while it lives; a write past it fails with
// EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limitBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // The default action of SIGXFSZ ends the process. It is ignored before the limit drops, so
        // that a write past the limit returns EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process cannot raise a hard limit again,
        // so the destructor could not restore one.
        const rlimit limit{limitBytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Comes after the limit is restored: the other way round, a write in between could kill
        // the process.
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ReplaceFile, PutsTheWholeFileInPlaceOfTheOldOneAndLeavesNothingElse)
{
    // The old file is longer than the new one, 500 bytes against 5, so writing over it in place
    // without cutting it would leave a tail of x.
    put("ABARDOX.QV7", std::string(500, 'x'));
    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", "NEW\r\n"));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "NEW\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});

    ASSERT_TRUE(replaceFile(folder_, "BLIN.QV7", ""));
    EXPECT_EQ(contentOf("BLIN.QV7"), "");
    EXPECT_EQ(names(), (std::set<std::string>{"ABARDOX.QV7", "BLIN.QV7"}));
}

// A file that fills the disk after every number of bytes: the older file is
// there byte for byte each time, and no temporary file is left.
TEST_F(ReplaceFile, ADiskThatFillsLeavesTheOlderFileWhole)
{
    const std::string older = "ABARDOX.QV7   03-14-2000    10:05:27      BARDOX.0OPA\r\n";
    const std::string newer = older + "SCORE=         0 \r\n and more lines after it\r\n";
    put("ABARDOX.QV7", older);
    // Runs from 0, where not even the first byte fits, to one byte short of the whole text.
    for (std::size_t limit = 0; limit < newer.size(); ++limit) {
        FileResult result;
        {
            // The inner scope lifts the limit before the checks, which read files and may print.
            const FileSizeLimit full(limit);
            result = replaceFile(folder_, "ABARDOX.QV7", newer);
        }
        EXPECT_EQ(result.error, EFBIG) << "after " << limit << " bytes";
        EXPECT_EQ(contentOf("ABARDOX.QV7"), older) << "after " << limit << " bytes";
        EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"}) << "after " << limit << " bytes";
    }
    // A limit equal to the size is enough: only a byte beyond it fails.
    const FileSizeLimit roomEnough(newer.size());
    EXPECT_TRUE(replaceFile(folder_, "ABARDOX.QV7", newer));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), newer);
}

TEST_F(ReplaceFile, KeepsAFileThatMustNotBeReplaced)
{
    put("ABARDOX.QV7", "another student's");
    EXPECT_EQ(replaceFile(folder_, "ABARDOX.QV7", "mine", Existing::keep).error, EEXIST);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "another student's");
    // A free name is still written under Existing::keep; only the taken one is refused.
    EXPECT_TRUE(replaceFile(folder_, "ABARDOX1.QV7", "mine", Existing::keep));
    EXPECT_EQ(contentOf("ABARDOX1.QV7"), "mine");
    EXPECT_EQ(names(), (std::set<std::string>{"ABARDOX.QV7", "ABARDOX1.QV7"}));
}

// A name that appears while the file is written is not replaced either.
TEST_F(ReplaceFile, ANameTakenWhileWritingIsKept)
{
    PendingFile file(folder_, "ABARDOX.QV7", Existing::keep);
    ASSERT_TRUE(file.create());
    ASSERT_EQ(file.write("mine").count, 4u);
    // The name was free at create(), so only a check made by putInPlace() itself can notice this
    // file.
    put("ABARDOX.QV7", "theirs");
    EXPECT_EQ(file.putInPlace().error, EEXIST);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "theirs");
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
}

TEST_F(ReplaceFile, RefusesWhatIsNoRegularFileAndFollowsNoLink)
{
    fs::create_directory(folder_ + "/DIR.QV7");
    EXPECT_EQ(replaceFile(folder_, "DIR.QV7", "x").error, EISDIR);
    // Nothing was put inside the directory either.
    EXPECT_TRUE(fs::is_empty(folder_ + "/DIR.QV7"));

    put("TARGET", "precious");
    // The link's target is relative, so it resolves to the TARGET beside it.
    fs::create_symlink("TARGET", folder_ + "/LINK.QV7");
    EXPECT_EQ(replaceFile(folder_, "LINK.QV7", "x").error, ELOOP);
    EXPECT_EQ(contentOf("TARGET"), "precious");
    // The link is still a link: it was neither written through nor replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(folder_ + "/LINK.QV7"));

    // Opening a FIFO for writing normally waits for a reader, so code that opened it that way
    // would hang here.
    ASSERT_EQ(::mkfifo((folder_ + "/PIPE.QV7").c_str(), 0600), 0);
    EXPECT_EQ(replaceFile(folder_, "PIPE.QV7", "x").error, EACCES);

    EXPECT_EQ(replaceFile(folder_ + "/missing", "A.QV7", "x").error, ENOENT);
    EXPECT_EQ(names(), (std::set<std::string>{"DIR.QV7", "LINK.QV7", "PIPE.QV7", "TARGET"}));
}

// The name turned into a directory while the file was written.
TEST_F(ReplaceFile, AFailedRenameRemovesTheTemporaryFile)
{
    PendingFile file(folder_, "ABARDOX.QV7", Existing::replace);
    ASSERT_TRUE(file.create());
    ASSERT_EQ(file.write("mine").count, 4u);
    fs::create_directory(folder_ + "/ABARDOX.QV7");
    EXPECT_EQ(file.putInPlace().error, EISDIR);
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
}

TEST_F(ReplaceFile, AFileDroppedOrForgottenLeavesNothing)
{
    put("ABARDOX.QV7", "older");
    {
        PendingFile file(folder_, "ABARDOX.QV7", Existing::replace);
        ASSERT_TRUE(file.create());
        ASSERT_EQ(file.write("newer").count, 5u);
        // The older file and the temporary one, both in the same folder.
        EXPECT_EQ(names().size(), 2u) << "written beside its name";
        file.discard();
        EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
    }
    {
        // No discard() here: leaving the scope must remove the temporary file.
        PendingFile file(folder_, "ABARDOX.QV7", Existing::replace);
        ASSERT_TRUE(file.create());
    }
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "older");
}

TEST_F(ReplaceFile, ANewFileHonoursTheUmask)
{
    // 0666 without the bits of 027 is 0640, the permissions expected below.
    const mode_t previous = ::umask(027);
    const FileResult result = replaceFile(folder_, "MODE.QV7", "x");
    ::umask(previous);
    // Checked after the umask is restored, since a failed assertion returns at once and would
    // leave 027 set for later tests.
    ASSERT_TRUE(result);
    EXPECT_EQ(fs::status(folder_ + "/MODE.QV7").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ReplaceFile, AFolderThatRefusesWritingKeepsWhatItHolds)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
    put("ABARDOX.QV7", "older");
    // The folder can be listed and entered but takes no new entry. The file itself keeps its own
    // permissions, so writing straight into it could succeed where EACCES is expected.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(replaceFile(folder_, "ABARDOX.QV7", "newer").error, EACCES);
    // Given back so that TearDown can delete what the folder holds.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "older");
}

}  // namespace
