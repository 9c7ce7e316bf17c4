// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "report/class_report.h"
#include "report_fixtures.h"

namespace {

using ::testing::HasSubstr;

// Runs the report command inside the test process, with string streams in place of standard output
// and standard error, and compares its status and texts with what is expected. The tests that need
// a folder make a temporary one and fill it as the case demands; reportWith then passes the
// options and a fixed time to runReport and hands back the Outcome. Valid score files come from
// oneLesson, which plays a lesson and keeps its bytes for later calls.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Fixed, so that the page runReport writes can be compared byte for byte with one made by
// classReportPage for the same time.
constexpr ReportTime kMade{2024, 3, 14, 15, 30};

// The default empty scoreFolder names no desktop folder, so an empty folder is then reported
// without a hint at another one.
Outcome reportWith(const ReportOptions& options, const std::string& scoreFolder = "")
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runReport(options, {kMade, scoreFolder}, out, err);
    return {status, out.str(), err.str()};
}

const std::string& oneLesson()
{
    // A static local: the lesson is played at the first call only, and the reference returned
    // stays valid for later tests. The pair's first half, the disk name, is dropped, so each test
    // picks its own names.
    static const std::string file =
        scoreFileOfLesson({"KIM", "OPB", {2000, 3, 14, 10, 5, 27, 0}, {{1, 0}}}).second;
    return file;
}

TEST(ReportCommand, RefusesOptionsItCannotFollow)
{
    struct Case {
        ReportOptions options;
        std::string error;
    };
    // Fields a row does not name keep their defaults, so it shows just the options that are
    // refused. The file names ending in .qv7 and .QV7 are both refused, and the control characters
    // ESC and BEL each come out as "?".
    const Case cases[] = {
        {{.folder = ""}, "an empty folder name"},
        {{.csvFile = ""}, "--csv takes the name of a file"},
        {{.htmlFile = ""}, "--html takes the name of a file"},
        {{.csvFile = "class/ABARDOX.qv7"}, "will not write over a score file: class/ABARDOX.qv7"},
        {{.htmlFile = "\x1b]0;x\a.QV7"}, "will not write over a score file: ?]0;x?.QV7"},
        {{.progressCsvFile = ""}, "--progress-csv takes the name of a file"},
        {{.csvFile = "same", .htmlFile = "same"},
         "the CSV, the page and the progress CSV cannot go to the same file"},
        {{.csvFile = "same", .progressCsvFile = "same"},
         "the CSV, the page and the progress CSV cannot go to the same file"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = reportWith(c.options);
        EXPECT_EQ(outcome.status, kReportBadArguments) << c.error;
        EXPECT_EQ(outcome.err, "quorvane: " + c.error + "\n");
        EXPECT_EQ(outcome.out, "") << c.error;
    }
}

TEST(ReportCommand, AFolderThatCannotBeReadEndsWithStatus1)
{
    TempFolder folder;
    const Outcome outcome = reportWith({.folder = folder.file("missing")});
    EXPECT_EQ(outcome.status, kReportFailed);
    EXPECT_EQ(outcome.err,
              "quorvane: cannot read the folder " + folder.file("missing") + ": No such file or directory\n");
    EXPECT_EQ(outcome.out, "");
}

TEST(ReportCommand, ListsSkippedFilesAndGoesOn)
{
    TempFolder folder;
    folder.write("BKIM.QV7", oneLesson());
    folder.write("EMPTY.QV7", "");
    // The name begins with ESC, which must reach the message as "?". The bytes hold no line end,
    // which is the reason given for skipping the file.
    folder.write("\x1b[2JCLEAR.QV7", "\x1b[2J");
    std::filesystem::create_directory(folder.file("OLD.QV7"));
    // The slash at the end must not be doubled in the messages: folder.file() puts just one
    // between folder and name.
    const Outcome outcome = reportWith({.folder = folder.path() + "/"});
    EXPECT_EQ(outcome.status, 0);
    // The lines come in the order of the names, not of their making: ESC (0x1B) sorts before "E",
    // so the file written third is listed first.
    EXPECT_EQ(outcome.err, "skipped " + folder.file("?[2JCLEAR.QV7") + ": not a score file: no line end\n" +
                               "skipped " + folder.file("EMPTY.QV7") + ": empty file\n" + "skipped " +
                               folder.file("OLD.QV7") + ": a directory\n");
    // Only the text up to the first line end is compared. That the table's header is there shows
    // that BKIM.QV7 was still read.
    EXPECT_EQ(
        outcome.out.substr(0, outcome.out.find('\n')),
        "Section  Login  Date        Time      Score  Done  Mean    T1    T2    T3    T4    T5    T6    T7");
}

TEST(ReportCommand, ReadsTheCurrentDirectoryByDefault)
{
    TempFolder folder;
    folder.write("EMPTY.qv7", "");
    // The current directory belongs to the whole process, so it is put back before the folder is
    // removed and before other tests run.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const Outcome outcome = reportWith({});
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.status, 0);
    // The message gives the full path although no folder was named, while the skipped file below
    // is shown by its bare name.
    EXPECT_EQ(outcome.out, "No score files in " +
                               std::filesystem::path(folder.path()).lexically_normal().string() + ".\n");
    EXPECT_EQ(outcome.err, "skipped EMPTY.qv7: empty file\n");
}

// An empty folder read: which one it was, and where the desktop's lessons keep
// their files when that is another folder that holds some.
TEST(ReportCommand, SaysWhichFolderHeldNoScoreFilesAndWhereTheDesktopKeepsThem)
{
    TempFolder empty;
    TempFolder desktop;
    desktop.write("BKIM.QV7", oneLesson());
    desktop.write("BLIN.QV7", oneLesson());
    TempFolder emptyDesktop;
    const std::string noFiles = "No score files in " + empty.path() + ".\n";
    struct Case {
        std::string folder;
        std::string scoreFolder;
        std::string out;
    };
    // The hint needs a desktop folder that differs from the one read and holds score files; the
    // count is 2 for BKIM and BLIN. The second row spells the folder with "/./" at its end and
    // still expects the plain path. The last three rows expect no hint.
    const Case cases[] = {
        {empty.path(), desktop.path(),
         noFiles + "Lessons started from the desktop menu keep their score files in " + desktop.path() +
             " (2 there): quorvane report " + desktop.path() + "\n"},
        {empty.path() + "/./", desktop.path(),
         noFiles + "Lessons started from the desktop menu keep their score files in " + desktop.path() +
             " (2 there): quorvane report " + desktop.path() + "\n"},
        {empty.path(), emptyDesktop.path(), noFiles},
        {empty.path(), "", noFiles},
        {emptyDesktop.path() + "/", emptyDesktop.path(), "No score files in " + emptyDesktop.path() + ".\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = reportWith({.folder = c.folder}, c.scoreFolder);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.out) << c.folder << " with " << c.scoreFolder;
    }
}

TEST(ReportCommand, WritesTheCsvAndThePage)
{
    TempFolder folder;
    TempFolder output;
    folder.write("BKIM.QV7", oneLesson());
    // The values go by position: folder, CSV, page, progress CSV. They must follow the order of
    // the fields in ReportOptions, or the files would swap contents.
    const Outcome outcome = reportWith({folder.path() + "/", output.file("class.csv"),
                                        output.file("class.html"), output.file("progress.csv")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The expected texts come from the same library functions, so this test checks that each one
    // reaches the right stream or file, not how it is laid out.
    const ClassReport report = buildClassReport({{"BKIM.QV7", *parseScoreFile(oneLesson()).record}}, {});
    EXPECT_EQ(outcome.out, classTableText(report) + classFiguresText(report));
    EXPECT_EQ(output.read("class.csv"), classTableCsv(report));
    EXPECT_EQ(output.read("progress.csv"), progressCsv(report));
    EXPECT_EQ(output.read("class.html"), classReportPage(report, {folder.path(), kMade}))
        << "the folder without its last slash, and when the page was made";
}

TEST(ReportCommand, AnOutputThatCannotBeWrittenEndsWithStatus1)
{
    TempFolder folder;
    folder.write("BKIM.QV7", oneLesson());
    // The parent folders "no/such" do not exist, so the page cannot be opened for writing.
    const Outcome outcome =
        reportWith({.folder = folder.path(), .htmlFile = folder.file("no/such/page.html")});
    EXPECT_EQ(outcome.status, kReportFailed);
    EXPECT_EQ(outcome.err,
              "quorvane: cannot write " + folder.file("no/such/page.html") + ": No such file or directory\n");
    EXPECT_THAT(outcome.out, HasSubstr("KIM")) << "the table is printed all the same";
}

}  // namespace
