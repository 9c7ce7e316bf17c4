// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/class_figures.h"
#include "report/roster.h"
#include "report/roster_view.h"
#include "report/score_folder.h"
#include "score_file/score_file_format.h"

// The report shows the seven texts of the catalogue, and the class's own
// texts of slots 8 to 10 as well when some file has an accuracy above 0 there.
// An accuracy of 0 in the grid, which the legend explains.
inline constexpr char kZeroShown[] = "\u00b7";
inline constexpr char kZeroLegend[] = "0: not finished, or finished with 0 %";
inline constexpr char kClassTextsLegend[] =
    "T8 to T10: the accuracy in % of the class's own texts, slots 8 to 10 of the menu (from a texts "
    "file, quorvane --texts).";

struct SectionSummary {
    std::string section;
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
    std::size_t students = 0;  // different login names
    double averageScore = 0;
    int textsDone = 0;                   // in all the files of the section
    std::optional<double> meanAccuracy;  // over those texts
    // Over the files whose accuracy for the text is above 0; empty when none is.
    std::array<std::optional<double>, kSlotCount> averageAccuracy;
};

struct ClassReport {
    std::vector<ScoreFileRow> rows;  // by section, login, date, time
    std::vector<SectionSummary> sections;
    std::vector<StudentFiles> students;  // in the order of the rows
    std::vector<SkippedFile> skipped;
    bool someAccuraciesUnknown = false;
    int textCount = kCatalogueSize;  // the texts shown: kCatalogueSize or kSlotCount
    std::size_t earlierFiles = 0;    // the rows read from earlier/
    ClassFigures figures;
    std::optional<RosterView> roster;  // when the report was given one
};

// The rows of a folder and of its earlier/ (named "earlier/..."), beside a
// roster when there is one.
ClassReport buildClassReport(std::vector<ScoreFileRow> rows, std::vector<SkippedFile> skipped,
                             const std::optional<NamedRoster>& roster = std::nullopt);

// "T1" for text 1.
std::string textColumnName(int text);
// The title of a text of the catalogue, or what a text of the class's own is.
std::string textTitle(int text);

// An accuracy as the grid shows it: the number, kZeroShown for 0, "?" when
// the file holds none.
std::string accuracyText(const ScoreRecord& record, std::size_t text);

// A student's first and latest file: the score the student started from and
// stands at.
const ScoreRecord& firstOf(const ClassReport& report, const StudentFiles& student);
const ScoreRecord& latestOf(const ClassReport& report, const StudentFiles& student);
// "+12", "-5" or "0".
std::string signedNumber(int value);

// A file's MM-DD-YYYY as ISO 8601, 2024-03-14.
std::string isoDate(const std::string& date);
// The end of a score axis: the largest score shown rounded up to a round
// number, at least 50 and at most kHighestScore.
int scoreAxisEnd(int largestScore);

// The table for a terminal, with its legend.
std::string classTableText(const ClassReport& report);
// How many files were read, and how many of them from earlier/.
std::string filesReadText(const ClassReport& report);
// The figures below the table: each text, each student, who needs help, the
// roster's view, with their legends.
std::string classFiguresText(const ClassReport& report);

// The CSV files begin with a UTF-8 byte-order mark, by which spreadsheets
// opened with a double click read the names as UTF-8.
inline constexpr char kCsvByteOrderMark[] = "\xEF\xBB\xBF";
// The rows as CSV, one line per file, with a header line.
std::string classTableCsv(const ClassReport& report);
// One line per student: the first and latest file and the change of score,
// the mean accuracy and its progress, and who needs help; with a roster, a
// line too for each student on it without a file.
std::string progressCsv(const ClassReport& report);

// A moment of the local time, to the minute.
struct ReportTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// Where the files were read from, as the page names it, and when.
struct PageHeading {
    std::string folder;
    ReportTime made;
};
// One page with the table, bar charts and a small chart for each student's
// progress, in inline SVG.
std::string classReportPage(const ClassReport& report, const PageHeading& heading);
