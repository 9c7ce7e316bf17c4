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

struct ClassReport {
    std::vector<ScoreFileRow> rows;  // by section, login, date, time
    std::vector<SectionSummary> sections;
    std::vector<SkippedFile> skipped;
    bool someAccuraciesUnknown = false;
    int textCount = kCatalogueSize;  // the texts shown: kCatalogueSize or kSlotCount
};

ClassReport buildClassReport(std::vector<ScoreFileRow> rows, std::vector<SkippedFile> skipped);

// "T1" for text 1.
std::string textColumnName(int text);
// The title of a text of the catalogue, or what a text of the class's own is.
std::string textTitle(int text);

// The last file of each student, in the order of the rows: the score the
// student stands at.
std::vector<const ScoreFileRow*> latestOfEachStudent(const ClassReport& report);

// The table for a terminal, with its legend.
std::string classTableText(const ClassReport& report);
// The rows as CSV, one line per file, with a header line.
std::string classTableCsv(const ClassReport& report);
// One page with the table and two bar charts in inline SVG.
std::string classReportPage(const ClassReport& report, const std::string& folderShown);
