// SPDX-License-Identifier: GPL-3.0-or-later
// The class report as one page: no external files, no scripts, readable on
// paper. Every text from a file is escaped.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "report/class_report.h"
#include "report/escaped_text.h"
#include "score_file/score_file_format.h"

namespace {

// Print-safe colours, one for each section in turn.
constexpr std::array<const char*, 8> kSectionColours = {"#1f5f9f", "#d0701c", "#2e8b3e", "#b8322f",
                                                        "#6f4c9b", "#7d5a3c", "#c2549d", "#5f6b73"};

// At 200 px for 100 %, one percent is 2 px, the scale accuracyChart derives from this.
constexpr double kAccuracyPlotHeightPx = 200;
constexpr double kBarWidthPx = 14;
// The gap between two groups of bars. accuracyChart puts half of it before a group's first bar, so
// that the text's name is centred under the bars.
constexpr double kGroupGapPx = 18;
constexpr double kScorePlotWidthPx = 400;
constexpr double kScoreRowPx = 18;
constexpr double kStudentChartWidthPx = 200;
constexpr double kStudentChartHeightPx = 110;
// Counted in the codes of the file, before conversion and escaping; shortLabel cuts what is
// longer.
constexpr std::size_t kLongestLabel = 24;

// The index wraps round, so any number of sections gets a colour, but the ninth section has that
// of the first. The charts all pick their colours here by section index, which is what keeps a
// section in one colour through the page.
const char* colourOf(std::size_t section)
{
    return kSectionColours[section % kSectionColours.size()];
}

// Computed coordinates and sizes in the drawings pass through here, so their precision is set in
// one place.
std::string px(double value)
{
    return oneDecimal(value);
}

// The conversion comes first and the escaping last, so that markup characters are escaped in the
// text that really reaches the page. The result is ready for element text and for quoted
// attributes, and must not be escaped a second time.
std::string shown(const std::string& codes)
{
    return htmlEscaped(shownName(codes));
}

// For labels that would look broken with nothing in them. Table cells and the data-section
// attributes use shown() instead and stay empty for an empty section.
std::string sectionLabel(const std::string& section)
{
    return section.empty() ? "(no section)" : shown(section);
}

// Cuts the codes before they are converted and escaped: a cut afterwards could split an entity
// such as &amp; in two. 24 codes stay whole, while 25 become the first 23 and an ellipsis.
std::string shortLabel(const std::string& codes)
{
    if (codes.size() <= kLongestLabel) {
        return shown(codes);
    }
    return shown(codes.substr(0, kLongestLabel - 1)) + "\u2026";
}

// The text goes into the markup as given, so escaping is the caller's part. `number` only chooses
// the right-aligned style.
std::string cell(const std::string& text, bool number = false)
{
    return std::string(number ? "<td class=\"n\">" : "<td>") + text + "</td>";
}

// Under a student's several files: the first and latest score, and the
// change; under the mean, its change from the first lesson to the latest.
std::string progressRow(const ClassReport& report, std::size_t student)
{
    // report.students and report.figures.students are parallel: one index finds a student's files
    // in the first and the figures in the second.
    const StudentFiles& files = report.students[student];
    const StudentFigures& figures = report.figures.students[student];
    const ScoreRecord& first = firstOf(report, files);
    const ScoreRecord& latest = latestOf(report, files);
    // Both means are read only when at least two lessons finished a text. With one, the change
    // would be a meaningless zero, so the cell stays blank.
    const std::string meanChange =
        figures.measuredLessons > 1 ? signedDecimal(*figures.latestMean - *figures.firstMean) : "";
    // The cells have to add up to the seven fixed columns and one for each text: section, login,
    // two for date and time, the score change, a blank under Done, the mean change, and one cell
    // spanning the texts. A new column in table() needs its place here too.
    return "<tr class=\"progress\">" + cell(shown(first.section)) + cell(shown(first.login)) +
           "<td colspan=\"2\">from " + std::to_string(first.score) + " to " + std::to_string(latest.score) +
           "</td>" + cell(signedNumber(latest.score - first.score), true) + cell("", true) +
           cell(meanChange, true) + "<td colspan=\"" + std::to_string(report.textCount) + "\"></td></tr>\n";
}

// Shared by the row of a file and the summary row of a section, so that both fill the Done and
// Mean columns alike.
std::string doneAndMeanCells(int done, const std::optional<double>& mean)
{
    return cell(std::to_string(done), true) + cell(meanText(mean), true);
}

// Writes one tbody per section, with its files in row order, a progress row after the last file of
// a student who has several, and the section's summary at the end. It relies on the order of the
// report: the rows of a section are adjacent, those of a student too, and the students come in the
// same order as their rows.
std::string table(const ClassReport& report)
{
    std::string html =
        "<div class=\"wide\">\n<table "
        "id=\"class-table\">\n<thead><tr><th>Section</th><th>Login</th><th>Date</th>"
        "<th>Time</th><th>Score</th><th>Done</th><th>Mean</th>";
    // Text numbers count from 1 for titles and column names, but the accuracies further down are
    // indexed from 0.
    for (int text = 1; text <= report.textCount; ++text) {
        html += "<th title=\"" + htmlEscaped(textTitle(text)) + "\">" + textColumnName(text) + "</th>";
    }
    html += "</tr></thead>\n";
    // Runs on across the sections and is not reset for each: it walks report.students in step with
    // the rows, so no search is needed to find the student of a row.
    std::size_t student = 0;
    for (const SectionSummary& summary : report.sections) {
        html += "<tbody>\n";
        for (std::size_t k = summary.firstRow; k < summary.firstRow + summary.rowCount; ++k) {
            const ScoreRecord& record = report.rows[k].record;
            // figures.lessons is parallel to report.rows, so k names the same file in both.
            html +=
                "<tr>" + cell(shown(record.section)) + cell(shown(record.login)) + cell(record.date) +
                cell(record.time) + cell(std::to_string(record.score), true) +
                doneAndMeanCells(report.figures.lessons[k].textsDone, report.figures.lessons[k].meanAccuracy);
            for (std::size_t text = 0; text < static_cast<std::size_t>(report.textCount); ++text) {
                html += cell(accuracyText(record, text), true);
            }
            html += "</tr>\n";
            const StudentFiles& files = report.students[student];
            // True at the student's last row. With firstRow 4 and rowCount 3 that is k = 6, since
            // 6 + 1 == 4 + 3; the progress row then follows that file and the next row belongs to
            // the next student.
            if (k + 1 == files.firstRow + files.rowCount) {
                if (files.rowCount > 1) {
                    html += progressRow(report, student);
                }
                // Moves on for a student with a single file as well; otherwise the rows after it
                // would be matched with the wrong student.
                ++student;
            }
        }
        // The span of 3 covers Login, Date and Time, so that the averages stand under Score, Done
        // and Mean.
        html += "<tr class=\"summary\">" + cell(shown(summary.section)) + "<td colspan=\"3\">" +
                std::to_string(summary.students) + (summary.students == 1 ? " student, " : " students, ") +
                std::to_string(summary.rowCount) + (summary.rowCount == 1 ? " file" : " files") + "</td>" +
                cell(oneDecimal(summary.averageScore), true) +
                doneAndMeanCells(summary.textsDone, summary.meanAccuracy);
        for (int text = 0; text < report.textCount; ++text) {
            // Holds no value when no file of the section has the text above 0. A dash then shows
            // that there is nothing to average, where a 0.0 would read as a result.
            const std::optional<double>& average = summary.averageAccuracy[static_cast<std::size_t>(text)];
            html += cell(average ? oneDecimal(*average) : "-", true);
        }
        html += "</tr>\n</tbody>\n";
    }
    return html + "</table>\n</div>\n";
}

std::string legend(const ClassReport& report)
{
    std::string titles;
    // Names the catalogue's texts only; texts beyond them are explained by the line that is added
    // when textCount is larger.
    for (int text = 1; text <= kCatalogueSize; ++text) {
        titles += (text > 1 ? ", " : "") + textColumnName(text) + " " + htmlEscaped(textTitle(text));
    }
    std::string html =
        "<ul class=\"legend\">\n<li>T1 to T7: the accuracy in % of the texts " + titles +
        ".</li>\n<li>Score: the sum of the accuracies of texts 1 to 5.</li>\n"
        "<li>Done: the texts finished in the lesson (with an accuracy above 0), of all ten slots. "
        "Mean: their mean accuracy in % (- when none is finished).</li>\n"
        "<li>" +
        kZeroShown + " stands for " + kZeroLegend +
        " (a score file cannot tell the two apart).</li>\n"
        "<li>Under the files of a student who has several: the score of the first and of the "
        "latest, and the change; under Mean, the change of the mean accuracy from the first "
        "lesson to the latest (of those that finished a text).</li>\n"
        "<li>Under each section: its students and files, the average score of the files, the "
        "texts they finished and their mean accuracy, and the average accuracy of each text "
        "over the files where it is above 0 (- where none is).</li>\n";
    if (report.textCount > kCatalogueSize) {
        html += "<li>" + htmlEscaped(kClassTextsLegend) + "</li>\n";
    }
    // The question mark is explained only when the table can contain one.
    if (report.someAccuraciesUnknown) {
        html += "<li>?: the file holds no accuracies (the lesson ended before the menu of texts).</li>\n";
    }
    return html + "</ul>\n";
}

// The anchor (start, middle or end) says which part of the text lies at xPx, and yPx is its
// baseline, not its top. That is why labels are placed a few pixels below the line or the bar's
// top edge that they belong to. The text must already be escaped.
std::string svgText(double xPx, double yPx, const std::string& anchor, const std::string& text)
{
    return "<text x=\"" + px(xPx) + "\" y=\"" + px(yPx) + "\" text-anchor=\"" + anchor + "\">" + text +
           "</text>\n";
}

// The grid class is what makes the line visible: its stroke comes from kStyle, and an SVG line
// without a stroke is not drawn.
std::string svgLine(double x1Px, double y1Px, double x2Px, double y2Px)
{
    return "<line x1=\"" + px(x1Px) + "\" y1=\"" + px(y1Px) + "\" x2=\"" + px(x2Px) + "\" y2=\"" + px(y2Px) +
           "\" class=\"grid\"/>\n";
}

// The viewBox repeats the size in pixels, so that one unit is one pixel at full size and the whole
// drawing scales down when the style limits it to the width of the page. The caller closes the
// element.
std::string svgOpen(const std::string& id, double widthPx, double heightPx, const std::string& label)
{
    return "<svg id=\"" + id + "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           px(widthPx) + "\" height=\"" + px(heightPx) + "\" viewBox=\"0 0 " + px(widthPx) + " " +
           px(heightPx) + "\" role=\"img\" aria-label=\"" + label + "\">\n";
}

// Grouped bars: for each text, one bar per section at its average accuracy.
std::string accuracyChart(const ClassReport& report)
{
    // Counted as one when there are none, which keeps the groups at a sensible width and leaves a
    // legend line free for "No score files."
    const std::size_t sections = report.sections.empty() ? 1 : report.sections.size();
    const double leftPx = 48;
    const double topPx = 16;
    // Each group has a slot for every section, whether or not it has a bar there. Two sections
    // make 2 * 14 + 18 = 46 px, so seven texts take 322 px.
    const double groupPx = static_cast<double>(sections) * kBarWidthPx + kGroupGapPx;
    const double plotWidthPx = groupPx * report.textCount;
    // The 36 px below the plot hold the names of the texts, whose baseline is 16 px under the
    // axis, and some space before the legend.
    const double legendTopPx = topPx + kAccuracyPlotHeightPx + 36;
    const double widthPx = leftPx + plotWidthPx + 16;
    const double heightPx = legendTopPx + static_cast<double>(sections) * 18 + 8;
    const double pxPerPercent = kAccuracyPlotHeightPx / 100;

    std::string svg =
        svgOpen("accuracy-chart", widthPx, heightPx, "Average accuracy of each text per section");
    for (int percent = 0; percent <= 100; percent += 25) {
        // SVG counts y downwards, so a percentage is subtracted from the bottom of the plot: 0 %
        // lies at 216, 75 % at 66 and 100 % at 16.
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
            // A text without an average leaves its slot empty. The other bars keep their places,
            // because x is worked out from the section and text indexes and not from the bars
            // drawn so far.
            if (!summary.averageAccuracy[text]) {
                continue;
            }
            const double average = *summary.averageAccuracy[text];
            const double heightOfBarPx = average * pxPerPercent;
            // For the third text (index 2) and the second of two sections (index 1): 48 + 2 * 46 +
            // 9 + 14 = 163.
            const double xPx = leftPx + static_cast<double>(text) * groupPx + kGroupGapPx / 2 +
                               static_cast<double>(s) * kBarWidthPx;
            // The bar is 2 px narrower than its slot, so that neighbours do not touch. The data
            // attributes repeat the figures in plain form next to the geometry, and the title
            // element is what browsers show as a tooltip.
            svg += "<rect class=\"bar\" data-section=\"" + shown(summary.section) + "\" data-text=\"" +
                   std::to_string(text + 1) + "\" data-value=\"" + oneDecimal(average) + "\" x=\"" + px(xPx) +
                   "\" y=\"" + px(topPx + kAccuracyPlotHeightPx - heightOfBarPx) + "\" width=\"" +
                   px(kBarWidthPx - 2) + "\" height=\"" + px(heightOfBarPx) + "\" fill=\"" + colourOf(s) +
                   "\"><title>" + sectionLabel(summary.section) + ", T" + std::to_string(text + 1) + ": " +
                   oneDecimal(average) + " %</title></rect>\n";
        }
        // Outside the loop over the texts, so a section is listed in the legend even when it has
        // no bar at all.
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

// Between grid lines of a score axis that ends at `end`.
int scoreStep(int end)
{
    // Five equal steps on a short axis: one that ends at 50 is marked every 10. Longer ones take
    // round steps, such as 50 for an axis to 200 and 100 for one to 300. The division is in whole
    // numbers, so `end` must be at least 5: a step of 0 would keep the loop in scoreChart from
    // advancing.
    if (end <= 100) {
        return end / 5;
    }
    return end <= 250 ? 50 : 100;
}

// Looks at the latest file of each student only, as scoreChart does, so an earlier and better
// score does not stretch the axis. Gives 0 when there are no students.
int largestLatestScore(const ClassReport& report)
{
    int largest = 0;
    for (const StudentFiles& student : report.students) {
        largest = std::max(largest, latestOf(report, student).score);
    }
    return largest;
}

// One bar per student: the score of the student's latest file, on an axis that
// ends a little above the largest of them.
std::string scoreChart(const ClassReport& report, int axisEnd)
{
    // Room to the left of the bars for the section and the login, which is why the login goes
    // through shortLabel.
    const double labelPx = 220;
    const double topPx = 24;
    // axisEnd must be above 0 and no smaller than the largest score drawn, or bars would run past
    // the plot. With an axis to 200 a point is 2 px, and a score of 150 makes a bar of 300 px.
    const double pxPerPoint = kScorePlotWidthPx / axisEnd;
    const double rows = static_cast<double>(report.students.empty() ? 1 : report.students.size());
    // The 48 px on the right are for the score written after the end of a bar, which can reach
    // nearly to the end of the axis.
    const double widthPx = labelPx + kScorePlotWidthPx + 48;
    const double heightPx = topPx + rows * kScoreRowPx + 12;

    std::string svg = svgOpen("score-chart", widthPx, heightPx, "Score of each student");
    for (int points = 0; points <= axisEnd; points += scoreStep(axisEnd)) {
        const double xPx = labelPx + points * pxPerPoint;
        svg += svgLine(xPx, topPx - 4, xPx, topPx + rows * kScoreRowPx);
        svg += svgText(xPx, topPx - 8, "middle", std::to_string(points));
    }
    for (std::size_t k = 0; k < report.students.size(); ++k) {
        const ScoreRecord& record = latestOf(report, report.students[k]);
        // The colour follows the section and not the place in the list, so that it matches the
        // legend of the accuracy chart.
        const char* colour = colourOf(report.students[k].section);
        const double yPx = topPx + static_cast<double>(k) * kScoreRowPx + 3;
        const double barPx = record.score * pxPerPoint;
        svg += svgText(labelPx - 6, yPx + 10, "end",
                       sectionLabel(record.section) + " " + shortLabel(record.login));
        svg += "<rect class=\"bar\" data-section=\"" + shown(record.section) + "\" data-login=\"" +
               shown(record.login) + "\" data-value=\"" + std::to_string(record.score) + "\" x=\"" +
               px(labelPx) + "\" y=\"" + px(yPx) + "\" width=\"" + px(barPx) + "\" height=\"12\" fill=\"" +
               colour + "\"><title>" + shown(record.login) + " (" + sectionLabel(record.section) + "), " +
               record.date + ": " + std::to_string(record.score) + "</title></rect>\n";
        svg += svgText(labelPx + barPx + 4, yPx + 10, "start", std::to_string(record.score));
    }
    if (report.students.empty()) {
        svg += svgText(labelPx + 8, topPx + 13, "start", "No score files.");
    }
    return svg + "</svg>\n";
}

// The dates of the folder's files, each once, in the order of the calendar.
std::vector<std::string> datesOf(const ClassReport& report)
{
    // Takes in files in which no text was finished as well, so a date can have a place on the axis
    // without any point at it.
    std::vector<std::string> dates;
    for (const ScoreFileRow& row : report.rows) {
        dates.push_back(isoDate(row.record.date));
    }
    // Plain text order is calendar order here because an ISO date starts with the year and has
    // fixed widths. std::unique removes only neighbours that are equal, so the sort must come
    // first, and studentPoints needs the sorted list for its binary search.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

// The plot inside a student's small chart.
constexpr double kPlotLeftPx = 30;
// The plot is 160 px wide, from 30 to 190, and 54 px high, from 48 to 102.
constexpr double kPlotRightPx = kStudentChartWidthPx - 10;
// Leaves room for the three lines of text that studentChart writes above the plot, at 12, 26 and
// 40.
constexpr double kPlotTopPx = 48;
constexpr double kPlotBottomPx = kStudentChartHeightPx - 8;

// A student's lessons that finished a text as points of their mean accuracy
// at their dates among the folder's, joined in their order.
std::string studentPoints(const ClassReport& report, const StudentFiles& files,
                          const std::vector<std::string>& dates, const char* colour)
{
    // Filled in the same pass but kept apart: the circles are put after the line in the markup, so
    // that they are painted over it.
    std::string points;
    std::string marks;
    for (std::size_t k = files.firstRow; k < files.firstRow + files.rowCount; ++k) {
        const ScoreRecord& record = report.rows[k].record;
        const std::optional<double>& mean = report.figures.lessons[k].meanAccuracy;
        // A lesson without a mean is left out, and the line joins its neighbours directly instead
        // of dropping to 0.
        if (!mean) {
            continue;
        }
        // `dates` must be the list datesOf made from the same report. Every row's date is then in
        // it, and lower_bound gives its exact index.
        const std::size_t at = static_cast<std::size_t>(
            std::lower_bound(dates.begin(), dates.end(), isoDate(record.date)) - dates.begin());
        // Points are spaced by the rank of their date and not by the days between: of four dates
        // the second lies at 30 + 160 * 1 / 3 = 83.3, however long the gap. Two lessons on one day
        // share an x. A single date goes to the middle, at 110, because the other branch would
        // divide by zero.
        const double xPx = dates.size() == 1
                               ? (kPlotLeftPx + kPlotRightPx) / 2
                               : kPlotLeftPx + (kPlotRightPx - kPlotLeftPx) * static_cast<double>(at) /
                                                   static_cast<double>(dates.size() - 1);
        // A mean of 0 lies at the bottom, 102, the highest accuracy at the top, 48, and half of it
        // at 75.
        const double yPx = kPlotBottomPx - (kPlotBottomPx - kPlotTopPx) * *mean / kHighestAccuracy;
        points += (points.empty() ? "" : " ") + px(xPx) + "," + px(yPx);
        marks += "<circle class=\"point\" data-value=\"" + oneDecimal(*mean) + "\" data-score=\"" +
                 std::to_string(record.score) + "\" cx=\"" + px(xPx) + "\" cy=\"" + px(yPx) +
                 "\" r=\"3\" fill=\"" + colour + "\"><title>" + isoDate(record.date) + " " + record.time +
                 ": mean " + oneDecimal(*mean) + " %, score " + std::to_string(record.score) +
                 "</title></circle>\n";
    }
    // A single point gives a polyline that draws nothing; its circle alone shows the lesson.
    return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"1.5\"/>\n" + marks;
}

// The line of a student's mean accuracy: its first and latest, and the change.
std::string meanLine(const StudentFigures& figures)
{
    // Comes first because the lines below read firstMean and latestMean without a check of their
    // own, which holds only when some lesson finished a text.
    if (!figures.meanAccuracy) {
        return "no text finished";
    }
    if (figures.measuredLessons == 1) {
        return "mean " + oneDecimal(*figures.firstMean) + " %";
    }
    return "mean " + oneDecimal(*figures.firstMean) + " to " + oneDecimal(*figures.latestMean) + " %, " +
           signedDecimal(*figures.latestMean - *figures.firstMean);
}

// A small chart of one student's mean accuracy over the dates of the folder.
std::string studentChart(const ClassReport& report, std::size_t student,
                         const std::vector<std::string>& dates)
{
    const StudentFiles& files = report.students[student];
    const StudentFigures& figures = report.figures.students[student];
    const char* colour = colourOf(files.section);
    const ScoreRecord& first = firstOf(report, files);
    const ScoreRecord& latest = latestOf(report, files);
    // The scores compare the student's first and last files, whatever was finished in them, while
    // the means compare the first and last lessons that finished a text. The two changes can
    // therefore come from different pairs of lessons.
    const std::string change = signedNumber(latest.score - first.score);
    const bool progress = figures.measuredLessons > 1;
    // There is no viewBox, so the chart keeps its fixed size and the charts wrap into rows. The
    // attributes carry the figures in plain form. data-latest-mean falls back to the first mean
    // when there are fewer than two measured lessons, and data-mean-change is then empty.
    std::string svg =
        "<svg class=\"student\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(kStudentChartWidthPx) +
        "\" height=\"" + px(kStudentChartHeightPx) + "\" role=\"img\" aria-label=\"Mean accuracy of " +
        shown(first.login) + "\" data-section=\"" + shown(first.section) + "\" data-login=\"" +
        shown(first.login) + "\" data-first=\"" + std::to_string(first.score) + "\" data-latest=\"" +
        std::to_string(latest.score) + "\" data-change=\"" + change + "\" data-first-mean=\"" +
        csvDecimal(figures.firstMean) + "\" data-latest-mean=\"" +
        csvDecimal(progress ? figures.latestMean : figures.firstMean) + "\" data-mean-change=\"" +
        (progress ? signedDecimal(*figures.latestMean - *figures.firstMean) : std::string()) + "\">\n";
    svg += svgText(kPlotLeftPx, 12, "start", sectionLabel(first.section) + " " + shortLabel(first.login));
    svg += svgText(kPlotLeftPx, 26, "start", meanLine(figures));
    // Counts every file of the student, also those without a point in the plot: a student with
    // three files of which one finished a text has "3 lessons" and one point.
    svg += svgText(kPlotLeftPx, 40, "start",
                   files.rowCount == 1
                       ? "1 lesson, score " + std::to_string(first.score)
                       : std::to_string(files.rowCount) + " lessons, score " + std::to_string(first.score) +
                             " to " + std::to_string(latest.score) + ", " + change);
    svg += svgLine(kPlotLeftPx, kPlotTopPx, kPlotRightPx, kPlotTopPx) +
           svgLine(kPlotLeftPx, kPlotBottomPx, kPlotRightPx, kPlotBottomPx);
    svg += svgText(kPlotLeftPx - 4, kPlotTopPx + 4, "end", "100");
    svg += svgText(kPlotLeftPx - 4, kPlotBottomPx + 4, "end", "0");
    return svg + studentPoints(report, files, dates, colour) + "</svg>\n";
}

std::string studentCharts(const ClassReport& report)
{
    // Made once and given to every chart, so that the same x means the same date for all students
    // and the charts can be compared side by side.
    const std::vector<std::string> dates = datesOf(report);
    std::string html =
        "<p class=\"note\">The mean accuracy of each lesson that finished a text, at its date from the first "
        "of the folder (" +
        (dates.empty() ? std::string("none") : dates.front()) + ") to the last (" +
        (dates.empty() ? std::string("none") : dates.back()) +
        "), on an axis from 0 to 100 %.</p>\n<div id=\"students\">\n";
    // The index is passed on rather than the student, because the chart needs both the files and
    // the figures stored under it.
    for (std::size_t student = 0; student < report.students.size(); ++student) {
        html += studentChart(report, student, dates);
    }
    return html + "</div>\n";
}

std::string skippedList(const ClassReport& report)
{
    // Without skipped files the heading is left out too.
    if (report.skipped.empty()) {
        return {};
    }
    std::string html = "<h2>Files skipped</h2>\n<ul id=\"skipped\">\n";
    for (const SkippedFile& file : report.skipped) {
        // A file name can hold anything the file system allows, so it is made printable first and
        // then escaped.
        html += "<li><code>" + htmlEscaped(printableFileName(file.fileName)) +
                "</code>: " + htmlEscaped(file.reason) + "</li>\n";
    }
    return html + "</ul>\n";
}

// The first two cells of a row, in the order Section and Login that both the help table and the
// table of students have in their headings.
std::string studentCells(const ScoreRecord& record)
{
    return cell(shown(record.section)) + cell(shown(record.login));
}

std::string needsHelpPart(const ClassReport& report)
{
    std::string body;
    if (report.figures.needsHelp.empty()) {
        body = "<p id=\"needs-help-none\">Nobody.</p>\n";
    } else {
        body =
            "<div class=\"wide\">\n<table id=\"needs-help-table\">\n<thead><tr><th>Section</th><th>Login</th>"
            "<th>Mean</th><th>Done</th><th>Lessons</th><th>Latest</th><th>Earlier</th><th>Why</th></tr>"
            "</thead>\n<tbody>\n";
        // needsHelp holds indexes into the students, not the students themselves; the rows follow
        // its order, which need not be that of the other tables.
        for (const std::size_t s : report.figures.needsHelp) {
            const StudentFigures& figures = report.figures.students[s];
            body += "<tr>" + studentCells(firstOf(report, report.students[s])) +
                    cell(meanText(figures.meanAccuracy), true) +
                    cell(std::to_string(figures.textsDone), true) +
                    cell(std::to_string(report.students[s].rowCount), true) +
                    cell(figures.earlierMean ? meanText(figures.latestMean) : "", true) +
                    cell(figures.earlierMean ? meanText(figures.earlierMean) : "", true) +
                    "<td class=\"help\">" + htmlEscaped(helpReason(figures)) + "</td></tr>\n";
        }
        body += "</tbody>\n</table>\n</div>\n";
    }
    return "<section class=\"part\" id=\"needs-help\">\n<h2>Needs help</h2>\n<p class=\"note\">The students "
           "with " +
           htmlEscaped(needsHelpRule()) +
           " Latest: the mean of the latest lesson that finished a text; Earlier: over the texts of the "
           "lessons "
           "before it.</p>\n" +
           body + "</section>\n";
}

// The items are put in as markup, so the caller escapes them. The id is on the paragraph when the
// list is empty and on the list when it is not, and so is found in both cases.
std::string nameList(const std::string& id, const std::vector<std::string>& items)
{
    if (items.empty()) {
        return "<p id=\"" + id + "\">Nobody.</p>\n";
    }
    std::string html = "<ul id=\"" + id + "\">\n";
    for (const std::string& item : items) {
        html += "<li>" + item + "</li>\n";
    }
    return html + "</ul>\n";
}

std::string rosterPart(const ClassReport& report)
{
    // No roster at all leaves the part out, which differs from a roster with nobody missing: that
    // one is shown, with "Nobody."
    if (!report.roster) {
        return {};
    }
    const RosterView& roster = *report.roster;
    std::vector<std::string> missing;
    for (const RosterStudent& student : roster.notYetDone) {
        // Escaped here, since nameList no longer does it.
        missing.push_back(sectionLabel(student.section) + " " + shown(student.login));
    }
    std::vector<std::string> strangers;
    for (const RosterView::Stranger& stranger : roster.notOnRoster) {
        // A stranger is known by the index of a student in the report, so the section and login
        // come from that student's first file.
        const ScoreRecord& record = firstOf(report, report.students[stranger.student]);
        strangers.push_back(
            sectionLabel(record.section) + " " + shown(record.login) +
            (stranger.near.empty() ? "" : " (the roster has " + htmlEscaped(stranger.near) + ")"));
    }
    return "<section class=\"part\" id=\"roster\">\n<h2>The roster</h2>\n<p class=\"note\">" +
           htmlEscaped(printableFileName(roster.name)) + ": " + std::to_string(roster.rosterStudents) +
           (roster.rosterStudents == 1 ? " student, " : " students, ") +
           std::to_string(roster.rosterStudents - roster.notYetDone.size()) +
           " with files. A file is a roster student's when its section and login are those of the line, "
           "capitals and small letters as typed.</p>\n<h3>Not yet done</h3>\n" +
           nameList("not-yet-done", missing) + "<h3>Not on the roster</h3>\n" +
           nameList("not-on-roster", strangers) + "</section>\n";
}

std::string textsPart(const ClassReport& report)
{
    std::string html =
        "<div class=\"wide\">\n<table id=\"texts-table\">\n<thead><tr><th>Text</th><th>Title</th>"
        "<th>Lessons</th><th>Students</th><th>Mean</th></tr></thead>\n<tbody>\n";
    for (std::size_t k = 0; k < static_cast<std::size_t>(report.textCount); ++k) {
        const TextFigures& figures = report.figures.texts[k];
        const bool hardest = report.figures.hardestText == k;
        // The figures are indexed from 0, but names and titles count from 1.
        const int text = static_cast<int>(k) + 1;
        html += std::string(hardest ? "<tr class=\"hardest\">" : "<tr>") + cell(textColumnName(text)) +
                cell(htmlEscaped(textTitle(text)) + (hardest ? " (the hardest)" : "")) +
                cell(std::to_string(figures.finished), true) + cell(std::to_string(figures.students), true) +
                cell(meanText(figures.meanAccuracy), true) + "</tr>\n";
    }
    html += "</tbody>\n</table>\n</div>\n";
    return "<section class=\"part\" id=\"texts\">\n<h2>Each text</h2>\n<p class=\"note\">Over every lesson "
           "that "
           "finished the text (Lessons), by Students different students; Mean: their mean accuracy in %. The "
           "hardest text has the lowest mean. A score file keeps each text's accuracy but not its "
           "tries.</p>\n" +
           html + "</section>\n";
}

std::string studentsPart(const ClassReport& report)
{
    std::string html =
        "<div class=\"wide\">\n<table id=\"students-table\">\n<thead><tr><th>Section</th>"
        "<th>Login</th><th>Lessons</th><th>Done</th><th>Mean</th><th>First</th><th>Latest</th>"
        "<th>Change</th>";
    // The heading and the cell at the end of each row must depend on the same condition, or the
    // rows would not have as many columns as the head.
    html += report.roster ? "<th>Roster</th></tr></thead>\n<tbody>\n" : "</tr></thead>\n<tbody>\n";
    for (std::size_t s = 0; s < report.students.size(); ++s) {
        const StudentFigures& figures = report.figures.students[s];
        // With one measured lesson First is shown, while Latest and Change stay blank. With none,
        // `figures.firstMean` is empty as well and meanText decides what the cell shows.
        const bool progress = figures.measuredLessons > 1;
        html += std::string(figures.needsHelp() ? "<tr class=\"needs-help\">" : "<tr>") +
                studentCells(firstOf(report, report.students[s])) +
                cell(std::to_string(report.students[s].rowCount), true) +
                cell(std::to_string(figures.textsDone), true) + cell(meanText(figures.meanAccuracy), true) +
                cell(meanText(figures.firstMean), true) +
                cell(progress ? meanText(figures.latestMean) : "", true) +
                cell(progress ? signedDecimal(*figures.latestMean - *figures.firstMean) : "", true);
        if (report.roster) {
            // onRoster has one entry for each student, in the order of report.students.
            html += cell(report.roster->onRoster[s] ? "on the roster" : "not on the roster");
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n</div>\n";
    return "<section class=\"part\" id=\"each-student\">\n<h2>Each student</h2>\n<p class=\"note\">Over all "
           "the student's lessons: the texts finished (Done) and their mean accuracy in %; First and Latest: "
           "the "
           "mean of the first and of the latest lesson that finished a text, and the Change between "
           "them.</p>\n" +
           html + "</section>\n";
}

// The class names and ids here are those written by the functions of this page, so a rename has to
// be made in both. Cells keep their spaces and do not wrap, because a login may hold spaces that
// matter; td.help lifts this for the reasons, which are longer. On paper nothing can be scrolled,
// so .wide shows its overflow there. print-color-adjust asks the browser to keep the backgrounds
// that it would otherwise leave out in print.
constexpr char kStyle[] =
    "body { font-family: sans-serif; margin: 2em; color: #000; background: #fff; }\n"
    "table { border-collapse: collapse; margin-bottom: 1em; }\n"
    "th, td { border: 1px solid #888; padding: 0.15em 0.5em; text-align: left; white-space: pre; }\n"
    "th { background: #e8e8e8; }\n"
    "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "tr.summary td { font-weight: bold; border-bottom: 2px solid #000; }\n"
    "tr.progress td { font-style: italic; }\n"
    ".legend { font-size: 0.9em; }\n"
    "svg.chart { display: block; margin: 0.5em 0 1.5em; max-width: 100%; height: auto; }\n"
    ".wide { max-width: 100%; overflow-x: auto; }\n"
    "td.help { white-space: normal; }\n"
    "tr.needs-help td, #needs-help-table td { background: #fff4d6; }\n"
    "tr.hardest td { font-weight: bold; }\n"
    "#students { display: flex; flex-wrap: wrap; gap: 0.5em 1em; }\n"
    "svg text { font-family: sans-serif; font-size: 12px; fill: #000; }\n"
    "svg .grid { stroke: #bbb; stroke-width: 1; }\n"
    "@media print {\n"
    "  body { margin: 0; }\n"
    "  .wide { overflow: visible; }\n"
    "  h1, h2, h3, p.note { break-after: avoid; }\n"
    // Room kept under a heading, so that it never ends a page without what it heads.
    "  h2, h3 { break-inside: avoid; }\n"
    "  h2::after, h3::after { content: \"\"; display: block; height: 6em; margin-bottom: -6em; }\n"
    "  thead { display: table-header-group; }\n"
    "  tr, section.figure, .legend, svg.student { break-inside: avoid; }\n"
    "  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }\n"
    "}\n";

// A heading that stays with what it heads, on the screen and on paper.
std::string figure(const std::string& id, const std::string& heading, const std::string& note,
                   const std::string& body)
{
    // The heading, note and body go in as markup. The wrapper is what the print style keeps on one
    // page, by the rule for section.figure.
    return "<section class=\"figure\" id=\"" + id + "\">\n<h2>" + heading + "</h2>\n<p class=\"note\">" +
           note + "</p>\n" + body + "</section>\n";
}

// Pads 0 to 9 with a zero and leaves larger values as they are, for the parts of a date or time.
std::string twoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Uses the time it is given and never reads the clock, so the same report and heading give the
// same text. The ninth minute after eight on 5 March reads "-03-05 at 08:09" after the year.
std::string madeText(const ReportTime& made)
{
    return std::to_string(made.year) + "-" + twoDigits(made.month) + "-" + twoDigits(made.day) + " at " +
           twoDigits(made.hour) + ":" + twoDigits(made.minute);
}

std::string headingText(const ClassReport& report, const PageHeading& heading)
{
    // The counts are of the files that were read, for example "24 files of 20 students"; skipped
    // files are not among them and are added after a comma only when there are some.
    std::string text =
        "Score files in <code>" + htmlEscaped(heading.folder) + "</code>, read on " + madeText(heading.made) +
        ": " + std::to_string(report.rows.size()) + (report.rows.size() == 1 ? " file of " : " files of ") +
        std::to_string(report.students.size()) + (report.students.size() == 1 ? " student" : " students");
    if (!report.skipped.empty()) {
        text += ", " + std::to_string(report.skipped.size()) + " skipped";
    }
    text += ".";
    // The sentence on the files read is added only when some came from the earlier ones; otherwise
    // the line ends with the counts.
    return report.earlierFiles == 0 ? text : text + " " + htmlEscaped(filesReadText(report));
}

}  // namespace

// Puts the parts together in reading order, those who need help first and the skipped files last.
// Each part is complete markup and only reads the report, so parts can be moved without affecting
// each other. The roster and the skipped files may come back as empty strings and then leave no
// trace.
std::string classReportPage(const ClassReport& report, const PageHeading& heading)
{
    // The page declares UTF-8, so the text that the parts add has to be in that encoding.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Class "
        "report</title>\n"
        "<style>\n" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n<h1>Class report</h1>\n";
    html += "<p id=\"made\">" + headingText(report, heading) + "</p>\n";
    html += needsHelpPart(report);
    html += rosterPart(report);
    html += table(report);
    html += legend(report);
    html += figure("accuracy", "Average accuracy of each text per section",
                   "Over the files where the text is above 0.", accuracyChart(report));
    // Worked out once for both the note and the chart, so that the end of the axis named in the
    // text is the one drawn.
    const int axisEnd = scoreAxisEnd(largestLatestScore(report));
    html += figure("scores", "Score of each student",
                   "The latest file of each student. The axis runs to " + std::to_string(axisEnd) +
                       "; the most a score can be is " + std::to_string(kHighestScore) +
                       " (100 % in each of texts 1 to 5).",
                   scoreChart(report, axisEnd));
    html += textsPart(report);
    html += studentsPart(report);
    html += "<section id=\"progress\">\n<h2>Progress of each student</h2>\n" + studentCharts(report) +
            "</section>\n";
    html += skippedList(report);
    return html + "</main>\n</body>\n</html>\n";
}
