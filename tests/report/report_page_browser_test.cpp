// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a browser reads it: headless Chromium loads it and hands back
// the document it built.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/class_report.h"
#include "report_fixtures.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds class reports, writes their pages to a temporary folder and examines what Chromium makes
// of them. One test counts rows and bars in the document the browser dumps; the other prints the
// page to PDF and reads the lines of each sheet with pdftotext. Both go through runChromium, and
// small helpers cut its output into parts that can be compared. A test skips itself when a program
// it needs is not installed.
std::string chromiumPath()
{
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Searching on from at + 1 also counts matches that overlap: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The result includes `from` but stops before `to`: between("xAyBz", "A", "B") gives "Ay". Without
// `from` it is empty, so a count over it is 0 and the test fails with a message.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    if (start == std::string::npos) {
        return {};
    }
    // If `to` is missing, the length is npos - start, which substr cuts to the rest of the text.
    return text.substr(start, text.find(to, start) - start);
}

// Runs headless Chromium on a page of the folder with the arguments given
// (such as --dump-dom), its standard output to `output`.
::testing::AssertionResult runChromium(const TempFolder& folder, const std::string& chromium,
                                       const std::string& arguments, const std::string& page,
                                       const std::string& output)
{
    // The time limit turns a browser that hangs into a failed command. The profile lies in the
    // test's own folder, so no user's settings take part and it is removed with the folder. The
    // single quotes require paths without a single quote in them.
    std::string command = "timeout 120 " + chromium +
                          " --headless --disable-gpu --disable-background-networking" +
                          " --disable-component-update --disable-sync --no-first-run" + " --user-data-dir='" +
                          folder.file("profile") + "'";
    // Chromium will not start as root with its sandbox on, as tests in a container often run.
    if (::geteuid() == 0) {
        command += " --no-sandbox";
    }
    // `page` and `output` are names within the folder. Standard error goes to a file of its own,
    // so it cannot mix with the dumped document and can be shown on failure.
    command += " " + arguments + " 'file://" + folder.file(page) + "' >'" + folder.file(output) + "' 2>'" +
               folder.file("chromium.log") + "'";
    if (std::system(command.c_str()) != 0) {
        return ::testing::AssertionFailure() << command << "\n" << folder.read("chromium.log");
    }
    return ::testing::AssertionSuccess();
}

TEST(ReportPageInABrowser, ShowsTheTableAndBothCharts)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    const CalendarTime clock{2000, 3, 14, 10, 5, 27, 0};
    std::vector<ScoreFileRow> rows;
    // A login that is itself a tag shows whether the page escapes names. The texts are spread so
    // that the two charts have known numbers of bars.
    for (const LessonRun& lesson :
         {LessonRun{"<script>", "OPA", clock, {{1, 0}, {2, 0}}}, LessonRun{"KIM", "OPA", clock, {{1, 1}}},
          LessonRun{"LIN", "OPB", clock, {{3, 0}}}}) {
        // The name is only a label for the row; no file of that name is written, so its angle
        // brackets do no harm. The record must be present, since it is dereferenced at once.
        rows.push_back({lesson.login + ".QV7", *parseScoreFile(scoreFileOfLesson(lesson).second).record});
    }
    const ClassReport report = buildClassReport(std::move(rows), {});
    TempFolder folder;
    folder.write("class.html", classReportPage(report, {"class", {2000, 3, 14, 10, 5}}));
    ASSERT_TRUE(runChromium(folder, chromium, "--dump-dom", "class.html", "dom.html"));
    const std::string dom = folder.read("dom.html");

    const std::string table = between(dom, "<table id=\"class-table\">", "</table>");
    // One summary row for each section, OPA and OPB.
    EXPECT_EQ(countOf(table, "<tr class=\"summary\">"), 2u) << dom;
    EXPECT_THAT(table, HasSubstr("<td>&lt;script&gt;</td>")) << "the name shows as text";
    // This looks at the whole document, so the page itself must do without script elements too.
    EXPECT_THAT(dom, Not(HasSubstr("<script"))) << "no script element was made";
    // OPA has averages for texts 1 and 2, OPB for text 3; three students.
    EXPECT_EQ(countOf(between(dom, "<svg id=\"accuracy-chart\"", "</svg>"), "class=\"bar\""), 3u) << dom;
    EXPECT_EQ(countOf(between(dom, "<svg id=\"score-chart\"", "</svg>"), "class=\"bar\""), 3u) << dom;
}

// Forty students of three sections, with one to three files each.
ClassReport classOfForty()
{
    std::vector<ScoreFileRow> rows;
    for (int student = 0; student < 40; ++student) {
        // A student has student % 3 + 1 files: 14 students with one, 13 with two and 13 with three
        // make 79 rows, enough to run over a page.
        for (int week = 0; week <= student % 3; ++week) {
            ScoreRecord record;
            record.section = std::string("OP") + "ABC"[student % 3];
            record.login = "STUDENT" + std::to_string(10 + student);
            // The weeks fall on the 10th, 17th and 24th. Minutes run from 10 to 49, so every date
            // and time keeps two digits a part, as the row pattern of the print test wants for
            // dates.
            record.date = "03-" + std::to_string(10 + 7 * week) + "-2024";
            record.time = "10:" + std::to_string(10 + student) + ":00";
            // The array must be there before the loop writes through it; slots after the fifth
            // stay 0.
            record.accuracies = std::array<int, kSlotCount>{};
            for (int text = 0; text < 5; ++text) {
                // Student 0 in week 0 gets 0, 41, 42, 0 and 44 for the five texts, 127 in all.
                // Values other than 0 lie between 40 and 100.
                const int accuracy =
                    (student * 7 + week * 13 + text * 29) % 3 == 0 ? 0 : 40 + (student + text) % 61;
                (*record.accuracies)[static_cast<std::size_t>(text)] = accuracy;
                record.score += accuracy;
            }
            // Section letter, login and week make each name unique, such as ASTUDENT100.QV7 for
            // the first file.
            rows.push_back({record.section.substr(2) + record.login + std::to_string(week) + ".QV7", record});
        }
    }
    return buildClassReport(std::move(rows), {});
}

// The lines of each page of a PDF that hold some text, without the blanks
// around them.
std::vector<std::vector<std::string>> pagesOfPdf(const TempFolder& folder, const std::string& pdf)
{
    // The -layout option keeps the cells of a table row on one line, which the patterns for rows
    // and headers depend on.
    const std::string command =
        "pdftotext -layout '" + folder.file(pdf) + "' '" + folder.file("pdf.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream text(folder.read("pdf.txt"));
    for (std::string line; std::getline(text, line);) {
        // pdftotext ends a page with a form feed, which getline then returns at the start of the
        // next page's first line. So the feed opens a page first, and the rest of the line is
        // added to that new page.
        for (std::size_t feed = line.find('\f'); feed != std::string::npos; feed = line.find('\f')) {
            pages.emplace_back();
            line.erase(feed, 1);
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            pages.back().push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
        }
    }
    // The feed after the last page opened one with no lines. Blank pages in the middle are kept,
    // so page numbers stay right.
    while (!pages.empty() && pages.back().empty()) {
        pages.pop_back();
    }
    return pages;
}

TEST(ReportPageInABrowser, PrintsNoHeadingAloneAtTheFootOfAPage)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    if (std::system("command -v pdftotext >/dev/null") != 0) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps installs poppler-utils)";
    }
    const std::string page = classReportPage(classOfForty(), {"/srv/class", {2024, 3, 24, 16, 0}});
    const std::string headings[] = {"Class report",
                                    "Needs help",
                                    "Average accuracy of each text per section",
                                    "Each text",
                                    "Each student",
                                    "Score of each student",
                                    "Progress of each student"};
    // regex_match must cover the whole line, so both patterns end in ".*" and rely on pagesOfPdf
    // having trimmed the blanks in front.
    const std::regex tableRow("^OP[ABC] +STUDENT[0-9]+ +[0-9]{2}-[0-9]{2}-2024 .*");
    const std::regex tableHeader("^Section +Login +Date +Time +Score +Done +Mean +T1 .*");
    TempFolder folder;
    for (const std::string paper : {"Letter", "A4"}) {
        // As the print dialog's choice of paper would.
        std::string onPaper = page;
        // The position is the 7 characters of the tag and one more. Being first in the style
        // sheet, the rule gives way to any later page rule there that sets a size.
        onPaper.insert(onPaper.find("<style>") + 8, "@page { size: " + paper + "; }\n");
        folder.write(paper + ".html", onPaper);
        ASSERT_TRUE(runChromium(folder, chromium,
                                "--no-pdf-header-footer --print-to-pdf='" + folder.file(paper + ".pdf") + "'",
                                paper + ".html", "print.log"));
        const std::vector<std::vector<std::string>> pages = pagesOfPdf(folder, paper + ".pdf");
        ASSERT_GE(pages.size(), 3u) << paper << ": the table alone takes more than a page";
        for (const std::string& heading : headings) {
            // Counted over all pages, because the check inside the loops runs only where a heading
            // is found; one that was lost or printed twice shows up here.
            std::size_t found = 0;
            for (std::size_t p = 0; p < pages.size(); ++p) {
                for (std::size_t line = 0; line < pages[p].size(); ++line) {
                    // The whole line must match, so "Each text" is not found inside a longer
                    // heading or sentence.
                    if (pages[p][line] == heading) {
                        ++found;
                        // The heading, its note and at least a line of what it heads.
                        EXPECT_GE(pages[p].size() - line, 4u)
                            << paper << ": \"" << heading << "\" at the foot of page " << p + 1;
                    }
                }
            }
            EXPECT_EQ(found, 1u) << paper << ": " << heading;
        }
        std::size_t pagesWithRows = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // The first table row of the page. The header must stand before it on the same page;
            // if the row is the page's first line, the range searched is empty and the check
            // fails.
            const auto row = std::find_if(pages[p].begin(), pages[p].end(), [&](const std::string& line) {
                return std::regex_match(line, tableRow);
            });
            if (row == pages[p].end()) {
                continue;
            }
            ++pagesWithRows;
            EXPECT_TRUE(
                std::any_of(pages[p].begin(), row,
                            [&](const std::string& line) { return std::regex_match(line, tableHeader); }))
                << paper << ": the table's header is not repeated on page " << p + 1;
        }
        // With rows on one page only, the check for a repeated header would prove nothing.
        EXPECT_GE(pagesWithRows, 2u) << paper;
    }
}

}  // namespace
