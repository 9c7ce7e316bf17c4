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

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome reportWith(const ReportOptions& options)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runReport(options, out, err);
    return {status, out.str(), err.str()};
}

const std::string& oneLesson()
{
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
    const Case cases[] = {
        {{.folder = ""}, "an empty folder name"},
        {{.csvFile = ""}, "--csv takes the name of a file"},
        {{.htmlFile = ""}, "--html takes the name of a file"},
        {{.csvFile = "class/ABARDOX.qv7"}, "will not write over a score file: class/ABARDOX.qv7"},
        {{.htmlFile = "\x1b]0;x\a.QV7"}, "will not write over a score file: ?]0;x?.QV7"},
        {{.csvFile = "same", .htmlFile = "same"}, "the CSV and the page cannot go to the same file"},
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
    folder.write("\x1b[2JCLEAR.QV7", "\x1b[2J");
    std::filesystem::create_directory(folder.file("OLD.QV7"));
    const Outcome outcome = reportWith({.folder = folder.path() + "/"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "skipped " + folder.file("?[2JCLEAR.QV7") + ": not a score file: no line end\n" +
                               "skipped " + folder.file("EMPTY.QV7") + ": empty file\n" + "skipped " +
                               folder.file("OLD.QV7") + ": a directory\n");
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')),
              "Section  Login  Date        Time      Score    T1    T2    T3    T4    T5    T6    T7");
}

TEST(ReportCommand, ReadsTheCurrentDirectoryByDefault)
{
    TempFolder folder;
    folder.write("EMPTY.qv7", "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const Outcome outcome = reportWith({});
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "No score files in the current directory.\n");
    EXPECT_EQ(outcome.err, "skipped EMPTY.qv7: empty file\n");
}

TEST(ReportCommand, WritesTheCsvAndThePage)
{
    TempFolder folder;
    TempFolder output;
    folder.write("BKIM.QV7", oneLesson());
    const Outcome outcome = reportWith({folder.path(), output.file("class.csv"), output.file("class.html")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const ClassReport report = buildClassReport({{"BKIM.QV7", *parseScoreFile(oneLesson()).record}}, {});
    EXPECT_EQ(outcome.out, classTableText(report));
    EXPECT_EQ(output.read("class.csv"), classTableCsv(report));
    EXPECT_EQ(output.read("class.html"), classReportPage(report, folder.path()));
}

TEST(ReportCommand, AnOutputThatCannotBeWrittenEndsWithStatus1)
{
    TempFolder folder;
    folder.write("BKIM.QV7", oneLesson());
    const Outcome outcome =
        reportWith({.folder = folder.path(), .htmlFile = folder.file("no/such/page.html")});
    EXPECT_EQ(outcome.status, kReportFailed);
    EXPECT_EQ(outcome.err,
              "quorvane: cannot write " + folder.file("no/such/page.html") + ": No such file or directory\n");
    EXPECT_THAT(outcome.out, HasSubstr("KIM")) << "the table is printed all the same";
}

}  // namespace
