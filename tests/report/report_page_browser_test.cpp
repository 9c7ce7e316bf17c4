// The page as a browser reads it: headless Chromium loads it and hands back
// the document it built.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "report/class_report.h"
#include "report_fixtures.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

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
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    if (start == std::string::npos) {
        return {};
    }
    return text.substr(start, text.find(to, start) - start);
}

TEST(ReportPageInABrowser, ShowsTheTableAndBothCharts)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    const CalendarTime clock{2000, 3, 14, 10, 5, 27, 0};
    std::vector<ScoreFileRow> rows;
    for (const LessonRun& lesson :
         {LessonRun{"<script>", "OPA", clock, {{1, 0}, {2, 0}}}, LessonRun{"KIM", "OPA", clock, {{1, 1}}},
          LessonRun{"LIN", "OPB", clock, {{3, 0}}}}) {
        rows.push_back({lesson.login + ".QV7", *parseScoreFile(scoreFileOfLesson(lesson).second).record});
    }
    const ClassReport report = buildClassReport(std::move(rows), {});
    TempFolder folder;
    folder.write("class.html", classReportPage(report, "class"));

    std::string command = "timeout 120 " + chromium +
                          " --headless --disable-gpu --disable-background-networking" +
                          " --disable-component-update --disable-sync --no-first-run" + " --user-data-dir='" +
                          folder.file("profile") + "'";
    if (::geteuid() == 0) {
        command += " --no-sandbox";
    }
    command += " --dump-dom 'file://" + folder.file("class.html") + "' >'" + folder.file("dom.html") +
               "' 2>'" + folder.file("chromium.log") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.read("chromium.log");
    const std::string dom = folder.read("dom.html");

    const std::string table = between(dom, "<table id=\"class-table\">", "</table>");
    EXPECT_EQ(countOf(table, "<tr class=\"summary\">"), 2u) << dom;
    EXPECT_THAT(table, HasSubstr("<td>&lt;script&gt;</td>")) << "the name shows as text";
    EXPECT_THAT(dom, Not(HasSubstr("<script"))) << "no script element was made";
    // OPA has averages for texts 1 and 2, OPB for text 3; three students.
    EXPECT_EQ(countOf(between(dom, "<svg id=\"accuracy-chart\"", "</svg>"), "class=\"bar\""), 3u) << dom;
    EXPECT_EQ(countOf(between(dom, "<svg id=\"score-chart\"", "</svg>"), "class=\"bar\""), 3u) << dom;
}

}  // namespace
