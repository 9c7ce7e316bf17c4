// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/class_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "lesson/class_texts.h"
#include "report/report.h"
#include "report_fixtures.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Five files of two sections, written by real lessons: a student with two
// lessons either side of a new year, a name with a letter of code page 437, a
// name holding ": ", and an older file without accuracies.
const std::map<std::string, std::string>& smallClass()
{
    // Built on first use and then kept, since each file takes a played lesson. The map hands the
    // files on in the order of their names, and "ABARDOX-2.QV7" sorts before "ABARDOX.QV7": the
    // lesson of January 2000 comes before that of December 1999, and the report has to put them in
    // order by date.
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> made;
        // A perfect text 1 and 80 in text 4 make a score of 180 and a mean of 90.0. The next file
        // has 90 and 90.0, so the score falls by half and the mean stays.
        made["ABARDOX.QV7"] =
            scoreFileOfLesson({"BARDOX.0", "OPA", {1999, 12, 31, 9, 0, 0, 0}, {{1, 0}, {4, 2}}}).second;
        made["ABARDOX-2.QV7"] =
            scoreFileOfLesson({"BARDOX.0", "OPA", {2000, 1, 4, 9, 30, 0, 0}, {{1, 1}}}).second;
        // The texts are done out of order, 2 before 1, yet each accuracy must land in its own
        // column: 100 under T2 and 1000 / 12 = 83 under T1.
        made["AMULLER.QV7"] =
            scoreFileOfLesson({"M\x81LLER", "OPA", {2000, 3, 14, 10, 5, 27, 0}, {{2, 0}, {1, 2}}}).second;
        // The score file puts ": " between the login and the score as well, so a reader that
        // stopped at the first one would cut this name short.
        made["BSMITH.QV7"] =
            scoreFileOfLesson({"SMITH: J", "OPB", {2000, 3, 14, 11, 0, 0, 0}, {{3, 0}}}).second;
        // This student has a score but no accuracies: the table shows question marks, 0 texts done
        // and no mean.
        made["BANNA.QV7"] =
            asAnOlderFile(scoreFileOfLesson({"ANNA", "OPB", {2000, 3, 14, 11, 30, 0, 0}, {{5, 0}}}).second);
        return made;
    }();
    return files;
}

// Builds a report without a folder: each file's bytes are parsed and the records go on as rows, in
// the order of the map's names. The second argument of buildClassReport, the list of files that
// could not be read, stays empty.
ClassReport reportOn(const std::map<std::string, std::string>& files)
{
    std::vector<ScoreFileRow> rows;
    for (const auto& [name, bytes] : files) {
        ParsedScoreFile parsed = parseScoreFile(bytes);
        EXPECT_TRUE(parsed.record) << name << ": " << parsed.problem;
        // EXPECT_TRUE records the failure but goes on, so the empty record must be skipped here
        // before it is dereferenced.
        if (parsed.record) {
            rows.push_back({name, *parsed.record});
        }
    }
    return buildClassReport(std::move(rows), {});
}

// The attributes of every bar of one chart of the page, by the key attributes.
std::map<std::string, std::pair<double, double>> barsOf(const std::string& page, const std::string& chart,
                                                        const std::string& keyAttribute,
                                                        const std::string& size)
{
    // Only the text between this chart's opening and closing tag is searched, because the page has
    // several charts with bars of their own.
    const std::size_t from = page.find("<svg id=\"" + chart + "\"");
    const std::size_t to = page.find("</svg>", from);
    EXPECT_NE(from, std::string::npos) << chart;
    const std::string svg = page.substr(from, to - from);
    // The pattern fixes the order of the attributes: section, key, value and, later in the same
    // tag, the size. The blank before the size keeps it from matching the tail of a longer name
    // such as stroke-width. A page that writes the attributes in another order yields no bars.
    const std::regex bar("<rect class=\"bar\" data-section=\"([^\"]*)\" " + keyAttribute +
                         "=\"([^\"]*)\" data-value=\"([^\"]*)\"[^>]* " + size + "=\"([^\"]*)\"");
    std::map<std::string, std::pair<double, double>> bars;
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), bar); match != std::sregex_iterator();
         ++match) {
        // The key is the section, a blank and the key attribute, as in "OPA 1", and the value
        // pairs the figure with the length drawn for it. Two bars with one key would leave only
        // the later one.
        bars[(*match)[1].str() + " " + (*match)[2].str()] = {std::stod((*match)[3]), std::stod((*match)[4])};
    }
    return bars;
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count as well:
    // "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Worked by hand for OPA: the average score is (180 + 90 + 183) / 3 = 151.0, the mean (100 + 80 +
// 90 + 83 + 100) / 5 = 90.6, and T1 (100 + 90 + 83) / 3 = 91.0. In OPB, ANNA's score counts in the
// average, but the texts and means come from SMITH: J alone.
TEST(ClassReport, PrintsTheTableOfASmallClass)
{
    TempFolder folder;
    for (const auto& [name, bytes] : smallClass()) {
        folder.write(name, bytes);
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runReport({.folder = folder.path()}, {}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    // The cut keeps the newline that ends the legend. If the count of files were not printed, npos
    // + 1 would wrap to 0 and the comparison would fail against an empty string.
    EXPECT_EQ(out.str().substr(0, out.str().find("\n\n5 files read") + 1),
              "Section  Login     Date        Time      Score  Done  Mean    T1    T2    T3    T4    T5    "
              "T6    T7\n"
              "OPA      BARDOX.0  12-31-1999  09:00:00    180     2  90.0   100     \u00b7     \u00b7    80  "
              "   \u00b7   "
              "  \u00b7     \u00b7\n"
              "OPA      BARDOX.0  01-04-2000  09:30:00     90     1  90.0    90     \u00b7     \u00b7     "
              "\u00b7     "
              "\u00b7     \u00b7     \u00b7\n"
              "OPA      BARDOX.0  from 180 to 90          -90         0.0\n"
              "OPA      M\u00fcLLER    03-14-2000  10:05:27    183     2  91.5    83   100     \u00b7     "
              "\u00b7     "
              "\u00b7     \u00b7     \u00b7\n"
              "OPA      2 students, 3 files             151.0     5  90.6  91.0 100.0     -  80.0     -     "
              "-     -\n"
              "\n"
              "OPB      ANNA      03-14-2000  11:30:00    100     0     -     ?     ?     ?     ?     ?     "
              "?     ?\n"
              "OPB      SMITH: J  03-14-2000  11:00:00    100     1 100.0     \u00b7     \u00b7   100     "
              "\u00b7     "
              "\u00b7     \u00b7     \u00b7\n"
              "OPB      2 students, 2 files             100.0     1 100.0     -     - 100.0     -     -     "
              "-     -\n"
              "\n"
              "T1 to T7: the accuracy in % of the texts 1 Do Me First, 2 American TV,\n"
              "          3 Mr. Vorl, 4 Weather Maps, 5 Arkansas, 6 Lightning, 7 At Sea.\n"
              "Score: the sum of the accuracies of texts 1 to 5.\n"
              "Done: the texts finished in the lesson (with an accuracy above 0), of all ten\n"
              "      slots. Mean: their mean accuracy in % (- when none is finished).\n"
              "\u00b7 stands for 0: not finished, or finished with 0 % (a score file cannot tell the\n"
              "  two apart).\n"
              "Under the files of a student who has several: the score of the first and of the\n"
              "  latest, and the change; under Mean, the change of the mean accuracy from the\n"
              "  first lesson to the latest (of those that finished a text).\n"
              "Under each section: its students and files, the average score of the files, the\n"
              "  texts they finished and their mean accuracy, and the average accuracy of each\n"
              "  text over the files where it is above 0 (- where none is).\n"
              "?: the file holds no accuracies (the lesson ended before the menu of texts).\n");
}

// Columns T8 to T10 appear once some file has a text of the class's own
// finished above 0; the score stays that of texts 1 to 5.
TEST(ClassReport, ShowsTheClassTextsOnlyWhenSomeFileHasThem)
{
    const CalendarTime clock{2000, 3, 14, 10, 5, 27, 0};
    // Each bracket marks one mistake, three in either text. The class's own texts take the slots
    // after the seven built in, so Our Trip is 8 and Commas is 9.
    const ClassTexts ownTexts = parseClassTexts("our-texts.txt",
                                                "Title: Our Trip\n[O]n [M]onday[.]\n"
                                                "Title: Commas\n[A]pples[,] pears[.]\n")
                                    .texts;
    const std::string withoutOwnTexts = scoreFileOfLesson({"LIN", "OPA", clock, {{1, 0}}}).second;
    // One wrong try on the three mistakes of text 9 gives 300 / 4 = 75.
    const std::string withOwnTexts =
        scoreFileOfLesson({"KIM", "OPA", clock, {{2, 0}, {9, 1}}}, ownTexts).second;
    // A report whose files have no class text keeps the seven columns. The header is cut at the
    // newline, which leaves the carriage return at its end.
    const std::string csv = classTableCsv(reportOn({{"ALIN.QV7", withoutOwnTexts}}));
    EXPECT_EQ(
        csv.substr(0, csv.find('\n')),
        "\xEF\xBB\xBFsection,login,date,time,score,texts done,mean accuracy,text 1,text 2,text 3,text 4,"
        "text 5,text 6,text 7,file\r");

    const ClassReport report = reportOn({{"ALIN.QV7", withoutOwnTexts}, {"AKIM.QV7", withOwnTexts}});
    const std::string table = classTableText(report);
    // One finished class text brings in all three columns, for LIN too. KIM's mean counts it, (100
    // + 75) / 2 = 87.5, but the score stays 100. The section's mean is (100 + 75 + 100) / 3 =
    // 91.7.
    EXPECT_EQ(
        table.substr(0, table.find("\nT1 to T7")),
        "Section  Login  Date        Time      Score  Done  Mean    T1    T2    T3    T4    T5    T6    T7   "
        " T8"
        "    T9   T10\n"
        "OPA      KIM    03-14-2000  10:05:27    100     2  87.5     \u00b7   100     \u00b7     \u00b7     "
        "\u00b7     \u00b7     \u00b7     \u00b7    75"
        "     \u00b7\n"
        "OPA      LIN    03-14-2000  10:05:27    100     1 100.0   100     \u00b7     \u00b7     \u00b7     "
        "\u00b7     \u00b7     \u00b7     \u00b7     \u00b7"
        "     \u00b7\n"
        "OPA      2 students, 2 files          100.0     3  91.7 100.0 100.0     -     -     -     -     -   "
        "  -"
        "  75.0     -\n");
    EXPECT_THAT(
        table,
        HasSubstr("\nT8 to T10: the accuracy in % of the class's own texts, slots 8 to 10 of the menu\n"
                  "           (from a texts file, quorvane --texts).\n"))
        << table;
    // The CSV writes 0 where the table has a dot, so that its columns stay numbers.
    EXPECT_EQ(
        classTableCsv(report),
        "\xEF\xBB\xBFsection,login,date,time,score,texts done,mean accuracy,text 1,text 2,text 3,text 4,"
        "text 5,text 6,text 7,text 8,text 9,text 10,file\r\n"
        "OPA,KIM,2000-03-14,10:05:27,100,2,87.5,0,100,0,0,0,0,0,0,75,0,AKIM.QV7\r\n"
        "OPA,LIN,2000-03-14,10:05:27,100,1,100.0,100,0,0,0,0,0,0,0,0,0,ALIN.QV7\r\n");
    const std::string page = classReportPage(report, {"class", {2000, 3, 14, 10, 5}});
    // The apostrophe of the title appears escaped, as it stands in an attribute.
    EXPECT_THAT(page, HasSubstr("<th title=\"the class&#39;s own text 9\">T9</th>"));
    EXPECT_EQ(barsOf(page, "accuracy-chart", "data-text", "height").count("OPA 9"), 1U);
}

TEST(ClassReport, AlignsColumnsToTheLongestName)
{
    // The first login is three letters of code page 437, one byte each in the file and two in the
    // UTF-8 table. The second file comes from a lesson that ended early and has no section.
    const ClassReport report = reportOn({
        {"A.QV7", scoreFileOfLesson({"\x8e\x99\x9a", "OPA", {2000, 3, 14, 10, 5, 27, 0}, {}}).second},
        {"B.QV7", scoreFileOfLessonEndedEarly("LONG NAME OF TWENTY").second},
    });
    std::istringstream table(classTableText(report));
    std::string header;
    std::getline(table, header);
    // The longest login has 19 letters, so the date begins in column 31 after nine columns for the
    // section and two blanks.
    EXPECT_EQ(header.substr(0, 39), "Section  Login                Date     ");
    std::string line;
    std::getline(table, line);
    // The row without a section comes first, its section column filled with blanks.
    EXPECT_EQ(line.substr(0, 39), "         LONG NAME OF TWENTY  03-14-200");
    // Two lines are passed over, the summary of the first section and the empty line after it; the
    // third is the row of OPA.
    std::getline(table, line);
    std::getline(table, line);
    std::getline(table, line);
    // Forty columns up to the end of the date take 43 bytes here, because each of the three
    // letters has one byte more than its width.
    EXPECT_EQ(line.substr(0, 43), "OPA      \u00c4\u00d6\u00dc                  03-14-2000")
        << "three letters of two bytes take three columns";
}

TEST(ClassReport, WritesCsvThatSpreadsheetsReadBack)
{
    // One clock for all four, so the order of the rows rests on the logins alone: by character, <
    // then = then O then S, and not by file name.
    const CalendarTime clock{2000, 3, 14, 10, 5, 27, 0};
    const ClassReport report = reportOn({
        {"A1.QV7", scoreFileOfLesson({"\"SMITH, J\"", "OPA", clock, {{1, 0}}}).second},
        {"A2.QV7", scoreFileOfLesson({"O\"NEIL", "OPA", clock, {{2, 1}}}).second},
        {"A3.QV7", scoreFileOfLesson({"=1+2", "OPA", clock, {}}).second},
        {"A,4.QV7", asAnOlderFile(scoreFileOfLesson({"<b>", "OPA", clock, {{3, 0}}}).second)},
    });
    // SMITH, J loses the quotes it was typed with, and those in the CSV are there for the comma. A
    // quote inside a field is doubled, and an apostrophe before =1+2 keeps a spreadsheet from
    // taking it as a formula. The older file leaves its accuracies empty, while a lesson that
    // finished nothing has zeros and an empty mean.
    EXPECT_EQ(
        classTableCsv(report),
        "\xEF\xBB\xBFsection,login,date,time,score,texts done,mean accuracy,text 1,text 2,text 3,text 4,"
        "text 5,text 6,text 7,file\r\n"
        "OPA,<b>,2000-03-14,10:05:27,100,0,,,,,,,,,\"A,4.QV7\"\r\n"
        "OPA,'=1+2,2000-03-14,10:05:27,0,0,,0,0,0,0,0,0,0,A3.QV7\r\n"
        "OPA,\"O\"\"NEIL\",2000-03-14,10:05:27,95,1,95.0,0,95,0,0,0,0,0,A2.QV7\r\n"
        "OPA,\"SMITH, J\",2000-03-14,10:05:27,100,1,100.0,100,0,0,0,0,0,0,A1.QV7\r\n");
}

TEST(ClassReport, EscapesEveryTextOfTheFilesInThePage)
{
    const CalendarTime clock{2000, 3, 14, 10, 5, 27, 0};
    // These logins try element text, both kinds of quote and an ampersand. The folder name below
    // is text from outside as well and gets the same treatment.
    const ClassReport report = reportOn({
        {"A.QV7", scoreFileOfLesson({"<script>", "OPA", clock, {{1, 0}}}).second},
        {"B.QV7", scoreFileOfLessonEndedEarly("'&amp;\"<img src=x onerror=alert(1)>").second},
    });
    const std::string page = classReportPage(report, {"<folder>", {2000, 3, 14, 10, 5}});
    // The page has no script of its own, so the bare opening of the tag can be ruled out anywhere
    // in it.
    EXPECT_THAT(page, Not(HasSubstr("<script")));
    EXPECT_THAT(page, Not(HasSubstr("<img")));
    EXPECT_THAT(page, Not(HasSubstr("<folder>")));
    EXPECT_THAT(page, HasSubstr("<td>&lt;script&gt;</td>"));
    // The ampersand of "&amp;" is escaped again, so the browser shows the login as it was typed
    // and not as a lone ampersand.
    EXPECT_THAT(page, HasSubstr("<td>&#39;&amp;amp;&quot;&lt;img src=x onerror=alert(1)&gt;</td>"));
    // The login also stands in an attribute of the charts, where an unescaped quote would end the
    // value early.
    EXPECT_THAT(page, HasSubstr("data-login=\"&lt;script&gt;\""));
    EXPECT_THAT(page, HasSubstr("<code>&lt;folder&gt;</code>"));
}

TEST(ClassReport, DrawsBarsAtTheAveragesAndTheLatestScores)
{
    const std::string page = classReportPage(reportOn(smallClass()), {"class", {2000, 3, 14, 12, 0}});
    EXPECT_EQ(countOf(page, "<tr class=\"summary\">"), 2u);
    // The rows are counted in the class table alone, since the other tables of the page have plain
    // rows too.
    const std::size_t tableAt = page.find("<table id=\"class-table\">");
    const std::string table = page.substr(tableAt, page.find("</table>", tableAt) - tableAt);
    // Rows of a summary or of progress carry a class attribute, so the bare tag matches just the
    // header and the files.
    EXPECT_EQ(countOf(table, "<tr>"), 6u) << "the header and five files";
    EXPECT_EQ(countOf(page, "<tr class=\"progress\">"), 1u) << "BARDOX.0 has two files";

    // 2 px for each per cent.
    const std::map<std::string, std::pair<double, double>> averages = {
        {"OPA 1", {91.0, 182.0}},
        {"OPA 2", {100.0, 200.0}},
        {"OPA 4", {80.0, 160.0}},
        {"OPB 3", {100.0, 200.0}},
    };
    EXPECT_EQ(barsOf(page, "accuracy-chart", "data-text", "height"), averages);
    // A student's latest file, on an axis that ends at 200: 2 px for each point.
    const std::map<std::string, std::pair<double, double>> scores = {
        {"OPA BARDOX.0", {90, 180.0}},
        {"OPA M\u00fcLLER", {183, 366.0}},
        {"OPB ANNA", {100, 200.0}},
        {"OPB SMITH: J", {100, 200.0}},
    };
    EXPECT_EQ(barsOf(page, "score-chart", "data-login", "width"), scores);
    // The largest score drawn is 183, for which scoreAxisEnd gives 200.
    EXPECT_NE(
        page.find("The axis runs to 200; the most a score can be is 500 (100 % in each of texts 1 to 5)."),
        std::string::npos);
    EXPECT_NE(
        page.find("<p id=\"made\">Score files in <code>class</code>, read on 2000-03-14 at 12:00: 5 files of "
                  "4 students.</p>"),
        std::string::npos);
    EXPECT_EQ(countOf(page, "<svg class=\"student\""), 4u) << "a small chart for each student";
}

TEST(ClassReport, EndsTheScoreAxisAtARoundNumberAboveTheLargestScore)
{
    // Pairs of the largest score and the end of the axis. A score already on a round number keeps
    // it, as 50 and 100 do, and one point more moves to the next. Up to 300 the ends seen here are
    // multiples of 50, above it of 100: 201 gives 250 but 301 gives 400. A class with nothing but
    // zeros still gets an axis, to 50.
    const std::pair<int, int> cases[] = {{0, 50},    {50, 50},   {51, 100},  {100, 100}, {183, 200},
                                         {201, 250}, {260, 300}, {301, 400}, {401, 500}, {500, 500}};
    for (const auto& [largest, end] : cases) {
        EXPECT_EQ(scoreAxisEnd(largest), end) << "largest score " << largest;
    }
}

// A student with three files, the latest first on the disk: one row each,
// then the line of progress, the same in the progress CSV and the chart.
TEST(ClassReport, FollowsTheProgressOfAStudentWithThreeFiles)
{
    // KIM's first lesson has three wrong tries on text 1, 1000 / 13 = 76. The second finished no
    // text: it counts as a file and has a score of 0, but it has no mean.
    const ClassReport report = reportOn({
        {"AKIM.QV7", scoreFileOfLesson({"KIM", "OPA", {2024, 3, 21, 9, 0, 0, 0}, {{1, 0}, {2, 0}}}).second},
        {"AKIM-1.QV7", scoreFileOfLesson({"KIM", "OPA", {2024, 3, 7, 9, 0, 0, 0}, {{1, 3}}}).second},
        {"AKIM-2.QV7", scoreFileOfLesson({"KIM", "OPA", {2024, 3, 14, 9, 0, 0, 0}, {}}).second},
        {"ALIN.QV7", scoreFileOfLesson({"LIN", "OPA", {2024, 3, 14, 9, 5, 0, 0}, {{3, 0}}}).second},
    });
    ASSERT_EQ(report.students.size(), 2u);
    const std::string table = classTableText(report);
    EXPECT_THAT(table, HasSubstr("OPA      KIM    03-21-2024  09:00:00    200     2 100.0   100   100"))
        << table;
    // The progress line follows KIM's last file and comes before LIN's first. LIN, with one file,
    // has no such line.
    EXPECT_THAT(
        table,
        HasSubstr("\nOPA      KIM    from 76 to 200         +124       +24.0\nOPA      LIN    03-14-2024"))
        << table;
    // KIM's mean is taken over texts, (76 + 100 + 100) / 3 = 92.0, and not over lessons. LIN's
    // single lesson fills both the first and the latest score with a change of 0, but leaves the
    // latest mean and its change empty. Without a roster there is no column for it.
    EXPECT_EQ(
        progressCsv(report),
        "\xEF\xBB\xBFsection,login,files,first date,first time,first score,latest date,latest time,latest "
        "score,change,texts done,mean accuracy,first mean,latest mean,mean change,needs help\r\n"
        "OPA,KIM,3,2024-03-07,09:00:00,76,2024-03-21,09:00:00,200,124,3,92.0,76.0,100.0,24.0,\r\n"
        "OPA,LIN,1,2024-03-14,09:05:00,100,2024-03-14,09:05:00,100,0,1,100.0,100.0,,,\r\n");

    const std::string page = classReportPage(report, {"class", {2024, 3, 21, 10, 0}});
    EXPECT_THAT(
        page, HasSubstr("<tr class=\"progress\"><td>OPA</td><td>KIM</td><td colspan=\"2\">from 76 to 200</td>"
                        "<td class=\"n\">+124</td>"));
    // The first student chart is KIM's, because the charts follow the order of the students.
    const std::size_t chart = page.find("<svg class=\"student\"");
    const std::string kim = page.substr(chart, page.find("</svg>", chart) - chart);
    EXPECT_THAT(kim,
                HasSubstr("data-login=\"KIM\" data-first=\"76\" data-latest=\"200\" data-change=\"+124\" "
                          "data-first-mean=\"76.0\" data-latest-mean=\"100.0\" data-mean-change=\"+24.0\""))
        << kim;
    // The three dates of the folder across the chart, the mean accuracy of the
    // lessons that finished a text on an axis to 100 %.
    const std::regex point(
        "<circle class=\"point\" data-value=\"([0-9.]+)\" data-score=\"[0-9]+\" cx=\"([0-9.]+)\" "
        "cy=\"([0-9.]+)\"");
    std::vector<std::string> points;
    for (auto match = std::sregex_iterator(kim.begin(), kim.end(), point); match != std::sregex_iterator();
         ++match) {
        points.push_back((*match)[1].str() + "@" + (*match)[2].str() + "," + (*match)[3].str());
    }
    // Two points for three lessons: that of 14 March has no mean to draw. The first date lies at
    // the left, x 30, and the last at the right, x 190. The higher mean has the smaller y because
    // SVG counts downwards.
    EXPECT_EQ(points, (std::vector<std::string>{"76.0@30.0,61.0", "100.0@190.0,48.0"}));
}

TEST(ClassReport, APageWithoutFilesStillHoldsTableAndCharts)
{
    // No rows at all, but one file that could not be read: the page must still have its frame, and
    // must name the file with its problem so that the teacher sees why it is not counted.
    const std::string page = classReportPage(buildClassReport({}, {{"X.QV7", "empty file"}}), {".", {}});
    EXPECT_THAT(page, HasSubstr("<table id=\"class-table\">"));
    EXPECT_THAT(page, HasSubstr("<svg id=\"accuracy-chart\""));
    EXPECT_THAT(page, HasSubstr("<svg id=\"score-chart\""));
    EXPECT_THAT(page, HasSubstr("<li><code>X.QV7</code>: empty file</li>"));
}

}  // namespace
