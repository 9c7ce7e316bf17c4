// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/replace_file.h"
#include "system/take_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the writing of a file under a name in one folder: in one call with replaceFile, in
// steps with PendingFile, and the taking of a free name with takeName. A fresh temporary folder is
// made before a test and removed after it, and the helpers work by bare names inside it. The tests
// arrange the folder with plain streams, so the starting state does not depend on the code under
// test. They then compare error codes, the bytes under a name and the list of names, which would
// show a temporary file left behind.
class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern is a mutable string and
        // holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "quorvane-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    void TearDown() override
    {
        // The overload with an error code reports a failed removal there instead of throwing, so
        // cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The stream is a temporary that closes at the end of the statement, so the bytes can be read
    // back right after the call. An existing file is emptied first.
    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }

    // A file that cannot be opened gives an empty string too, so a test that expects no bytes must
    // also look at names() to know that the file exists.
    std::string contentOf(const std::string& name) const
    {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Looks at one level only: a subfolder counts as one name, and names that begin with a dot are
    // included.
    std::set<std::string> names() const
    {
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
    // The limit holds for the whole process, so other file writes made while the object lives are
    // bounded by it too.
    explicit FileSizeLimit(rlim_t limitBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // The default action of SIGXFSZ ends the process. It has to be ignored before the limit is
        // lowered, so that a write past the limit returns EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes. A lowered hard limit could not be raised again in the
        // destructor by an unprivileged process.
        const rlimit limit{limitBytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so that no write meets the low limit with the old handler in
        // force.
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ReplaceFile, PutsTheWholeFileInPlaceOfTheOldOneAndLeavesNothingElse)
{
    put("ABARDOX.QV7", std::string(500, 'x'));
    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", "NEW\r\n"));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "NEW\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});

    // Empty contents still make a file. The list of names proves it, since contentOf would be
    // empty either way.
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
    for (std::size_t limit = 0; limit < newer.size(); ++limit) {
        FileResult result;
        {
            // The block lifts the limit before the checks, so that it does not cut the messages of
            // failed checks.
            const FileSizeLimit full(limit);
            result = replaceFile(folder_, "ABARDOX.QV7", newer);
        }
        EXPECT_EQ(result.error, EFBIG) << "after " << limit << " bytes";
        EXPECT_EQ(contentOf("ABARDOX.QV7"), older) << "after " << limit << " bytes";
        EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"}) << "after " << limit << " bytes";
    }
    // The boundary from the other side: a limit equal to the length lets the last byte through.
    const FileSizeLimit roomEnough(newer.size());
    EXPECT_TRUE(replaceFile(folder_, "ABARDOX.QV7", newer));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), newer);
}

TEST_F(ReplaceFile, KeepsAFileThatMustNotBeReplaced)
{
    put("ABARDOX.QV7", "another student's");
    EXPECT_EQ(replaceFile(folder_, "ABARDOX.QV7", "mine", Existing::keep).error, EEXIST);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "another student's");
    EXPECT_TRUE(replaceFile(folder_, "ABARDOX1.QV7", "mine", Existing::keep));
    EXPECT_EQ(contentOf("ABARDOX1.QV7"), "mine");
    EXPECT_EQ(names(), (std::set<std::string>{"ABARDOX.QV7", "ABARDOX1.QV7"}));
}

// A name that appears while the file is written is not replaced either.
TEST_F(ReplaceFile, ANameTakenWhileWritingIsKept)
{
    PendingFile file(folder_, "ABARDOX.QV7", Existing::keep);
    // The name is still free here, so create() succeeds even with Existing::keep. The file that
    // put() adds below can be noticed only by putInPlace().
    ASSERT_TRUE(file.create());
    ASSERT_EQ(file.write("mine").count, 4u);
    put("ABARDOX.QV7", "theirs");
    EXPECT_EQ(file.putInPlace().error, EEXIST);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "theirs");
    // The temporary file is gone although the object still lives, so the failed putInPlace()
    // removed it, not the destructor.
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
}

// Each way of taking a free name, as a file system may offer only some of
// them: a free name is taken whole and the first name is gone; a held name is
// refused, both files as they were. Of writers that take one name at the same
// moment, exactly one has it.
TEST_F(ReplaceFile, EveryWayTakesAFreeNameOnlyAndOfManyTakersOneWins)
{
    constexpr int kTakers = 8;
    for (const TakeWay way :
         {TakeWay::renameWithoutReplace, TakeWay::linkThenUnlink, TakeWay::exclusiveCopy}) {
        const int number = static_cast<int>(way);
        const std::string target = folder_ + "/A" + std::to_string(number) + ".QV7";
        put("mine", "MINE\r\n");
        ASSERT_TRUE(takeName(folder_ + "/mine", target, way)) << number;
        EXPECT_EQ(contentOf("A" + std::to_string(number) + ".QV7"), "MINE\r\n") << number;
        EXPECT_FALSE(fs::exists(folder_ + "/mine")) << number;

        put("mine", "AGAIN");
        EXPECT_EQ(takeName(folder_ + "/mine", target, way).error, EEXIST) << number;
        EXPECT_EQ(contentOf("A" + std::to_string(number) + ".QV7"), "MINE\r\n") << number;
        EXPECT_EQ(contentOf("mine"), "AGAIN") << number;
        fs::remove(folder_ + "/mine");

        const std::string contested = folder_ + "/B" + std::to_string(number) + ".QV7";
        // The sources are all written before the first thread starts, so the threads compete for
        // the name alone.
        for (int taker = 0; taker < kTakers; ++taker) {
            put("taker" + std::to_string(taker), "TAKER " + std::to_string(taker));
        }
        std::atomic<int> won{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> takers;
        for (int taker = 0; taker < kTakers; ++taker) {
            // The loop's number is captured by value because it changes while the threads run. The
            // rest is shared by reference and outlives them, as they are joined within this round.
            takers.emplace_back([&, taker] {
                const FileResult taken = takeName(folder_ + "/taker" + std::to_string(taker), contested, way);
                // An error other than EEXIST counts as won. With one real winner and one such
                // error among the 8 takers, won is 2 and refused 6, so both counts below fail.
                ++(taken ? won : taken.error == EEXIST ? refused : won);
            });
        }
        for (std::thread& taker : takers) {
            taker.join();
        }
        EXPECT_EQ(won, 1) << number;
        EXPECT_EQ(refused, kTakers - 1) << number;
        // Which taker wins is open, so only the common start is checked. A missing target would
        // fail here, as contentOf gives an empty string for it.
        EXPECT_TRUE(contentOf("B" + std::to_string(number) + ".QV7").starts_with("TAKER ")) << number;
    }
}

// A file that replaces the student's earlier one keeps it in earlier/ under
// its date and time; a second file of that moment gets " (2)"; one found
// there already is not kept twice. Nothing else is left.
TEST_F(ReplaceFile, TheReplacedFileIsKeptInEarlier)
{
    const std::string first = "ABARDOX.QV7   03-14-2000    10:05:27      BARDOX.0OPA\r\n";
    const std::string second = first + "SCORE=         0 \r\n";
    // Made from the first line of the replaced file, not from the clock: 03-14-2000 and 10:05:27
    // become 2000-03-14 and 10-05-27.
    const std::string earlier = "earlier/ABARDOX 2000-03-14 10-05-27.QV7";
    put("ABARDOX.QV7", first);
    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", second, Existing::keepEarlier));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), second);
    EXPECT_EQ(contentOf(earlier), first);

    // The file replaced now is second, which begins with the same line as first but has other
    // bytes, so it needs a name of its own.
    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", "THIRD", Existing::keepEarlier));
    EXPECT_EQ(contentOf("earlier/ABARDOX 2000-03-14 10-05-27 (2).QV7"), second);

    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", "FOURTH", Existing::keepEarlier));
    // Puts back bytes that earlier/ already holds. Replacing them must add nothing, so three files
    // are expected below, not four.
    put("ABARDOX.QV7", first);
    ASSERT_TRUE(replaceFile(folder_, "ABARDOX.QV7", "FIFTH", Existing::keepEarlier));
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "FIFTH");
    EXPECT_EQ(names(), (std::set<std::string>{"ABARDOX.QV7", "earlier"}));
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder_ + "/earlier")) {
        kept.insert(entry.path().filename().string());
    }
    EXPECT_EQ(kept,
              (std::set<std::string>{"ABARDOX 2000-03-14 10-05-27.QV7", "ABARDOX 2000-03-14 10-05-27 (2).QV7",
                                     "ABARDOX 0000-00-00 00-00-00.QV7"}))
        << "THIRD has no date";

    ASSERT_TRUE(replaceFile(folder_, "BLIN.QV7", "NEW", Existing::keepEarlier)) << "a free name";
    EXPECT_EQ(contentOf("BLIN.QV7"), "NEW");
}

TEST_F(ReplaceFile, RefusesWhatIsNoRegularFileAndFollowsNoLink)
{
    fs::create_directory(folder_ + "/DIR.QV7");
    EXPECT_EQ(replaceFile(folder_, "DIR.QV7", "x").error, EISDIR);
    EXPECT_TRUE(fs::is_empty(folder_ + "/DIR.QV7"));

    put("TARGET", "precious");
    fs::create_symlink("TARGET", folder_ + "/LINK.QV7");
    EXPECT_EQ(replaceFile(folder_, "LINK.QV7", "x").error, ELOOP);
    EXPECT_EQ(contentOf("TARGET"), "precious");
    EXPECT_TRUE(fs::is_symlink(folder_ + "/LINK.QV7"));

    // A plain blocking open of a pipe waits for the other end, so a replaceFile that opened it
    // that way would hang here instead of returning EACCES.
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
    // Made after create(), so the obstacle is met only by putInPlace(): a file cannot be renamed
    // over a directory.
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
        EXPECT_EQ(names().size(), 2u) << "written beside its name";
        // Checked inside the block, so it is discard() that removes the file. The next block
        // leaves the removal to the destructor.
        file.discard();
        EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
    }
    {
        PendingFile file(folder_, "ABARDOX.QV7", Existing::replace);
        ASSERT_TRUE(file.create());
    }
    EXPECT_EQ(names(), std::set<std::string>{"ABARDOX.QV7"});
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "older");
}

TEST_F(ReplaceFile, ANewFileHonoursTheUmask)
{
    // The mask belongs to the process, so it is put back before the first assertion can leave the
    // test. A mode of 0666 under mask 027 gives 0640, the permissions expected below.
    const mode_t previous = ::umask(027);
    const FileResult result = replaceFile(folder_, "MODE.QV7", "x");
    ::umask(previous);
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
    // Without write permission on the folder no new name can be made in it, though the older file
    // itself could still be written.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(replaceFile(folder_, "ABARDOX.QV7", "newer").error, EACCES);
    // Needed before TearDown, which could not empty the folder otherwise. The check above is an
    // EXPECT, so this line is reached even when it fails.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(contentOf("ABARDOX.QV7"), "older");
}

}  // namespace
