// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
    // Over the files whose accuracy for the text is above 0; empty when none is.
    std::array<std::optional<double>, kSlotCount> averageAccuracy;
};

// The files of one student (a login name in a section), oldest first.
struct StudentFiles {
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
    std::size_t section = 0;  // in ClassReport::sections
};

struct ClassReport {
    std::vector<ScoreFileRow> rows;  // by section, login, date, time
    std::vector<SectionSummary> sections;
    std::vector<StudentFiles> students;  // in the order of the rows
    std::vector<SkippedFile> skipped;
    bool someAccuraciesUnknown = false;
    int textCount = kCatalogueSize;  // the texts shown: kCatalogueSize or kSlotCount
};

ClassReport buildClassReport(std::vector<ScoreFileRow> rows, std::vector<SkippedFile> skipped);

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
// The rows as CSV, one line per file, with a header line.
std::string classTableCsv(const ClassReport& report);
// One line per student: the first and latest file and the change of score.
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
