// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/unsaved_scores.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name)
    {
        // Copied into a string, because the pointer from getenv may no longer be valid once the
        // variable is set anew.
        if (const char* previous = std::getenv(name)) {
            previous_ = previous;
        }
        // A null value removes the variable, which is a different state from setting it to an
        // empty string.
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    // An empty previous_ means the variable did not exist, so it is removed again. One that was
    // set to an empty string gets that back.
    ~Environment() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> previous_;
};

class UnsavedScores : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quorvane-unsaved-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static std::string contentOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path root_;
};

const CalendarTime kMoment{2026, 12, 24, 10, 5, 27, 0};

// The bytes hold CR LF line ends and the non-ASCII byte 0x80, so the tests can tell an exact copy
// from the converted text that is printed.
LostFile lost(int error)
{
    return {"ABARDOX.QV7", error, "ABARDOX.QV7   12-24-2026\r\nSCORE=\r\n\x80\r\n", kMoment};
}

TEST_F(UnsavedScores, AreKeptUnderTheirNameWithTheDateAndTime)
{
    EXPECT_EQ(unsavedFileName("ABARDOX.QV7", kMoment), "ABARDOX 2026-12-24 10-05-27.QV7");
    // The last field of 50 takes the time to the next second, and the carry runs through minute,
    // hour, day and month into the new year.
    EXPECT_EQ(unsavedFileName("ABARDOX1.QV7", {2026, 12, 31, 23, 59, 59, 50}),
              "ABARDOX1 2027-01-01 00-00-00.QV7");
    // With nothing before the extension, the name starts at the date, without a leading space.
    EXPECT_EQ(unsavedFileName(".QV7", kMoment), "2026-12-24 10-05-27.QV7");
}

TEST_F(UnsavedScores, GoToTheUsersDataFolder)
{
    {
        const Environment data("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(unsavedScoresFolder(), "/srv/data/quorvane/unsaved");
    }
    const Environment home("HOME", "/home/kim");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. Unset, empty and relative values must all fall back to the folder under HOME.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        const Environment data("XDG_DATA_HOME", ignored);
        EXPECT_EQ(unsavedScoresFolder(), "/home/kim/.local/share/quorvane/unsaved")
            << (ignored == nullptr ? "unset" : ignored);
    }
}

TEST_F(UnsavedScores, KeepTheSameBytesAndSayInOneLineWhereTheyWent)
{
    // None of these folders exists yet under root_, so the call has to make every level.
    const std::string folder = (root_ / "share/quorvane/unsaved").string();
    const std::string said = keepUnsavedScore(lost(EROFS), folder, "/srv/class/7b");
    const std::string kept = folder + "/ABARDOX 2026-12-24 10-05-27.QV7";
    // The reason is the system's text for the error code in the LostFile. The directory
    // /srv/class/7b is not made by the test; it appears in the message.
    EXPECT_EQ(said,
              "quorvane: could not write ABARDOX.QV7 in /srv/class/7b: Read-only file system; the score was "
              "kept as " +
                  kept + "\n");
    // The kept file is the exact copy, with its CR LF and 0x80 unchanged.
    EXPECT_EQ(contentOf(kept), lost(EROFS).bytes);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << "made for the user alone";

    // A second one of the same second does not replace the first.
    const std::string again = keepUnsavedScore(lost(ENOSPC), folder, "/srv/class/7b");
    EXPECT_EQ(again,
              "quorvane: could not write ABARDOX.QV7 in /srv/class/7b: No space left on device; the score "
              "was kept as " +
                  folder + "/ABARDOX 2026-12-24 10-05-27 (2).QV7\n");
    EXPECT_EQ(contentOf(kept), lost(EROFS).bytes);
}

TEST_F(UnsavedScores, NameTheTakenNames)
{
    // EEXIST gets a sentence of its own that lists the names tried, in place of the system's text
    // for the code.
    const std::string said = keepUnsavedScore(lost(EEXIST), root_.string(), "/srv/class/7b");
    EXPECT_TRUE(
        said.starts_with("quorvane: could not write ABARDOX.QV7 in /srv/class/7b: it, ABARDOX1.QV7 to "
                         "ABARDOX9.QV7 and the names made from the login and section hold other files; "
                         "the score was kept as "))
        << said;
}

// When the score cannot be kept either, standard error holds it.
TEST_F(UnsavedScores, ThatCannotBeKeptArePrintedWhole)
{
    // A plain file named share blocks the making of the folders below it. The message therefore
    // gives two reasons: the Input/output error of the first write and Not a directory for the
    // keeping.
    std::ofstream(root_ / "share") << "a file where a folder should be";
    const std::string folder = (root_ / "share/quorvane/unsaved").string();
    // The printed score is converted for reading: CR LF becomes a single line feed, and 0x80
    // becomes C3 87, the UTF-8 form of U+00C7.
    EXPECT_EQ(
        keepUnsavedScore(lost(EIO), folder, "/media/stick"),
        "quorvane: could not write ABARDOX.QV7 in /media/stick: Input/output error; nor could the score be "
        "kept in " +
            folder +
            ": Not a directory; here it is:\n"
            "ABARDOX.QV7   12-24-2026\nSCORE=\n\xc3\x87\n");
    // An empty folder name stands for a missing home folder. The message says so instead of naming
    // a path, and the score is still printed whole.
    EXPECT_EQ(
        keepUnsavedScore(lost(EIO), "", "/media/stick"),
        "quorvane: could not write ABARDOX.QV7 in /media/stick: Input/output error; nor could the score be "
        "kept: there is no home folder; here it is:\n"
        "ABARDOX.QV7   12-24-2026\nSCORE=\n\xc3\x87\n");
}

}  // namespace
