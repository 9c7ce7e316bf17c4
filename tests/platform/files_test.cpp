// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"
#include "platform/run_time_errors.h"

// Checks how errno values become error codes, and how OutputFiles carries numbered files from
// opening to closing on a fake disk. Text goes to the disk as it is written, but the name keeps
// its older content until a close succeeds. Once the disk refuses something, the file stays open
// in memory and goes on taking text; closeFile then reports the code and takeLostFiles hands over
// the complete bytes. A NameTaken callback can instead send the file to another name, and the
// later tests follow that path.
TEST(ErrorCodeOfErrno, MapsTheSystemErrorsByKind)
{
    struct Case {
        int error;
        int code;
    };
    // Errors with no code of their own, and 0 as well, come out as kOtherSystemFailure. EEXIST is
    // among them, which is why the tests below see that code when a name is already held.
    const Case cases[] = {
        {ENOENT, kPathNotFound},       {ENOTDIR, kPathNotFound},      {ENAMETOOLONG, kPathNotFound},
        {EACCES, kAccessDenied},       {EPERM, kAccessDenied},        {EISDIR, kAccessDenied},
        {ETXTBSY, kAccessDenied},      {ELOOP, kAccessDenied},        {EROFS, kWriteProtected},
        {ENOSPC, kDiskFull},           {EDQUOT, kDiskFull},           {EFBIG, kDiskFull},
        {EMFILE, kTooManyFiles},       {ENFILE, kTooManyFiles},       {EIO, kDeviceError},
        {ENOMEM, kOutOfMemory},        {ENXIO, kDriveNotReady},       {ENODEV, kDriveNotReady},
        {EINVAL, kOtherSystemFailure}, {EAGAIN, kOtherSystemFailure}, {EBADF, kOtherSystemFailure},
        {EEXIST, kOtherSystemFailure}, {0, kOtherSystemFailure},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorCodeOfErrno(c.error), c.code) << "for errno " << c.error;
    }
}

TEST(OutputFiles, RefusesBadNamesAndFileNumbers)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    // The name and the number are checked before the disk is asked, so the list of calls stays
    // empty and no entry is left behind for number 1.
    EXPECT_EQ(files.openOutput("", 1), kEmptyFileName);
    EXPECT_EQ(files.openOutput("A.QV7", 0), kFileNumberNotOpen);
    // File numbers run from 1 to 255; the cases try both sides of that range, and 255 itself is
    // opened below.
    EXPECT_EQ(files.openOutput("A.QV7", 256), kFileNumberNotOpen);
    EXPECT_EQ(files.openOutput("A.QV7", -1), kFileNumberNotOpen);
    EXPECT_TRUE(disk.calls.empty());
    EXPECT_EQ(files.find(1), nullptr);

    ASSERT_EQ(files.openOutput("A.QV7", 255), 0);
    // A number in use is refused with a code of its own, and B.QV7 never gets to the disk.
    EXPECT_EQ(files.openOutput("B.QV7", 255), kFileNumberOpen);
    // The file already open goes on as before.
    EXPECT_EQ(files.writeText(255, "X"), 0);
    EXPECT_EQ(files.closeFile(255), 0);
    EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"A.QV7", "X"}}));
}

TEST(OutputFiles, FileNumberNotOpen)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    EXPECT_EQ(files.writeText(1, "X"), kFileNumberNotOpen);
    EXPECT_EQ(files.nextZone(1), kFileNumberNotOpen);
    EXPECT_EQ(files.endRecord(1), kFileNumberNotOpen);
    // Closing a number that is not open is no error, unlike writing to it, so a caller may close
    // twice.
    EXPECT_EQ(files.closeFile(1), 0);

    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    EXPECT_EQ(files.writeText(2, "X"), kFileNumberNotOpen);
    ASSERT_EQ(files.closeFile(1), 0);
    EXPECT_EQ(files.writeText(1, "X"), kFileNumberNotOpen);
    EXPECT_EQ(files.closeFile(1), 0);
    // A closed number may be opened again.
    EXPECT_EQ(files.openOutput("B.QV7", 1), 0);
    EXPECT_EQ(files.writeText(1, "Y"), 0);
    EXPECT_EQ(files.closeFile(1), 0);
    // A.QV7 was closed without any text and still exists, as an empty file.
    EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"A.QV7", ""}, {"B.QV7", "Y"}}));
}

TEST(OutputFiles, NextZoneBlanksUpToTheNextFourteenColumns)
{
    struct Case {
        std::string before;
        std::size_t blanks;
    };
    // The blanks are 14 minus the remainder of the line length by 14: 13 columns need 1, 15 need
    // 13. A line that ends exactly on a zone, 0, 14 or 28 columns long, gets a whole zone of 14
    // and not none.
    const Case cases[] = {
        {"", 14},
        {std::string(14, 'x'), 14},
        {std::string(13, 'x'), 1},
        {std::string(15, 'x'), 13},
        {std::string(28, 'x'), 14},
        {"xxxxx\r\n", 14},  // a line end starts the count again
        {"xxxxx\r\nxx", 12},
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput("ZONE.QV7", 1), 0);
        // The line end in a case has to come from endRecord, which writes it and sets the column
        // back to zero, so the text is split there and written in two parts.
        const auto lineEnd = c.before.find("\r\n");
        if (lineEnd == std::string::npos) {
            EXPECT_EQ(files.writeText(1, c.before), 0);
        } else {
            EXPECT_EQ(files.writeText(1, c.before.substr(0, lineEnd)), 0);
            EXPECT_EQ(files.endRecord(1), 0);
            // The 2 skips the carriage return and line feed. For the case that ends with them the
            // rest is empty, and writing nothing must succeed too.
            EXPECT_EQ(files.writeText(1, c.before.substr(lineEnd + 2)), 0);
        }
        EXPECT_EQ(files.nextZone(1), 0);
        // The entry has to be looked at before the close, since find gives a null pointer
        // afterwards.
        EXPECT_EQ(files.find(1)->lineLength % 14, 0);
        EXPECT_EQ(files.closeFile(1), 0);
        EXPECT_EQ(disk.files["ZONE.QV7"], c.before + std::string(c.blanks, ' '))
            << "after " << c.before.size();
    }
}

// A file the disk refuses stays open and takes its bytes in memory; closed,
// it is handed on as lost with all of them, and nothing reached its name.
TEST(OutputFiles, ARefusedFileKeepsEveryByteForElsewhere)
{
    struct Case {
        int error;
        int code;
    };
    const Case cases[] = {{EACCES, kAccessDenied}, {EPERM, kAccessDenied},  {EROFS, kWriteProtected},
                          {ENOENT, kPathNotFound}, {EMFILE, kTooManyFiles}, {ENXIO, kDriveNotReady},
                          {ENOSPC, kDiskFull}};
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.files["SCORE.QV7"] = "older";
        // With creation refused there is no handle on the disk, so all that follows must be held
        // in memory.
        disk.createErrno = c.error;
        OutputFiles files(disk);
        // The code is returned, yet the number is open all the same; the caller may carry on
        // writing and learns of the loss again at the close.
        EXPECT_EQ(files.openOutput("score.qv7", 1), c.code) << "for errno " << c.error;
        ASSERT_NE(files.find(1), nullptr);
        EXPECT_EQ(files.writeText(1, "SCORE="), 0);
        EXPECT_EQ(files.nextZone(1), 0);
        EXPECT_EQ(files.endRecord(1), 0);
        EXPECT_EQ(files.closeFile(1), c.code);
        EXPECT_EQ(files.find(1), nullptr);
        const std::vector<LostFile> lost = files.takeLostFiles();
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].diskName, "SCORE.QV7");
        EXPECT_EQ(lost[0].error, c.error);
        // SCORE= fills 6 columns, so the zone adds 8 blanks to reach 14 before the line end.
        EXPECT_EQ(lost[0].bytes, "SCORE=" + std::string(8, ' ') + "\r\n");
        EXPECT_TRUE(files.takeLostFiles().empty()) << "handed on once";
        EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"SCORE.QV7", "older"}}));
        // The refused creation is the only call: later text, and even the close, stay away from a
        // disk that gave no handle.
        EXPECT_EQ(disk.calls, std::vector<std::string>{"create SCORE.QV7"})
            << "nothing more reaches the disk";
    }
}

TEST(OutputFiles, AFullDiskLeavesTheOlderFileAndLosesNoByte)
{
    struct Case {
        int errnoWhenFull;
        int code;
        const char* what;
    };
    const Case cases[] = {
        {0, kDiskFull, "short write"},
        {ENOSPC, kDiskFull, "no space"},
        {EDQUOT, kDiskFull, "quota"},
        {EIO, kDeviceError, "device error"},
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.files["FULL.QV7"] = "older";
        // The first write takes 6 of the 10 bytes. The second fits only 4 of its 8, and the
        // attempt to write the other 4 meets the full disk, as an errno or as a write that takes
        // nothing.
        disk.capacityBytes = 10;
        disk.writeErrnoWhenFull = c.errnoWhenFull;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput("FULL.QV7", 1), 0);
        EXPECT_EQ(files.writeText(1, "SCORE="), 0) << c.what;
        EXPECT_EQ(files.writeText(1, "ABCDEFGH"), c.code) << c.what;
        // The failure was returned by the write that met it. Later calls only add to the copy in
        // memory and return 0, until the close gives the code once more.
        EXPECT_EQ(files.nextZone(1), 0) << c.what << ": reported once";
        EXPECT_EQ(files.endRecord(1), 0) << c.what;
        // The half-written file is discarded when the write fails, without waiting for the close.
        EXPECT_TRUE(disk.openHandles.empty()) << c.what << ": dropped at once";
        EXPECT_EQ(files.closeFile(1), c.code) << c.what;
        EXPECT_EQ(disk.files["FULL.QV7"], "older") << c.what;
        const std::vector<LostFile> lost = files.takeLostFiles();
        ASSERT_EQ(lost.size(), 1u) << c.what;
        // The lost bytes include the 4 that never fitted. SCORE=ABCDEFGH is 14 columns long, so
        // nextZone adds a full zone.
        EXPECT_EQ(lost[0].bytes, "SCORE=ABCDEFGH" + std::string(14, ' ') + "\r\n") << c.what;
        // A write that takes nothing and gives no errno is recorded as ENOSPC, so a lost file has
        // a reason in either case.
        EXPECT_EQ(lost[0].error, c.errnoWhenFull == 0 ? ENOSPC : c.errnoWhenFull) << c.what;
    }
}

TEST(OutputFiles, ShortWriteThatLaterSucceedsIsNoFailure)
{
    // A write may take part of the bytes for reasons other than a full disk;
    // the rest is written by the next call.
    class TakesThreeAtATime final : public FileSystem {
    public:
        std::string content;
        std::optional<std::string> fileContents(const std::string&) override { return std::nullopt; }
        OpenedFile createFile(const std::string&, Existing) override { return {3, 0}; }
        WrittenBytes writeBytes(int, std::string_view bytes) override
        {
            // SCORE= needs two calls of 3 bytes, and the 8 blanks need three, of 3, 3 and 2. A
            // short count is a failure only when nothing at all is taken.
            const std::size_t taken = bytes.size() < 3 ? bytes.size() : 3;
            content.append(bytes.substr(0, taken));
            return {taken, 0};
        }
        FileResult closeFile(int) override { return {}; }
        void discardFile(int) override {}
        void keepLostFile(const LostFile&) override {}
    };
    TakesThreeAtATime disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("PART.QV7", 1), 0);
    EXPECT_EQ(files.writeText(1, "SCORE="), 0);
    EXPECT_EQ(files.nextZone(1), 0);
    // The column counts the text as the caller gave it, 6 + 8, however many calls the disk needed.
    EXPECT_EQ(files.find(1)->lineLength, 14);
    EXPECT_EQ(disk.content, "SCORE=" + std::string(8, ' '));
}

TEST(OutputFiles, EveryWriteGoesToTheDiskAtOnceAndCloseMakesItTheNamedFile)
{
    FakeFileSystem disk;
    disk.files["SCORE.QV7"] = "older";
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("score.qv7", 1), 0);
    EXPECT_EQ(files.writeText(1, "SCORE="), 0);
    EXPECT_EQ(files.endRecord(1), 0);
    // The fake disk numbers its handles from 3. Both pieces have arrived there before the close,
    // while the name still shows the older content.
    EXPECT_EQ(disk.openHandles[3].bytes, "SCORE=\r\n");
    EXPECT_EQ(disk.files["SCORE.QV7"], "older");
    EXPECT_EQ(files.closeFile(1), 0);
    // One disk call for each call of the writer: 6 bytes of text, then 2 for the line end.
    EXPECT_EQ(disk.calls,
              (std::vector<std::string>{"create SCORE.QV7", "write 3 6", "write 3 2", "close 3"}));
    EXPECT_EQ(disk.files["SCORE.QV7"], "SCORE=\r\n");
    EXPECT_TRUE(disk.openHandles.empty());
    EXPECT_EQ(files.find(1), nullptr);
    EXPECT_TRUE(files.takeLostFiles().empty());
}

TEST(OutputFiles, AFileThatCannotBePutInPlaceIsLostWhole)
{
    struct Case {
        int syncErrno;
        int renameErrno;
        int code;
    };
    // In each case one step of the close fails: syncing the bytes, or putting the file in place of
    // its name. Both leave the older file as it was.
    const Case cases[] = {
        {EIO, 0, kDeviceError},
        {ENOSPC, 0, kDiskFull},
        {0, EIO, kDeviceError},
        {0, EACCES, kAccessDenied},
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.files["SCORE.QV7"] = "older";
        disk.syncErrno = c.syncErrno;
        disk.renameErrno = c.renameErrno;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput("SCORE.QV7", 1), 0);
        EXPECT_EQ(files.writeText(1, "NEWER"), 0);
        EXPECT_EQ(files.closeFile(1), c.code) << "sync " << c.syncErrno << ", rename " << c.renameErrno;
        // The handle is gone even though the close failed, so there is nothing left to close
        // again.
        EXPECT_TRUE(disk.openHandles.empty());
        EXPECT_EQ(files.find(1), nullptr);
        EXPECT_EQ(disk.files["SCORE.QV7"], "older");
        const std::vector<LostFile> lost = files.takeLostFiles();
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].bytes, "NEWER");
        // After a failed close the number is free, and another close finds nothing to report.
        EXPECT_EQ(files.closeFile(1), 0);
    }
}

TEST(OutputFiles, AFileThatMustKeepAnotherOneRefusesItsName)
{
    FakeFileSystem disk;
    disk.files["A.QV7"] = "another student's";
    OutputFiles files(disk);
    // Existing::keep forbids replacing what is there. The name is held already, so creation is
    // refused with EEXIST, and the file lives on in memory as after any other refusal.
    EXPECT_EQ(files.openOutput("A.QV7", 1, Existing::keep), kOtherSystemFailure);
    EXPECT_EQ(files.writeText(1, "MINE"), 0);
    EXPECT_EQ(files.closeFile(1), kOtherSystemFailure);
    EXPECT_EQ(disk.files["A.QV7"], "another student's");
    const std::vector<LostFile> lost = files.takeLostFiles();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].error, EEXIST);
    EXPECT_EQ(lost[0].bytes, "MINE");
}

// Another writer takes the name before the file is begun or while it is
// written: the file goes where its writer says then, whole, with the bytes it
// gives, as often as names are taken; nothing is reported.
TEST(OutputFiles, AFileWhoseNameIsTakenGoesWhereItsWriterSays)
{
    struct Case {
        const char* what;
        bool takenBeforeBegun;
        int namesTaken;
    };
    // With three names taken in turn, A.QV7, A1.QV7 and A2.QV7 each go to someone else at the
    // moment of closing, and the file ends up as A3.QV7.
    for (const Case c :
         {Case{"while written", false, 1}, Case{"before begun", true, 1}, Case{"three in turn", false, 3}}) {
        FakeFileSystem disk;
        if (c.takenBeforeBegun) {
            disk.files["A.QV7"] = "theirs";
        }
        // A name taken before the file is begun counts as the first, so the hook below does not
        // take another one.
        int taken = c.takenBeforeBegun ? 1 : 0;
        disk.beforePutInPlace = [&](const std::string& name) {
            if (taken < c.namesTaken) {
                disk.files[name] = "theirs";
                ++taken;
            }
        };
        std::vector<std::string> asked;
        // The callback gets the whole file and returns a new name with the bytes to write there.
        // The text begins with the file's own name, so it has to be made anew for each name.
        const NameTaken elsewhere = [&](std::string_view bytes) -> std::optional<OtherPlace> {
            asked.emplace_back(bytes);
            const std::string name = "A" + std::to_string(asked.size()) + ".qv7";
            return OtherPlace{name, Existing::keep, name + " MINE"};
        };
        OutputFiles files(disk);
        const int opened = files.openOutput("A.QV7", 1, Existing::keep, elsewhere);
        // When the name is held from the start, openOutput still returns the code, although the
        // close succeeds later.
        EXPECT_EQ(opened, c.takenBeforeBegun ? kOtherSystemFailure : 0) << c.what;
        EXPECT_EQ(files.writeText(1, "A.QV7 MINE"), 0);
        EXPECT_EQ(files.closeFile(1), 0) << c.what;
        const std::string last = "A" + std::to_string(c.namesTaken) + ".QV7";
        EXPECT_EQ(disk.files[last], "A" + std::to_string(c.namesTaken) + ".qv7 MINE") << c.what;
        // Every taken name keeps the other writer's file, and one more entry is ours.
        EXPECT_EQ(disk.files.size(), static_cast<std::size_t>(c.namesTaken) + 1) << c.what;
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(c.namesTaken)) << c.what;
        // The callback sees the finished text even when the name was held before opening, so it is
        // asked only after everything has been written.
        EXPECT_EQ(asked[0], "A.QV7 MINE") << c.what;
        EXPECT_TRUE(files.takeLostFiles().empty()) << c.what;
        EXPECT_TRUE(disk.openHandles.empty()) << c.what;
    }
}

// When the writer has no other place, or the other place fails, the file is
// lost whole as any refused file is, under the name it last had.
TEST(OutputFiles, AFileWithNoOtherPlaceIsLostWhole)
{
    for (const bool otherFails : {false, true}) {
        FakeFileSystem disk;
        disk.files["A.QV7"] = "theirs";
        OutputFiles files(disk);
        const NameTaken elsewhere = [&](std::string_view bytes) -> std::optional<OtherPlace> {
            if (!otherFails) {
                return std::nullopt;
            }
            // The error is set only here because the fake disk checks it before it looks at the
            // name. Set earlier, it would hide the EEXIST that leads to this callback.
            disk.createErrno = EACCES;
            return OtherPlace{"A1.QV7", Existing::keep, std::string(bytes)};
        };
        EXPECT_EQ(files.openOutput("A.QV7", 1, Existing::keep, elsewhere), kOtherSystemFailure);
        EXPECT_EQ(files.writeText(1, "MINE"), 0);
        // The code and the name both come from the last attempt: EACCES at A1.QV7 when there was a
        // second one, otherwise EEXIST at A.QV7.
        EXPECT_EQ(files.closeFile(1), otherFails ? kAccessDenied : kOtherSystemFailure);
        const std::vector<LostFile> lost = files.takeLostFiles();
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].diskName, otherFails ? "A1.QV7" : "A.QV7");
        EXPECT_EQ(lost[0].bytes, "MINE");
        EXPECT_EQ(disk.files.size(), 1u);
    }
}

TEST(OutputFiles, CloseAllClosesEveryFileAndReportsTheFirstFailure)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    ASSERT_EQ(files.openOutput("B.QV7", 2), 0);
    EXPECT_EQ(files.closeAll(), 0);
    EXPECT_EQ(disk.calls, (std::vector<std::string>{"create A.QV7", "create B.QV7", "close 3", "close 4"}));

    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    ASSERT_EQ(files.openOutput("B.QV7", 2), 0);
    // Syncing now fails for both files, so this shows that closing goes on past the first failure.
    disk.syncErrno = EIO;
    EXPECT_EQ(files.closeAll(), kDeviceError);
    EXPECT_TRUE(disk.openHandles.empty());
    EXPECT_EQ(files.find(1), nullptr);
    EXPECT_EQ(files.find(2), nullptr);
    // One code is returned, but each file is handed on as lost.
    EXPECT_EQ(files.takeLostFiles().size(), 2u);
    EXPECT_EQ(files.closeAll(), 0);
}
