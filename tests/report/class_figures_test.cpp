// SPDX-License-Identifier: GPL-3.0-or-later
// A class of three weeks, its files written by the real lesson, the replaced
// ones in earlier/ as the class server and the desktop keep them: the mean
// accuracies and who needs help against figures worked by hand, the hardest
// text, a roster with a missing student, a typo and a guest, and the CSVs'
// first bytes.
#include "report/class_figures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "report/class_report.h"
#include "report/report.h"
#include "report_fixtures.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A fixed time handed to every run and page below, the morning after the last lessons, so that no
// expected text depends on the clock of the machine.
constexpr ReportTime kMade{2024, 3, 22, 8, 0};

// Text 1 has 10 mistakes, text 2 22 and text 3 14; n wrong tries give
// mistakes * 100 / (mistakes + n), rounded down.
void writeClass(const TempFolder& folder)
{
    // The first two files go into earlier/, so the folder has to be there before them.
    std::filesystem::create_directory(folder.file("earlier"));
    // A run is a login, a section, the clock at its start and pairs of a text and its wrong tries.
    // The file name is chosen here and not taken from the lesson, which lets a replaced file carry
    // its date and time as in earlier/.
    const auto lesson = [&](const std::string& name, const LessonRun& run) {
        folder.write(name, scoreFileOfLesson(run).second);
    };
    // KIM: 100 and 100, then 90, then 50, 50 and 50.
    lesson("earlier/AKIM 2024-03-07 10-00-00.QV7",
           {"KIM", "OPA", {2024, 3, 7, 10, 0, 0, 0}, {{1, 0}, {2, 0}}});
    // One wrong try on the 10 mistakes of text 1: 1000 / 11 is 90.9, kept as 90.
    lesson("earlier/AKIM 2024-03-14 10-00-00.QV7", {"KIM", "OPA", {2024, 3, 14, 10, 0, 0, 0}, {{1, 1}}});
    // As many wrong tries as mistakes give 50 in each text, so the score is 150 while the mean is
    // 50.0.
    lesson("AKIM.QV7", {"KIM", "OPA", {2024, 3, 21, 10, 0, 0, 0}, {{1, 10}, {2, 22}, {3, 14}}});
    // BLIN: 33, then 15, 31 and 25: the score rises from 33 to 71.
    lesson("earlier/BBLIN 2024-03-07 11-00-00.QV7", {"BLIN", "OPB", {2024, 3, 7, 11, 0, 0, 0}, {{1, 20}}});
    // 1000 / 63 gives 15, 2200 / 70 gives 31 and 1400 / 56 gives 25. Three poor texts add up to
    // 71, more than the single 33 of the week before, so score and mean move in opposite
    // directions.
    lesson("BBLIN.QV7", {"BLIN", "OPB", {2024, 3, 14, 11, 0, 0, 0}, {{1, 53}, {2, 48}, {3, 42}}});
    // LIN: 100 and 100. M\x9aLLER, a capital of code page 437: 100.
    lesson("BLIN.QV7", {"LIN", "OPB", {2024, 3, 21, 11, 0, 0, 0}, {{1, 0}, {3, 0}}});
    // The login holds the byte 9a where the roster below has the same letter in UTF-8; the two
    // match only if the report converts one of them.
    lesson("AMULLER.QV7", {"M\x9aLLER", "OPA", {2024, 3, 21, 10, 30, 0, 0}, {{1, 0}}});
    // A typo of BLIN's, a guest, and KIM in small letters.
    lesson("BBILN.QV7", {"BILN", "OPB", {2024, 3, 21, 11, 30, 0, 0}, {{1, 0}}});
    lesson("AVISITOR.QV7", {"VISITOR", "OPA", {2024, 3, 21, 10, 40, 0, 0}, {{1, 0}}});
    // This name differs from AKIM.QV7 in case alone, so the class needs a file system that tells
    // the two apart; otherwise one would replace the other and the counts below would be wrong.
    lesson("Akim.QV7", {"kim", "OPA", {2024, 3, 21, 10, 50, 0, 0}, {{1, 0}}});
    // The report takes up roster.txt from the class folder by itself: reportOf is given no roster
    // option for it. The line with # is not a student, which leaves five.
    folder.write("roster.txt",
                 "# 7b, as typed by hand\n"
                 "KIM OPA\nM\u00dcLLER OPA\nNGUYEN OPA\nBLIN OPB\nLIN OPB\n");
}

// What one run of the report returned and printed, with the two streams kept apart so that a test
// can tell the report from its complaints.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the whole report in this process with string streams in place of the terminal. The second
// argument is the folder of scores that lessons could not save; only the last test gives one.
Outcome reportOf(const ReportOptions& options, const std::string& unsavedFolder = "")
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runReport(options, {kMade, "", unsavedFolder}, out, err);
    return {status, out.str(), err.str()};
}

// The lines of `text` from the one that begins with `first` to the first empty one.
std::string block(const std::string& text, const std::string& first)
{
    // The newline in front ties the match to the start of a line, so a heading quoted inside a
    // sentence is not taken. A block on the very first line of the text would not be found.
    const std::size_t from = text.find("\n" + first);
    // A missing block comes back as a message with the whole text, so the failed comparison shows
    // what was printed instead.
    if (from == std::string::npos) {
        return "no \"" + first + "\" in:\n" + text;
    }
    // The count runs up to and including the first of the two newlines, so the last line of the
    // block keeps its own. With no empty line after it, the count is larger than the rest and
    // substr stops at the end of the text.
    return text.substr(from + 1, text.find("\n\n", from + 1) - from);
}

// The tests share one class folder, written once for the suite because each of its files comes
// from a played lesson. Tests may add files to it, but not score files: the counts of 10 and 7
// files hold for whichever test runs first.
class ThreeWeeks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TempFolder;
        writeClass(*folder_);
    }
    static void TearDownTestSuite()
    {
        // Deleting the folder object belongs here, after the last test of the suite. The null
        // pointer keeps a repeated suite from seeing the old one before SetUpTestSuite makes
        // another.
        delete folder_;
        folder_ = nullptr;
    }
    static TempFolder* folder_;
};

TempFolder* ThreeWeeks::folder_ = nullptr;

TEST_F(ThreeWeeks, CountsTheLessonsOfEarlierInTheProgress)
{
    const Outcome outcome = reportOf({.folder = folder_->path()});
    EXPECT_THAT(outcome.out,
                HasSubstr("OPA      KIM      03-07-2024  10:00:00    200     2 100.0   100   100"));
    // The line compares the first lesson with the latest; the 90 of 14 March between them does not
    // show. The last column is the change of the mean, 100.0 to 50.0.
    EXPECT_THAT(outcome.out, HasSubstr("\nOPA      KIM      from 200 to 150         -50       -50.0\n"));
    // 71 / 3 is 23.7, which is 9.3 less than 33.0.
    EXPECT_THAT(outcome.out, HasSubstr("\nOPB      BLIN     from 33 to 71           +38        -9.3\n"))
        << "the score rises, the mean accuracy falls";
    EXPECT_THAT(outcome.out,
                HasSubstr("\n10 files read, 3 of them from the folder's earlier/ (lessons that a "
                          "later one of\n  the same student replaced).\n"));

    // Without earlier/, each has one file and no progress.
    TempFolder latestOnly;
    // The iterator does not go down into folders and the test for a regular file skips earlier/
    // itself, so the copy has the seven latest score files and the roster.
    for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), latestOnly.file(entry.path().filename().string()));
        }
    }
    const Outcome latest = reportOf({.folder = latestOnly.path()});
    // The blanks before "from" are those of a progress line, so the word elsewhere in the report
    // does not count as one.
    EXPECT_THAT(latest.out, Not(HasSubstr("      from ")));
    EXPECT_THAT(latest.out, HasSubstr("\n7 files read; the folder's earlier/ holds none.\n"));
}

// By hand. KIM: 100 100 | 90 | 50 50 50: 440 / 6 = 73.3; the lessons before
// the latest 290 / 3 = 96.7, the latest 50.0, 46.7 below: falling. BLIN: 33 |
// 15 31 25: 104 / 4 = 26.0, under 70; the latest 23.7 is 9.3 below 33.0, so
// not falling. Each text over its lessons: T1 100 90 50 33 15 100 100 100 100
// 100 = 788 / 10; T2 100 50 31 = 181 / 3; T3 50 25 100 = 175 / 3, the hardest.
TEST_F(ThreeWeeks, WorksOutTheMeanAccuraciesAndWhoNeedsHelp)
{
    const Outcome outcome = reportOf({.folder = folder_->path(), .progressCsvFile = folder_->file("p.csv")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out,
                HasSubstr("OPB      BLIN     03-14-2024  11:00:00     71     3  23.7    15    31    25"));
    // KIM's mean of 73.3 is above 70, so only the fall of the latest lesson brings KIM here. BLIN
    // of OPB stands before KIM of OPA: this list does not follow the section order of the tables.
    EXPECT_EQ(block(outcome.out, "Needs help"),
              "Needs help: a mean accuracy under 70 % over all the lessons (or no text\n"
              "  finished), or a latest lesson whose mean is 10 points or more below that of\n"
              "  the earlier lessons.\n"
              "OPB      BLIN     mean 26.0 % under 70 %\n"
              "OPA      KIM      latest lesson 50.0 %, 46.7 below the earlier 96.7 %\n");
    EXPECT_EQ(block(outcome.out, "Each text"),
              "Each text, over every lesson that finished it:\n"
              "Text   Lessons  Students   Mean\n"
              "T1          10         7   78.8\n"
              "T2           3         2   60.3\n"
              "T3           3         3   58.3  the hardest\n"
              "T4           0         0      -\n"
              "T5           0         0      -\n"
              "T6           0         0      -\n"
              "T7           0         0      -\n"
              "The hardest text: T3, Mr. Vorl, the lowest mean accuracy (58.3 %).\n"
              "Lessons: those that finished the text; Students: the different students among\n"
              "  them. A score file keeps each text's accuracy but not its tries.\n");
    // KIM's last column, -50.0, is measured from the first lesson, unlike the 46.7 of the help
    // list, which is measured from the mean of all earlier ones. A student with one lesson has no
    // latest mean and no change.
    EXPECT_THAT(block(outcome.out, "Each student"),
                HasSubstr("\nOPA      KIM            3     6  73.3 100.0   50.0  -50.0\n"
                          "OPA      M\u00dcLLER         1     1 100.0 100.0\n"));
    EXPECT_THAT(block(outcome.out, "Each student"),
                HasSubstr("\nOPB      BLIN           2     4  26.0  33.0   23.7   -9.3\n"));

    const std::string csv = folder_->read("p.csv");
    // The reason holds a comma and is therefore quoted; BLIN's, below, has none and stands bare.
    EXPECT_THAT(
        csv, HasSubstr("\r\nOPA,KIM,3,2024-03-07,10:00:00,200,2024-03-21,10:00:00,150,-50,6,73.3,100.0,50.0,"
                       "-50.0,\"latest lesson 50.0 %, 46.7 below the earlier 96.7 %\",on the roster\r\n"));
    EXPECT_THAT(
        csv,
        HasSubstr("\r\nOPB,BLIN,2,2024-03-07,11:00:00,33,2024-03-14,11:00:00,71,38,4,26.0,33.0,23.7,-9.3,"
                  "mean 26.0 % under 70 %,on the roster\r\n"));

    // The page opens with the same students, the same figures.
    const std::string page =
        classReportPage(buildClassReport(scanClassFolder(folder_->path()).rows, {}), {"class", kMade});
    const std::size_t help = page.find("<section class=\"part\" id=\"needs-help\">");
    // If the help section were absent, find would give npos, the largest value, and this would
    // fail too.
    EXPECT_LT(help, page.find("<table id=\"class-table\">"));
    EXPECT_THAT(page.substr(help, page.find("</section>", help) - help),
                HasSubstr("<tr><td>OPB</td><td>BLIN</td><td class=\"n\">26.0</td><td class=\"n\">4</td>"
                          "<td class=\"n\">2</td><td class=\"n\">23.7</td><td class=\"n\">33.0</td>"
                          "<td class=\"help\">mean 26.0 % under 70 %</td></tr>\n"
                          "<tr><td>OPA</td><td>KIM</td><td class=\"n\">73.3</td>"));
    EXPECT_THAT(page,
                HasSubstr("<tr class=\"hardest\"><td>T3</td><td>Mr. Vorl (the hardest)</td>"
                          "<td class=\"n\">3</td><td class=\"n\">3</td><td class=\"n\">58.3</td></tr>"));
}

// The roster's NGUYEN has no file; BILN (a typo), VISITOR (a guest) and kim
// (KIM in small letters) are on no roster line.
TEST_F(ThreeWeeks, ListsWhoIsMissingAndWhoIsNotOnTheRoster)
{
    const Outcome outcome = reportOf({.folder = folder_->path(), .progressCsvFile = folder_->file("r.csv")});
    EXPECT_EQ(block(outcome.out, "The roster"), "The roster " + folder_->file("roster.txt") +
                                                    ": 5 students, 4 with files.\n"
                                                    "Not yet done:\n"
                                                    "OPA      NGUYEN\n"
                                                    "Not on the roster:\n"
                                                    "OPA      VISITOR\n"
                                                    "OPA      kim      (the roster has KIM in OPA)\n"
                                                    "OPB      BILN\n");
    const std::string csv = folder_->read("r.csv");
    EXPECT_THAT(csv, HasSubstr("\r\nOPA,kim,1,"));
    EXPECT_THAT(csv, HasSubstr(",not on the roster\r\n"));
    // A student without files still gets a row: 0 files, seven empty fields from the first date to
    // the change, 0 texts, then five empty fields from the mean to the help reason.
    EXPECT_THAT(csv, HasSubstr("\r\nOPA,NGUYEN,0,,,,,,,,0,,,,,,not yet done\r\n"));

    // The page is built here from the same rows and a roster parsed by hand, without runReport.
    const ClassReport report = buildClassReport(
        scanClassFolder(folder_->path()).rows, {},
        NamedRoster{"roster.txt", parseRoster("roster.txt", folder_->read("roster.txt")).students});
    const std::string page = classReportPage(report, {"class", kMade});
    EXPECT_THAT(page, HasSubstr("<ul id=\"not-yet-done\">\n<li>OPA NGUYEN</li>\n</ul>"));
    EXPECT_THAT(page, HasSubstr("<ul id=\"not-on-roster\">\n<li>OPA VISITOR</li>\n"
                                "<li>OPA kim (the roster has KIM in OPA)</li>\n<li>OPB BILN</li>\n</ul>"));

    // A roster with an error is left out, and said so.
    folder_->write("bad-roster.txt", "KIM OPA\nLIN\n");
    // The folder still has its good roster.txt, but the one named in the options takes its place,
    // and its error does not make the report fall back to the other.
    const Outcome bad = reportOf({.folder = folder_->path(), .rosterFile = folder_->file("bad-roster.txt")});
    // The status tells of the failure although the report itself is still printed, as the last
    // check shows.
    EXPECT_EQ(bad.status, kReportFailed);
    EXPECT_EQ(bad.err, folder_->file("bad-roster.txt") +
                           ":2:1: \"LIN\" has no section; write the login, a blank and the section: KIM OPA\n"
                           "quorvane: the report leaves the roster out; quorvane check-roster " +
                           folder_->file("bad-roster.txt") + " checks it\n");
    EXPECT_THAT(bad.out, Not(HasSubstr("The roster")));
    EXPECT_THAT(bad.out, HasSubstr("Needs help"));
}

// A byte-order mark first, by which spreadsheets opened with a double click
// take the file as UTF-8, and the name in UTF-8.
TEST_F(ThreeWeeks, BeginsTheCsvFilesWithAByteOrderMark)
{
    // The CSV files go to a folder of their own, which leaves the shared class folder as it was.
    TempFolder output;
    const Outcome outcome = reportOf({.folder = folder_->path(),
                                      .csvFile = output.file("c.csv"),
                                      .progressCsvFile = output.file("p.csv")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string name : {"c.csv", "p.csv"}) {
        const std::string csv = output.read(name);
        // Sixteen bytes are the three of the mark and the thirteen of "section,login".
        EXPECT_EQ(csv.substr(0, 16), "\xEF\xBB\xBFsection,login") << name;
        EXPECT_THAT(csv, HasSubstr("\r\nOPA,M\xC3\x9CLLER,")) << name;
    }
}

TEST(UnsavedScores, TheReportSaysWhereTheyAreAndHowToBringThemBack)
{
    TempFolder folder;
    folder.write("AKIM.QV7", scoreFileOfLesson({"KIM", "OPA", {2024, 3, 21, 10, 0, 0, 0}, {{1, 0}}}).second);
    TempFolder unsaved;
    // With nothing in the unsaved folder the report must not mention its path at all.
    const Outcome none = reportOf({.folder = folder.path()}, unsaved.path());
    EXPECT_THAT(none.out, Not(HasSubstr(unsaved.path())));

    unsaved.write("ALIN 2024-03-21 10-05-27.QV7",
                  scoreFileOfLesson({"LIN", "OPA", {2024, 3, 21, 10, 5, 27, 0}, {{1, 0}}}).second);
    const Outcome some = reportOf({.folder = folder.path()}, unsaved.path());
    // The names hold blanks, so the printed commands quote their paths. The remark after # names
    // the student, the day and the time of the file.
    EXPECT_THAT(
        some.out,
        HasSubstr("\n1 score file that a lesson could not save in its folder is kept in " + unsaved.path() +
                  ". To count one in this report, move it into this folder's earlier/:\n"
                  "  mkdir -p '" +
                  folder.path() + "/earlier'\n  mv '" + unsaved.path() + "/ALIN 2024-03-21 10-05-27.QV7' '" +
                  folder.path() + "/earlier/'   # OPA LIN, 2024-03-21 10:05:27\n"));
    // As the commands it prints do.
    std::filesystem::create_directory(folder.file("earlier"));
    std::filesystem::rename(unsaved.file("ALIN 2024-03-21 10-05-27.QV7"),
                            folder.file("earlier/ALIN 2024-03-21 10-05-27.QV7"));
    // After the move the lesson is counted from earlier/, and with the unsaved folder empty again
    // the notice is gone.
    const Outcome after = reportOf({.folder = folder.path()}, unsaved.path());
    EXPECT_THAT(after.out, HasSubstr("OPA      LIN    03-21-2024  10:05:27"));
    EXPECT_THAT(after.out, Not(HasSubstr("could not save")));
}

}  // namespace
