// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/class_report.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "report/escaped_text.h"
#include "score_file/plain_text.h"

namespace {

// Sorts the score files of a class by section, student and time, derives sections, students and
// figures from that order, and writes the result as text tables and as CSV. buildClassReport must
// come first: it fixes the order of the rows, and the sections and students it stores are ranges
// of indices into them. The text and CSV functions only read the finished report, and look up a
// student's or a lesson's figures by the same index as the student or row. Reordering the rows
// afterwards would break those links.
constexpr std::size_t kDateWidth = 10;
constexpr std::size_t kTimeWidth = 8;
// Wide enough for "100.0" and for a signed change such as "+25.0".
constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kLegendWidth = 80;

// MM-DD-YYYY compared as a date.
std::string dateOrder(const std::string& date)
{
    return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2);
}

// Section and login come first because buildClassReport and studentsOf find their groups by
// comparing neighbouring rows. The file name settles files with the same date and time, so that
// the order does not depend on how they were handed in.
bool comesBefore(const ScoreFileRow& a, const ScoreFileRow& b)
{
    const ScoreRecord& x = a.record;
    const ScoreRecord& y = b.record;
    // The tuples hold references, also to the temporary strings of dateOrder, which live only
    // until the end of this statement; they must not be stored in variables.
    return std::forward_as_tuple(x.section, x.login, dateOrder(x.date), x.time, a.fileName) <
           std::forward_as_tuple(y.section, y.login, dateOrder(y.date), y.time, b.fileName);
}

// Needs a count of at least 1, as it reads the first row and divides by the count. The average
// score is over all the files, while the accuracies leave out files without any and texts at 0.
SectionSummary summaryOf(const std::vector<ScoreFileRow>& rows, std::size_t first, std::size_t count)
{
    SectionSummary summary;
    summary.section = rows[first].record.section;
    summary.firstRow = first;
    summary.rowCount = count;
    std::set<std::string> logins;
    long long scoreSum = 0;
    std::array<long long, kSlotCount> accuracySum{};
    std::array<int, kSlotCount> accuracyCount{};
    for (std::size_t k = first; k < first + count; ++k) {
        const ScoreRecord& record = rows[k].record;
        logins.insert(record.login);
        scoreSum += record.score;
        if (!record.accuracies) {
            continue;
        }
        for (std::size_t text = 0; text < kSlotCount; ++text) {
            const int accuracy = (*record.accuracies)[text];
            if (accuracy > 0) {
                accuracySum[text] += accuracy;
                ++accuracyCount[text];
            }
        }
    }
    summary.students = logins.size();
    summary.averageScore = static_cast<double>(scoreSum) / static_cast<double>(count);
    long long allSum = 0;
    for (std::size_t text = 0; text < kSlotCount; ++text) {
        // The totals are built from the sums of the slots, so the section's mean weighs each
        // finished text alike. With 80 and 60 for one text and 40 for another it is 180 / 3 = 60,
        // not the 55 that the mean of the two averages would give.
        summary.textsDone += accuracyCount[text];
        allSum += accuracySum[text];
        if (accuracyCount[text] > 0) {
            summary.averageAccuracy[text] =
                static_cast<double>(accuracySum[text]) / static_cast<double>(accuracyCount[text]);
        }
    }
    if (summary.textsDone > 0) {
        summary.meanAccuracy = static_cast<double>(allSum) / summary.textsDone;
    }
    return summary;
}

// Measures display columns, not bytes, so that names with characters of several bytes line up. A
// text that is too wide is kept whole and pushes the rest of its line to the right, so callers
// measure names first.
std::string padRight(const std::string& text, std::size_t width)
{
    const std::size_t used = displayWidth(text);
    return used >= width ? text : text + std::string(width - used, ' ');
}

std::string padLeft(const std::string& text, std::size_t width)
{
    const std::size_t used = displayWidth(text);
    return used >= width ? text : std::string(width - used, ' ') + text;
}

// Joins the words of a text that a line must not break.
constexpr char kKeptBlank = '\x1f';

// Words put into lines of at most kLegendWidth columns; later lines indented.
std::string wrapped(const std::string& text, std::size_t indent)
{
    std::string lines;
    std::string line;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find(' ', from);
        // The last word has no blank after it; from then ends past the size, which stops the loop.
        if (to == std::string::npos) {
            to = text.size();
        }
        const std::string word = text.substr(from, to - from);
        // The 1 is the blank that would join the word to the line. A word wider than a whole line
        // is not cut: it gets a line to itself, which may exceed the limit.
        if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > kLegendWidth) {
            lines += line + "\n";
            // The word follows the indent directly; a joining blank is added only when the line
            // goes on.
            line = std::string(indent, ' ');
        } else if (!line.empty()) {
            line += ' ';
        }
        line += word;
        from = to + 1;
    }
    lines += line + "\n";
    // Must come after the lines are laid out, since an ordinary blank is where the loop above may
    // break.
    std::replace(lines.begin(), lines.end(), kKeptBlank, ' ');
    return lines;
}

// The blanks inside a numbered title become kept ones, while the blank after a comma stays
// ordinary, so wrapped breaks the list only between titles. The range "T1 to T7" is fixed text and
// has to be changed together with kCatalogueSize.
std::string textsLegend()
{
    std::string titles;
    for (int text = 1; text <= kCatalogueSize; ++text) {
        std::string title = std::to_string(text) + " " + textTitle(text);
        std::replace(title.begin(), title.end(), ' ', kKeptBlank);
        titles += (text > 1 ? ", " : "") + title;
    }
    return "T1 to T7: the accuracy in % of the texts " + titles + ".";
}

// A class's own texts differ from file to file, so they have no titles here.
bool hasClassTexts(const std::vector<ScoreFileRow>& rows)
{
    for (const ScoreFileRow& row : rows) {
        if (!row.record.accuracies) {
            continue;
        }
        const auto& accuracies = *row.record.accuracies;
        // Looks only at the slots after the catalogue's. One accuracy above 0 there, in any row,
        // is enough to give the whole report its extra columns.
        if (std::any_of(accuracies.begin() + kCatalogueSize, accuracies.end(),
                        [](int accuracy) { return accuracy > 0; })) {
            return true;
        }
    }
    return false;
}

// The rows are sorted, so each student's files stand together, oldest first.
std::vector<StudentFiles> studentsOf(const ClassReport& report)
{
    std::vector<StudentFiles> students;
    for (std::size_t s = 0; s < report.sections.size(); ++s) {
        const SectionSummary& summary = report.sections[s];
        for (std::size_t k = summary.firstRow; k < summary.firstRow + summary.rowCount; ++k) {
            // The first row of a section starts a new student even if the section before ended
            // with the same login. Rows ann, ann, bob in one section and bob in the next give
            // three students with 2, 1 and 1 files. That first row also ensures that back() has an
            // element.
            if (k > summary.firstRow && report.rows[k - 1].record.login == report.rows[k].record.login) {
                ++students.back().rowCount;
            } else {
                students.push_back({k, 1, s});
            }
        }
    }
    return students;
}

}  // namespace

// The steps depend on each other: the rows are sorted before sections are cut from them, students
// are found within the sections, and the figures need the students and the text count. Without a
// roster the report's roster stays empty; without rows there are no sections and no students.
ClassReport buildClassReport(std::vector<ScoreFileRow> rows, std::vector<SkippedFile> skipped,
                             const std::optional<NamedRoster>& roster)
{
    ClassReport report;
    std::sort(rows.begin(), rows.end(), comesBefore);
    report.rows = std::move(rows);
    report.skipped = std::move(skipped);
    report.textCount = hasClassTexts(report.rows) ? kSlotCount : kCatalogueSize;
    // No step in the loop header: first jumps to the end of the section just read. The inner loop
    // takes at least the row at first, so the loop moves on and summaryOf gets a count of at least
    // 1.
    for (std::size_t first = 0; first < report.rows.size();) {
        std::size_t end = first;
        while (end < report.rows.size() &&
               report.rows[end].record.section == report.rows[first].record.section) {
            // Once set it stays set, so a single file without accuracies anywhere is enough for
            // the table to explain its "?".
            report.someAccuraciesUnknown =
                report.someAccuraciesUnknown || !report.rows[end].record.accuracies;
            ++end;
        }
        report.sections.push_back(summaryOf(report.rows, first, end - first));
        first = end;
    }
    report.students = studentsOf(report);
    report.earlierFiles = static_cast<std::size_t>(
        std::count_if(report.rows.begin(), report.rows.end(),
                      [](const ScoreFileRow& row) { return isEarlierFile(row.fileName); }));
    report.figures = classFigures(report.rows, report.students, report.textCount);
    if (roster) {
        report.roster = rosterView(roster->name, roster->students, report.rows, report.students);
    }
    return report;
}

std::string textColumnName(int text)
{
    std::string name = "T";
    name += std::to_string(text);
    return name;
}

// Counts texts from 1, as textColumnName does, while accuracyText below takes a slot from 0.
std::string textTitle(int text)
{
    if (text > kCatalogueSize) {
        return "the class's own text " + std::to_string(text);
    }
    // The table of titles counts from 0, so text must be at least 1.
    return shownName(kCatalogueTitles[static_cast<std::size_t>(text) - 1]);
}

// Tells apart the two cases without a figure: "?" when the file holds no accuracies at all,
// kZeroShown when this text's accuracy is 0.
std::string accuracyText(const ScoreRecord& record, std::size_t text)
{
    if (!record.accuracies) {
        return "?";
    }
    const int accuracy = (*record.accuracies)[text];
    return accuracy == 0 ? kZeroShown : std::to_string(accuracy);
}

const ScoreRecord& firstOf(const ClassReport& report, const StudentFiles& student)
{
    return report.rows[student.firstRow].record;
}

// Relies on a student's rows being sorted oldest first, and on a rowCount of at least 1, which
// studentsOf ensures.
const ScoreRecord& latestOf(const ClassReport& report, const StudentFiles& student)
{
    return report.rows[student.firstRow + student.rowCount - 1].record;
}

std::string signedNumber(int value)
{
    std::string text = std::to_string(value);
    if (value > 0) {
        text.insert(text.begin(), '+');
    }
    return text;
}

// From MM-DD-YYYY to YYYY-MM-DD, cut at fixed positions, so the date must have its full ten
// characters.
std::string isoDate(const std::string& date)
{
    return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

// The smallest listed end that holds the score: 120 gives 150, and 150 itself still gives 150.
// Anything above 400 gets kHighestScore.
int scoreAxisEnd(int largestScore)
{
    for (const int end : {50, 100, 150, 200, 250, 300, 400}) {
        if (largestScore <= end) {
            return end;
        }
    }
    return kHighestScore;
}

namespace {

// Under a student's several files: the first and latest score, and the
// change; under the mean, its change from the first lesson to the latest.
std::string progressLine(const ClassReport& report, std::size_t student, const std::string& login)
{
    // login is the finished start of the line: the section, the login and their gaps, already
    // padded by classTableText.
    const StudentFiles& files = report.students[student];
    const StudentFigures& figures = report.figures.students[student];
    const int first = firstOf(report, files).score;
    const int latest = latestOf(report, files).score;
    std::string line = login;
    // Fills the date column, the gap of 2 and the time column, 10 + 2 + 8 = 20, so that the change
    // of the score falls under Score.
    line += padRight("from " + std::to_string(first) + " to " + std::to_string(latest),
                     kDateWidth + 2 + kTimeWidth);
    line += "  ";
    line += padLeft(signedNumber(latest - first), kNumberWidth);
    // Two measured lessons are needed for a change; the test also ensures that both means have a
    // value.
    if (figures.measuredLessons > 1) {
        // Skips the Done column with the blank on either side of it, 1 + 5 + 1 = 7, so that the
        // change stands under Mean.
        line += std::string(1 + kNumberWidth + 1, ' ');
        line += padLeft(signedDecimal(*figures.latestMean - *figures.firstMean), kNumberWidth);
    }
    line += "\n";
    return line;
}

// The two columns beside the score: the texts done and their mean accuracy.
std::string doneAndMean(int done, const std::optional<double>& mean)
{
    // Starts with the separating blank, so callers append it straight after the score.
    std::string cells = " ";
    cells += padLeft(std::to_string(done), kNumberWidth);
    cells += " ";
    return cells + padLeft(meanText(mean), kNumberWidth);
}

}  // namespace

// Works in two passes: the first finds the column widths from the names and the section labels,
// the second writes the lines with them. Names are measured as shownName gives them, since that is
// the form printed.
std::string classTableText(const ClassReport& report)
{
    std::size_t sectionWidth = displayWidth("Section");
    std::size_t loginWidth = displayWidth("Login");
    for (const ScoreFileRow& row : report.rows) {
        sectionWidth = std::max(sectionWidth, displayWidth(shownName(row.record.section)));
        loginWidth = std::max(loginWidth, displayWidth(shownName(row.record.login)));
    }
    // A section's summary label stands where the login, date and time do.
    std::vector<std::string> labels;
    for (const SectionSummary& summary : report.sections) {
        labels.push_back(counted(summary.students, "student") + ", " + counted(summary.rowCount, "file"));
        // The label has the login, date and time columns with their gaps to itself. With a login
        // column of 5 that is 5 + 2 + 10 + 2 + 8 = 27; a label of 30 widens the login column by 3.
        // The column only grows, so labels checked before still fit.
        const std::size_t span = loginWidth + 2 + kDateWidth + 2 + kTimeWidth;
        if (displayWidth(labels.back()) > span) {
            loginWidth += displayWidth(labels.back()) - span;
        }
    }
    // Taken after the loop, when the login column has its final width.
    const std::size_t labelWidth = loginWidth + 2 + kDateWidth + 2 + kTimeWidth;

    std::string table = padRight("Section", sectionWidth) + "  " + padRight("Login", loginWidth) + "  " +
                        padRight("Date", kDateWidth) + "  " + padRight("Time", kTimeWidth) + "  " +
                        padLeft("Score", kNumberWidth) + " " + padLeft("Done", kNumberWidth) + " " +
                        padLeft("Mean", kNumberWidth);
    for (int text = 1; text <= report.textCount; ++text) {
        table += ' ';
        table += padLeft(textColumnName(text), kNumberWidth);
    }
    table += "\n";
    // Moves through report.students in step with the rows. This works because studentsOf made the
    // students from the same rows in the same order.
    std::size_t student = 0;
    for (std::size_t s = 0; s < report.sections.size(); ++s) {
        const SectionSummary& summary = report.sections[s];
        const std::string section = padRight(shownName(summary.section), sectionWidth);
        if (s > 0) {
            table += "\n";
        }
        for (std::size_t k = summary.firstRow; k < summary.firstRow + summary.rowCount; ++k) {
            const ScoreRecord& record = report.rows[k].record;
            const std::string login = section + "  " + padRight(shownName(record.login), loginWidth) + "  ";
            const LessonFigures& lesson = report.figures.lessons[k];
            std::string line = login + record.date + "  " + record.time + "  " +
                               padLeft(std::to_string(record.score), kNumberWidth) +
                               doneAndMean(lesson.textsDone, lesson.meanAccuracy);
            for (std::size_t text = 0; text < static_cast<std::size_t>(report.textCount); ++text) {
                line += ' ';
                line += padLeft(accuracyText(record, text), kNumberWidth);
            }
            table += withoutTrailingBlanks(line);
            table += "\n";
            const StudentFiles& files = report.students[student];
            // After a student's last file. Only several files show progress, but the index must
            // move on for a single file too, or the later rows would be held against the wrong
            // student.
            if (k + 1 == files.firstRow + files.rowCount) {
                if (files.rowCount > 1) {
                    table += progressLine(report, student, login);
                }
                ++student;
            }
        }
        std::string line = section + "  " + padRight(labels[s], labelWidth) + "  " +
                           padLeft(oneDecimal(summary.averageScore), kNumberWidth) +
                           doneAndMean(summary.textsDone, summary.meanAccuracy);
        for (int text = 0; text < report.textCount; ++text) {
            const std::optional<double>& average = summary.averageAccuracy[static_cast<std::size_t>(text)];
            line += ' ';
            // A text that nobody in the section finished has no average and shows "-", as an
            // average of 0 would look like a result.
            line += padLeft(average ? oneDecimal(*average) : "-", kNumberWidth);
        }
        table += withoutTrailingBlanks(line);
        table += "\n";
    }

    table += "\n";
    // The indent is the width of the legend's own heading, so that later lines start under its
    // text: 10 for "T1 to T7: ", and below 7 for "Score: " and 6 for "Done: ".
    table += wrapped(textsLegend(), 10);
    if (report.textCount > kCatalogueSize) {
        table += wrapped(kClassTextsLegend, 11);
    }
    table += wrapped("Score: the sum of the accuracies of texts 1 to 5.", 7);
    table += wrapped(
        "Done: the texts finished in the lesson (with an accuracy above 0), of all ten slots. Mean: their "
        "mean "
        "accuracy in % (- when none is finished).",
        6);
    table += wrapped(
        std::string(kZeroShown) + " stands for " + kZeroLegend + " (a score file cannot tell the two apart).",
        2);
    table += wrapped(
        "Under the files of a student who has several: the score of the first and of the latest, "
        "and the change; under Mean, the change of the mean accuracy from the first lesson to the latest "
        "(of those that finished a text).",
        2);
    table += wrapped(
        "Under each section: its students and files, the average score of the files, the texts they finished "
        "and their mean accuracy, and the average accuracy of each text over the files where it is above 0 "
        "(- where none is).",
        2);
    // Explained only when some file lacks its accuracies, which is when the table shows a "?".
    if (report.someAccuraciesUnknown) {
        table += wrapped("?: the file holds no accuracies (the lesson ended before the menu of texts).", 3);
    }
    return table;
}

namespace {

// The widths of the section and login columns of the figures: the longest of
// the files' and the roster's names.
std::pair<std::size_t, std::size_t> nameWidths(const ClassReport& report)
{
    std::size_t sectionWidth = displayWidth("Section");
    std::size_t loginWidth = displayWidth("Login");
    const auto fit = [&](const std::string& section, const std::string& login) {
        sectionWidth = std::max(sectionWidth, displayWidth(shownName(section)));
        loginWidth = std::max(loginWidth, displayWidth(shownName(login)));
    };
    // Students who are not on the roster need no pass of their own: they have files, so their
    // names are among these rows.
    for (const ScoreFileRow& row : report.rows) {
        fit(row.record.section, row.record.login);
    }
    if (report.roster) {
        // Roster students without files are in no row, yet rosterText prints them in the same
        // columns, so a long name among them has to count.
        for (const RosterStudent& student : report.roster->notYetDone) {
            fit(student.section, student.login);
        }
    }
    return {sectionWidth, loginWidth};
}

std::string textsText(const ClassReport& report)
{
    std::string text = "Each text, over every lesson that finished it:\n" + padRight("Text", 5) + "  " +
                       padLeft("Lessons", 7) + "  " + padLeft("Students", 8) + "  " +
                       padLeft("Mean", kNumberWidth) + "\n";
    for (std::size_t k = 0; k < static_cast<std::size_t>(report.textCount); ++k) {
        const TextFigures& figures = report.figures.texts[k];
        const std::string name = textColumnName(static_cast<int>(k) + 1);
        std::string line = padRight(name, 5) + "  " + padLeft(std::to_string(figures.finished), 7) + "  " +
                           padLeft(std::to_string(figures.students), 8) + "  " +
                           padLeft(meanText(figures.meanAccuracy), kNumberWidth);
        // An empty hardestText equals no index, so no line is marked when fewer than two texts
        // were finished.
        if (report.figures.hardestText == k) {
            line += "  the hardest";
        }
        text += line + "\n";
    }
    if (report.figures.hardestText) {
        // The index counts from 0 and the names from 1, hence the + 1. A text chosen as the
        // hardest has a mean, so it can be read without a test.
        const std::size_t k = *report.figures.hardestText;
        text += wrapped("The hardest text: " + textColumnName(static_cast<int>(k) + 1) + ", " +
                            textTitle(static_cast<int>(k) + 1) + ", the lowest mean accuracy (" +
                            oneDecimal(*report.figures.texts[k].meanAccuracy) + " %).",
                        2);
    }
    return text + wrapped(
                      "Lessons: those that finished the text; Students: the different students among them. "
                      "A score file keeps each text's accuracy but not its tries.",
                      2);
}

std::string studentsText(const ClassReport& report, std::size_t sectionWidth, std::size_t loginWidth)
{
    std::string text = "Each student, over all the lessons:\n" + padRight("Section", sectionWidth) + "  " +
                       padRight("Login", loginWidth) + "  " + padLeft("Lessons", 7) + " " +
                       padLeft("Done", kNumberWidth) + " " + padLeft("Mean", kNumberWidth) + " " +
                       padLeft("First", kNumberWidth) + " " + padLeft("Latest", 6) + " " +
                       padLeft("Change", 6) + "\n";
    for (std::size_t s = 0; s < report.students.size(); ++s) {
        const ScoreRecord& record = firstOf(report, report.students[s]);
        const StudentFigures& figures = report.figures.students[s];
        // With one measured lesson the first and the latest are the same, so Latest and Change
        // stay blank instead of showing a change of 0.0. With none, First shows "-".
        const bool progress = figures.measuredLessons > 1;
        std::string line =
            padRight(shownName(record.section), sectionWidth) + "  " +
            padRight(shownName(record.login), loginWidth) + "  " +
            padLeft(std::to_string(report.students[s].rowCount), 7) + " " +
            padLeft(std::to_string(figures.textsDone), kNumberWidth) + " " +
            padLeft(meanText(figures.meanAccuracy), kNumberWidth) + " " +
            padLeft(meanText(figures.firstMean), kNumberWidth) + " " +
            padLeft(progress ? meanText(figures.latestMean) : "", 6) + " " +
            padLeft(progress ? signedDecimal(*figures.latestMean - *figures.firstMean) : "", 6);
        text += std::string(withoutTrailingBlanks(line)) + "\n";
    }
    return text + wrapped(
                      "Done: the texts finished in all the lessons; Mean: their mean accuracy in %; First, "
                      "Latest: the mean of the first and of the latest lesson that finished a text, and the "
                      "Change between them.",
                      2);
}

std::string needsHelpText(const ClassReport& report, std::size_t sectionWidth, std::size_t loginWidth)
{
    std::string text = wrapped("Needs help: " + needsHelpRule(), 2);
    if (report.figures.needsHelp.empty()) {
        return text + "  nobody\n";
    }
    // Already in order of need, as classFigures sorted it; the values are indices into
    // report.students and into its figures alike.
    for (const std::size_t s : report.figures.needsHelp) {
        const ScoreRecord& record = firstOf(report, report.students[s]);
        text += padRight(shownName(record.section), sectionWidth) + "  " +
                padRight(shownName(record.login), loginWidth) + "  " +
                helpReason(report.figures.students[s]) + "\n";
    }
    return text;
}

std::string rosterText(const RosterView& roster, const ClassReport& report, std::size_t sectionWidth,
                       std::size_t loginWidth)
{
    std::string text = "The roster " + printableFileName(roster.name) + ": " +
                       counted(roster.rosterStudents, "student") + ", " +
                       std::to_string(roster.rosterStudents - roster.notYetDone.size()) + " with files.\n";
    text += "Not yet done:" + std::string(roster.notYetDone.empty() ? " nobody" : "") + "\n";
    for (const RosterStudent& student : roster.notYetDone) {
        text += padRight(shownName(student.section), sectionWidth) + "  " + shownName(student.login) + "\n";
    }
    text += "Not on the roster:" + std::string(roster.notOnRoster.empty() ? " nobody" : "") + "\n";
    for (const RosterView::Stranger& stranger : roster.notOnRoster) {
        // A stranger is kept as an index into report.students, so the name comes from that
        // student's first file.
        const ScoreRecord& record = firstOf(report, report.students[stranger.student]);
        std::string line = padRight(shownName(record.section), sectionWidth) + "  " +
                           padRight(shownName(record.login), loginWidth);
        // The hint in brackets appears only when the roster view supplied a near entry for this
        // student.
        if (!stranger.near.empty()) {
            line += "  (the roster has " + stranger.near + ")";
        }
        text += std::string(withoutTrailingBlanks(line)) + "\n";
    }
    return text;
}

}  // namespace

std::string filesReadText(const ClassReport& report)
{
    if (report.earlierFiles == 0) {
        return counted(report.rows.size(), "file") + " read; the folder's earlier/ holds none.";
    }
    return counted(report.rows.size(), "file") + " read, " + std::to_string(report.earlierFiles) +
           " of them from the folder's earlier/ (lessons that a later one of the same student replaced).";
}

// One pair of widths serves the listings of students, of those who need help and of the roster, so
// that their name columns line up.
std::string classFiguresText(const ClassReport& report)
{
    const auto [sectionWidth, loginWidth] = nameWidths(report);
    // Without files there are no figures to show, but a roster is still worth printing, as it
    // names who is not yet done. With neither, the result is empty.
    if (report.rows.empty()) {
        return report.roster ? "\n" + rosterText(*report.roster, report, sectionWidth, loginWidth) : "";
    }
    std::string text = "\n" + wrapped(filesReadText(report), 2) + "\n";
    text += needsHelpText(report, sectionWidth, loginWidth) + "\n";
    if (report.roster) {
        text += rosterText(*report.roster, report, sectionWidth, loginWidth) + "\n";
    }
    text += textsText(report) + "\n";
    return text + studentsText(report, sectionWidth, loginWidth);
}

// One record for each file, without the summary and progress lines of the text table, so that the
// columns hold plain data. Lines end in CR LF.
std::string classTableCsv(const ClassReport& report)
{
    std::string csv =
        std::string(kCsvByteOrderMark) + "section,login,date,time,score,texts done,mean accuracy";
    for (int text = 1; text <= report.textCount; ++text) {
        csv += ",text " + std::to_string(text);
    }
    csv += ",file\r\n";
    for (std::size_t k = 0; k < report.rows.size(); ++k) {
        const ScoreRecord& record = report.rows[k].record;
        const LessonFigures& lesson = report.figures.lessons[k];
        csv += csvField(shownName(record.section)) + "," + csvField(shownName(record.login)) + "," +
               isoDate(record.date) + "," + record.time + "," + std::to_string(record.score) + "," +
               std::to_string(lesson.textsDone) + "," + csvDecimal(lesson.meanAccuracy);
        for (std::size_t text = 0; text < static_cast<std::size_t>(report.textCount); ++text) {
            csv += ',';
            // A file without accuracies leaves the cells empty but keeps their commas, so that the
            // file name stays in its column. An accuracy of 0 is written as 0, not as the sign the
            // text table uses.
            if (record.accuracies) {
                csv += std::to_string((*record.accuracies)[text]);
            }
        }
        csv += ',';
        csv += csvField(printableFileName(report.rows[k].fileName));
        csv += "\r\n";
    }
    return csv;
}

// One record for each student, in the order of report.students. The changes are written without a
// plus sign, unlike in the text tables. A column added to the header needs its place both in the
// students' records and in the run of commas for roster students without files.
std::string progressCsv(const ClassReport& report)
{
    std::string csv =
        std::string(kCsvByteOrderMark) +
        "section,login,files,first date,first time,first score,latest date,latest time,"
        "latest score,change,texts done,mean accuracy,first mean,latest mean,mean change,needs help";
    csv += report.roster ? ",roster\r\n" : "\r\n";
    for (std::size_t s = 0; s < report.students.size(); ++s) {
        const StudentFiles& student = report.students[s];
        const StudentFigures& figures = report.figures.students[s];
        const ScoreRecord& first = firstOf(report, student);
        const ScoreRecord& latest = latestOf(report, student);
        // Also guards the subtraction below: the two means are read only when two lessons were
        // measured. Otherwise the latest mean and the change are empty cells, while the first mean
        // keeps its value if there is one.
        const bool progress = figures.measuredLessons > 1;
        csv += csvField(shownName(first.section)) + "," + csvField(shownName(first.login)) + "," +
               std::to_string(student.rowCount) + "," + isoDate(first.date) + "," + first.time + "," +
               std::to_string(first.score) + "," + isoDate(latest.date) + "," + latest.time + "," +
               std::to_string(latest.score) + "," + std::to_string(latest.score - first.score) + "," +
               std::to_string(figures.textsDone) + "," + csvDecimal(figures.meanAccuracy) + "," +
               csvDecimal(figures.firstMean) + "," +
               csvDecimal(progress ? figures.latestMean : std::nullopt) + "," +
               csvDecimal(progress ? std::optional<double>(*figures.latestMean - *figures.firstMean)
                                   : std::nullopt) +
               "," + csvField(helpReason(figures));
        if (report.roster) {
            // onRoster is read with the student's index, so it must follow the order of
            // report.students.
            csv += report.roster->onRoster[s] ? ",on the roster" : ",not on the roster";
        }
        csv += "\r\n";
    }
    if (report.roster) {
        for (const RosterStudent& student : report.roster->notYetDone) {
            // The commas keep these records at the header's 17 columns: after 0 files come 7 empty
            // cells, from the first date to the change, then 0 texts done, 5 empty cells from the
            // mean accuracy to the needs help column, and the roster column.
            csv += csvField(shownName(student.section)) + "," + csvField(shownName(student.login)) + ",0" +
                   std::string(7, ',') + ",0" + std::string(5, ',') + ",not yet done\r\n";
        }
    }
    return csv;
}
