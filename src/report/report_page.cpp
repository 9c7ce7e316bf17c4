// The class report as one page: no external files, no scripts, readable on
// paper. Every text from a file is escaped.
#include <array>
#include <string>

#include "report/class_report.h"
#include "report/report_text.h"
#include "score_file/score_file_format.h"

namespace {

// Print-safe colours, one for each section in turn.
constexpr std::array<const char*, 8> kSectionColours = {"#1f5f9f", "#d0701c", "#2e8b3e", "#b8322f",
                                                        "#6f4c9b", "#7d5a3c", "#c2549d", "#5f6b73"};

constexpr double kAccuracyPlotHeightPx = 200;
constexpr double kBarWidthPx = 14;
constexpr double kGroupGapPx = 18;
constexpr double kScorePlotWidthPx = 400;
constexpr double kScoreRowPx = 18;
constexpr std::size_t kLongestLabel = 24;

const char* colourOf(std::size_t section)
{
    return kSectionColours[section % kSectionColours.size()];
}

std::string px(double value)
{
    return oneDecimal(value);
}

std::string shown(const std::string& codes)
{
    return htmlEscaped(shownName(codes));
}

std::string sectionLabel(const std::string& section)
{
    return section.empty() ? "(no section)" : shown(section);
}

std::string shortLabel(const std::string& codes)
{
    if (codes.size() <= kLongestLabel) {
        return shown(codes);
    }
    return shown(codes.substr(0, kLongestLabel - 1)) + "\u2026";
}

std::string cell(const std::string& text, bool number = false)
{
    return std::string(number ? "<td class=\"n\">" : "<td>") + text + "</td>";
}

std::string table(const ClassReport& report)
{
    std::string html =
        "<table id=\"class-table\">\n<thead><tr><th>Section</th><th>Login</th><th>Date</th>"
        "<th>Time</th><th>Score</th>";
    for (int text = 1; text <= report.textCount; ++text) {
        html += "<th title=\"" + htmlEscaped(textTitle(text)) + "\">" + textColumnName(text) + "</th>";
    }
    html += "</tr></thead>\n";
    for (const SectionSummary& summary : report.sections) {
        html += "<tbody>\n";
        for (std::size_t k = summary.firstRow; k < summary.firstRow + summary.rowCount; ++k) {
            const ScoreRecord& record = report.rows[k].record;
            html += "<tr>" + cell(shown(record.section)) + cell(shown(record.login)) + cell(record.date) +
                    cell(record.time) + cell(std::to_string(record.score), true);
            for (std::size_t text = 0; text < static_cast<std::size_t>(report.textCount); ++text) {
                html += cell(record.accuracies ? std::to_string((*record.accuracies)[text]) : "?", true);
            }
            html += "</tr>\n";
        }
        html += "<tr class=\"summary\">" + cell(shown(summary.section)) + "<td colspan=\"3\">" +
                std::to_string(summary.students) + (summary.students == 1 ? " student, " : " students, ") +
                std::to_string(summary.rowCount) + (summary.rowCount == 1 ? " file" : " files") + "</td>" +
                cell(oneDecimal(summary.averageScore), true);
        for (int text = 0; text < report.textCount; ++text) {
            const std::optional<double>& average = summary.averageAccuracy[static_cast<std::size_t>(text)];
            html += cell(average ? oneDecimal(*average) : "-", true);
        }
        html += "</tr>\n</tbody>\n";
    }
    return html + "</table>\n";
}

std::string legend(const ClassReport& report)
{
    std::string titles;
    for (int text = 1; text <= kCatalogueSize; ++text) {
        titles += (text > 1 ? ", " : "") + textColumnName(text) + " " + htmlEscaped(textTitle(text));
    }
    std::string html = "<ul class=\"legend\">\n<li>T1 to T7: the accuracy in % of the texts " + titles +
                       ".</li>\n<li>Score: the sum of the accuracies of texts 1 to 5.</li>\n"
                       "<li>A 0 may also be a text not finished: a score file cannot tell an unfinished "
                       "text from 0 %.</li>\n"
                       "<li>Under each section: its students and files, the average score of the files and "
                       "the average accuracy of each text over the files where it is above 0 (- where none "
                       "is).</li>\n";
    if (report.textCount > kCatalogueSize) {
        html += "<li>" + htmlEscaped(kClassTextsLegend) + "</li>\n";
    }
    if (report.someAccuraciesUnknown) {
        html += "<li>?: the file holds no accuracies (the lesson ended before the menu of texts).</li>\n";
    }
    return html + "</ul>\n";
}

std::string svgText(double xPx, double yPx, const std::string& anchor, const std::string& text)
{
    return "<text x=\"" + px(xPx) + "\" y=\"" + px(yPx) + "\" text-anchor=\"" + anchor + "\">" + text +
           "</text>\n";
}

std::string svgLine(double x1Px, double y1Px, double x2Px, double y2Px)
{
    return "<line x1=\"" + px(x1Px) + "\" y1=\"" + px(y1Px) + "\" x2=\"" + px(x2Px) + "\" y2=\"" + px(y2Px) +
           "\" class=\"grid\"/>\n";
}

std::string svgOpen(const std::string& id, double widthPx, double heightPx, const std::string& label)
{
    return "<svg id=\"" + id + "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           px(widthPx) + "\" height=\"" + px(heightPx) + "\" viewBox=\"0 0 " + px(widthPx) + " " +
           px(heightPx) + "\" role=\"img\" aria-label=\"" + label + "\">\n";
}

// Grouped bars: for each text, one bar per section at its average accuracy.
std::string accuracyChart(const ClassReport& report)
{
    const std::size_t sections = report.sections.empty() ? 1 : report.sections.size();
    const double leftPx = 48;
    const double topPx = 16;
    const double groupPx = static_cast<double>(sections) * kBarWidthPx + kGroupGapPx;
    const double plotWidthPx = groupPx * report.textCount;
    const double legendTopPx = topPx + kAccuracyPlotHeightPx + 36;
    const double widthPx = leftPx + plotWidthPx + 16;
    const double heightPx = legendTopPx + static_cast<double>(sections) * 18 + 8;
    const double pxPerPercent = kAccuracyPlotHeightPx / 100;

    std::string svg =
        svgOpen("accuracy-chart", widthPx, heightPx, "Average accuracy of each text per section");
    for (int percent = 0; percent <= 100; percent += 25) {
        const double yPx = topPx + kAccuracyPlotHeightPx - percent * pxPerPercent;
        svg += svgLine(leftPx, yPx, leftPx + plotWidthPx, yPx);
        svg += svgText(leftPx - 6, yPx + 4, "end", std::to_string(percent) + " %");
    }
    for (int text = 0; text < report.textCount; ++text) {
        svg += svgText(leftPx + (text + 0.5) * groupPx, topPx + kAccuracyPlotHeightPx + 16, "middle",
                       textColumnName(text + 1));
    }
    for (std::size_t s = 0; s < report.sections.size(); ++s) {
        const SectionSummary& summary = report.sections[s];
        for (std::size_t text = 0; text < static_cast<std::size_t>(report.textCount); ++text) {
            if (!summary.averageAccuracy[text]) {
                continue;
            }
            const double average = *summary.averageAccuracy[text];
            const double heightOfBarPx = average * pxPerPercent;
            const double xPx = leftPx + static_cast<double>(text) * groupPx + kGroupGapPx / 2 +
                               static_cast<double>(s) * kBarWidthPx;
            svg += "<rect class=\"bar\" data-section=\"" + shown(summary.section) + "\" data-text=\"" +
                   std::to_string(text + 1) + "\" data-value=\"" + oneDecimal(average) + "\" x=\"" + px(xPx) +
                   "\" y=\"" + px(topPx + kAccuracyPlotHeightPx - heightOfBarPx) + "\" width=\"" +
                   px(kBarWidthPx - 2) + "\" height=\"" + px(heightOfBarPx) + "\" fill=\"" + colourOf(s) +
                   "\"><title>" + sectionLabel(summary.section) + ", T" + std::to_string(text + 1) + ": " +
                   oneDecimal(average) + " %</title></rect>\n";
        }
        const double yPx = legendTopPx + static_cast<double>(s) * 18;
        svg += "<rect x=\"" + px(leftPx) + "\" y=\"" + px(yPx) + "\" width=\"12\" height=\"12\" fill=\"" +
               colourOf(s) + "\"/>\n";
        svg += svgText(leftPx + 18, yPx + 10, "start", sectionLabel(summary.section));
    }
    if (report.sections.empty()) {
        svg += svgText(leftPx + 8, legendTopPx + 10, "start", "No score files.");
    }
    return svg + "</svg>\n";
}

// One bar per student: the score of the student's latest file.
std::string scoreChart(const ClassReport& report)
{
    const std::vector<const ScoreFileRow*> students = latestOfEachStudent(report);
    const double labelPx = 220;
    const double topPx = 24;
    const double pxPerPoint = kScorePlotWidthPx / kHighestScore;
    const double rows = static_cast<double>(students.empty() ? 1 : students.size());
    const double widthPx = labelPx + kScorePlotWidthPx + 48;
    const double heightPx = topPx + rows * kScoreRowPx + 12;

    std::string svg = svgOpen("score-chart", widthPx, heightPx, "Score of each student");
    for (int points = 0; points <= kHighestScore; points += 100) {
        const double xPx = labelPx + points * pxPerPoint;
        svg += svgLine(xPx, topPx - 4, xPx, topPx + rows * kScoreRowPx);
        svg += svgText(xPx, topPx - 8, "middle", std::to_string(points));
    }
    std::size_t section = 0;
    for (std::size_t k = 0; k < students.size(); ++k) {
        const ScoreRecord& record = students[k]->record;
        while (report.sections[section].section != record.section) {
            ++section;
        }
        const double yPx = topPx + static_cast<double>(k) * kScoreRowPx + 3;
        const double barPx = record.score * pxPerPoint;
        svg += svgText(labelPx - 6, yPx + 10, "end",
                       sectionLabel(record.section) + " " + shortLabel(record.login));
        svg += "<rect class=\"bar\" data-section=\"" + shown(record.section) + "\" data-login=\"" +
               shown(record.login) + "\" data-value=\"" + std::to_string(record.score) + "\" x=\"" +
               px(labelPx) + "\" y=\"" + px(yPx) + "\" width=\"" + px(barPx) + "\" height=\"12\" fill=\"" +
               colourOf(section) + "\"><title>" + shown(record.login) + " (" + sectionLabel(record.section) +
               "), " + record.date + ": " + std::to_string(record.score) + "</title></rect>\n";
        svg += svgText(labelPx + barPx + 4, yPx + 10, "start", std::to_string(record.score));
    }
    if (students.empty()) {
        svg += svgText(labelPx + 8, topPx + 13, "start", "No score files.");
    }
    return svg + "</svg>\n";
}

std::string skippedList(const ClassReport& report)
{
    if (report.skipped.empty()) {
        return {};
    }
    std::string html = "<h2>Files skipped</h2>\n<ul id=\"skipped\">\n";
    for (const SkippedFile& file : report.skipped) {
        html += "<li><code>" + htmlEscaped(printableFileName(file.fileName)) +
                "</code>: " + htmlEscaped(file.reason) + "</li>\n";
    }
    return html + "</ul>\n";
}

constexpr char kStyle[] =
    "body { font-family: sans-serif; margin: 2em; color: #000; background: #fff; }\n"
    "table { border-collapse: collapse; margin-bottom: 1em; }\n"
    "th, td { border: 1px solid #888; padding: 0.15em 0.5em; text-align: left; white-space: pre; }\n"
    "th { background: #e8e8e8; }\n"
    "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "tr.summary td { font-weight: bold; border-bottom: 2px solid #000; }\n"
    ".legend { font-size: 0.9em; }\n"
    "svg.chart { display: block; margin: 0.5em 0 1.5em; }\n"
    "svg text { font-family: sans-serif; font-size: 12px; fill: #000; }\n"
    "svg .grid { stroke: #bbb; stroke-width: 1; }\n"
    "@media print {\n"
    "  body { margin: 0; }\n"
    "  table, svg.chart, .legend { break-inside: avoid; }\n"
    "  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }\n"
    "}\n";

}  // namespace

std::string classReportPage(const ClassReport& report, const std::string& folderShown)
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Class "
        "report</title>\n"
        "<style>\n" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Class report</h1>\n";
    html += "<p>Score files in <code>" + htmlEscaped(folderShown) +
            "</code>: " + std::to_string(report.rows.size()) + " read, " +
            std::to_string(report.skipped.size()) + " skipped.</p>\n";
    html += table(report);
    html += legend(report);
    html += "<h2>Average accuracy of each text per section</h2>\n" + accuracyChart(report);
    html += "<h2>Score of each student</h2>\n<p>The latest file of each student.</p>\n" + scoreChart(report);
    html += skippedList(report);
    return html + "</body>\n</html>\n";
}
