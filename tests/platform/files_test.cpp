#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"
#include "platform/run_time_errors.h"

TEST(ErrorCodeOfErrno, MapsTheSystemErrorsByKind)
{
    struct Case {
        int error;
        int code;
    };
    const Case cases[] = {
        {ENOENT, kPathNotFound},       {ENOTDIR, kPathNotFound},      {ENAMETOOLONG, kPathNotFound},
        {EACCES, kAccessDenied},       {EPERM, kAccessDenied},        {EISDIR, kAccessDenied},
        {ETXTBSY, kAccessDenied},      {ELOOP, kAccessDenied},        {EROFS, kWriteProtected},
        {ENOSPC, kDiskFull},           {EDQUOT, kDiskFull},           {EFBIG, kDiskFull},
        {EMFILE, kTooManyFiles},       {ENFILE, kTooManyFiles},       {EIO, kDeviceError},
        {ENOMEM, kOutOfMemory},        {ENXIO, kDriveNotReady},       {ENODEV, kDriveNotReady},
        {EINVAL, kOtherSystemFailure}, {EAGAIN, kOtherSystemFailure}, {EBADF, kOtherSystemFailure},
        {0, kOtherSystemFailure},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorCodeOfErrno(c.error), c.code) << "for errno " << c.error;
    }
}

TEST(OutputFiles, RefusesBadNamesAndFileNumbers)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    EXPECT_EQ(files.openOutput("", 1), kEmptyFileName);
    EXPECT_EQ(files.openOutput("A.QV7", 0), kFileNumberNotOpen);
    EXPECT_EQ(files.openOutput("A.QV7", 256), kFileNumberNotOpen);
    EXPECT_EQ(files.openOutput("A.QV7", -1), kFileNumberNotOpen);
    EXPECT_TRUE(disk.calls.empty());

    ASSERT_EQ(files.openOutput("A.QV7", 255), 0);
    EXPECT_EQ(files.openOutput("B.QV7", 255), kFileNumberOpen);
    // The file already open goes on as before.
    EXPECT_EQ(files.writeText(255, "X"), 0);
    EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"A.QV7", "X"}}));
}

TEST(OutputFiles, FileNumberNotOpen)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    EXPECT_EQ(files.writeText(1, "X"), kFileNumberNotOpen);
    EXPECT_EQ(files.nextZone(1), kFileNumberNotOpen);
    EXPECT_EQ(files.endRecord(1), kFileNumberNotOpen);
    EXPECT_EQ(files.closeFile(1), 0);

    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    EXPECT_EQ(files.writeText(2, "X"), kFileNumberNotOpen);
    ASSERT_EQ(files.closeFile(1), 0);
    EXPECT_EQ(files.writeText(1, "X"), kFileNumberNotOpen);
    EXPECT_EQ(files.closeFile(1), 0);
    // A closed number may be opened again.
    EXPECT_EQ(files.openOutput("B.QV7", 1), 0);
    EXPECT_EQ(files.writeText(1, "Y"), 0);
    EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"A.QV7", ""}, {"B.QV7", "Y"}}));
}

TEST(OutputFiles, NextZoneBlanksUpToTheNextFourteenColumns)
{
    struct Case {
        std::string before;
        std::size_t blanks;
    };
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
        const auto lineEnd = c.before.find("\r\n");
        if (lineEnd == std::string::npos) {
            files.writeText(1, c.before);
        } else {
            files.writeText(1, c.before.substr(0, lineEnd));
            files.endRecord(1);
            files.writeText(1, c.before.substr(lineEnd + 2));
        }
        EXPECT_EQ(files.nextZone(1), 0);
        EXPECT_EQ(disk.files["ZONE.QV7"], c.before + std::string(c.blanks, ' '))
            << "after " << c.before.size();
        EXPECT_EQ(files.find(1)->lineLength % 14, 0);
    }
}

TEST(OutputFiles, CreationFailureGivesItsCodeAndLeavesTheNumberFree)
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
        disk.createErrno = c.error;
        OutputFiles files(disk);
        EXPECT_EQ(files.openOutput("SCORE.QV7", 1), c.code) << "for errno " << c.error;
        EXPECT_EQ(files.find(1), nullptr);
        disk.createErrno = 0;
        EXPECT_EQ(files.openOutput("SCORE.QV7", 1), 0);
    }
}

TEST(OutputFiles, FullDiskKeepsTheBytesWrittenBeforeIt)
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
        disk.capacityBytes = 10;
        disk.writeErrnoWhenFull = c.errnoWhenFull;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput("FULL.QV7", 1), 0);
        EXPECT_EQ(files.writeText(1, "SCORE="), 0) << c.what;
        EXPECT_EQ(files.writeText(1, "ABCDEFGH"), c.code) << c.what;
        EXPECT_EQ(files.nextZone(1), c.code) << c.what;
        EXPECT_EQ(files.endRecord(1), c.code) << c.what;
        EXPECT_EQ(disk.files["FULL.QV7"], "SCORE=ABCD") << c.what;
        EXPECT_EQ(files.closeFile(1), 0) << c.what;
        EXPECT_EQ(disk.files["FULL.QV7"], "SCORE=ABCD") << c.what;
    }
}

TEST(OutputFiles, ShortWriteThatLaterSucceedsIsNoFailure)
{
    // A write may take part of the bytes for reasons other than a full disk;
    // the rest is written by the next call.
    class TakesThreeAtATime final : public FileSystem {
    public:
        std::string content;
        int createFile(const std::string&) override { return 3; }
        long writeBytes(int, const char* data, std::size_t size) override
        {
            const std::size_t taken = size < 3 ? size : 3;
            content.append(data, taken);
            return static_cast<long>(taken);
        }
        int syncFile(int) override { return 0; }
        int closeFile(int) override { return 0; }
    };
    TakesThreeAtATime disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("PART.QV7", 1), 0);
    EXPECT_EQ(files.writeText(1, "SCORE="), 0);
    EXPECT_EQ(files.nextZone(1), 0);
    EXPECT_EQ(files.find(1)->lineLength, 14);
    EXPECT_EQ(disk.content, "SCORE=" + std::string(8, ' '));
}

TEST(OutputFiles, CloseSyncsBeforeClosing)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("score.qv7", 1), 0);
    files.writeText(1, "SCORE=");
    files.endRecord(1);
    EXPECT_EQ(files.closeFile(1), 0);
    EXPECT_EQ(disk.calls,
              (std::vector<std::string>{"create SCORE.QV7", "write 3 6", "write 3 2", "sync 3", "close 3"}));
    EXPECT_TRUE(disk.openHandles.empty());
    EXPECT_EQ(files.find(1), nullptr);
}

TEST(OutputFiles, SyncOrCloseFailureIsReportedAndTheNumberFreed)
{
    struct Case {
        int syncErrno;
        int closeErrno;
        int code;
    };
    const Case cases[] = {
        {EIO, 0, kDeviceError}, {ENOSPC, 0, kDiskFull},      {0, EIO, kDeviceError},
        {0, EDQUOT, kDiskFull}, {EIO, ENOSPC, kDeviceError},  // the first failure is the one reported
    };
    for (const auto& c : cases) {
        FakeFileSystem disk;
        disk.syncErrno = c.syncErrno;
        disk.closeErrno = c.closeErrno;
        OutputFiles files(disk);
        ASSERT_EQ(files.openOutput("SCORE.QV7", 1), 0);
        EXPECT_EQ(files.closeFile(1), c.code) << "sync " << c.syncErrno << ", close " << c.closeErrno;
        EXPECT_TRUE(disk.openHandles.empty());
        EXPECT_EQ(files.find(1), nullptr);
        EXPECT_EQ(files.closeFile(1), 0);
    }
}

TEST(OutputFiles, CloseAllClosesEveryFileAndReportsTheFirstFailure)
{
    FakeFileSystem disk;
    OutputFiles files(disk);
    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    ASSERT_EQ(files.openOutput("B.QV7", 2), 0);
    EXPECT_EQ(files.closeAll(), 0);
    EXPECT_EQ(disk.calls, (std::vector<std::string>{"create A.QV7", "create B.QV7", "sync 3", "close 3",
                                                    "sync 4", "close 4"}));

    ASSERT_EQ(files.openOutput("A.QV7", 1), 0);
    ASSERT_EQ(files.openOutput("B.QV7", 2), 0);
    disk.syncErrno = EIO;
    EXPECT_EQ(files.closeAll(), kDeviceError);
    EXPECT_TRUE(disk.openHandles.empty());
    EXPECT_EQ(files.find(1), nullptr);
    EXPECT_EQ(files.find(2), nullptr);
    EXPECT_EQ(files.closeAll(), 0);
}
