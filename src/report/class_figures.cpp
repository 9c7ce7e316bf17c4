// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/class_figures.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "report/escaped_text.h"

namespace {

// Accuracies added up, for their mean.
struct AccuracySum {
    long long sum = 0;
    int count = 0;
    void add(int accuracy)
    {
        sum += accuracy;
        ++count;
    }
    void add(const AccuracySum& other)
    {
        sum += other.sum;
        count += other.count;
    }
    // Empty rather than 0 when nothing was added, so that callers can tell "no text finished" from
    // a low mean.
    std::optional<double> mean() const
    {
        if (count == 0) {
            return std::nullopt;
        }
        return static_cast<double>(sum) / static_cast<double>(count);
    }
};

// A record without accuracies gives the same count of 0 as one whose accuracies are all 0, so
// callers need only test the count.
AccuracySum finishedTexts(const ScoreRecord& record)
{
    AccuracySum texts;
    if (record.accuracies) {
        for (const int accuracy : *record.accuracies) {
            if (accuracy > 0) {
                texts.add(accuracy);
            }
        }
    }
    return texts;
}

// Relies on the student's rows standing oldest first, as their order decides which lesson is the
// first and which the latest. With lessons {80, 70} and {60} the mean is 210 / 3 = 70, the earlier
// mean 75 and the latest 60: not low, as 70 is not below 70, but falling, as 60 <= 75 - 10.
StudentFigures studentFigures(const std::vector<ScoreFileRow>& rows, const StudentFiles& files)
{
    StudentFigures figures;
    AccuracySum all;
    AccuracySum beforeLatest;
    for (std::size_t k = files.firstRow; k < files.firstRow + files.rowCount; ++k) {
        const AccuracySum lesson = finishedTexts(rows[k].record);
        // A lesson that finished no text must not become the latest one, or it would leave
        // latestMean without a value.
        if (lesson.count == 0) {
            continue;
        }
        if (figures.latestMean) {
            // Copied before this lesson is added, so that after the loop it holds the measured
            // lessons without the latest. With a single measured lesson it stays empty, and so
            // does earlierMean.
            beforeLatest = all;
        }
        all.add(lesson);
        figures.latestMean = lesson.mean();
        figures.firstMean = figures.firstMean ? figures.firstMean : lesson.mean();
        ++figures.measuredLessons;
    }
    figures.textsDone = all.count;
    figures.meanAccuracy = all.mean();
    figures.earlierMean = beforeLatest.mean();
    figures.low = !figures.meanAccuracy || *figures.meanAccuracy < kLowAccuracy;
    // An earlier mean exists only after two measured lessons, so latestMean has a value whenever
    // it is read here.
    figures.falling = figures.earlierMean && *figures.latestMean <= *figures.earlierMean - kFallingPoints;
    return figures;
}

}  // namespace

LessonFigures lessonFigures(const ScoreRecord& record)
{
    const AccuracySum texts = finishedTexts(record);
    return {texts.count, texts.mean()};
}

// Lessons come out in the order of rows and students in the order of the parameter; needsHelp and
// callers use the same indices.
ClassFigures classFigures(const std::vector<ScoreFileRow>& rows, const std::vector<StudentFiles>& students,
                          int textCount)
{
    ClassFigures figures;
    for (const ScoreFileRow& row : rows) {
        figures.lessons.push_back(lessonFigures(row.record));
    }
    std::array<AccuracySum, kSlotCount> texts{};
    std::array<std::set<std::size_t>, kSlotCount> finishedBy;
    for (std::size_t s = 0; s < students.size(); ++s) {
        const StudentFiles& files = students[s];
        figures.students.push_back(studentFigures(rows, files));
        for (std::size_t k = files.firstRow; k < files.firstRow + files.rowCount; ++k) {
            const ScoreRecord& record = rows[k].record;
            for (std::size_t text = 0; record.accuracies && text < kSlotCount; ++text) {
                if ((*record.accuracies)[text] > 0) {
                    texts[text].add((*record.accuracies)[text]);
                    // A set of student indices, so that a student who finished the text in three
                    // lessons adds three to its count but one to its students.
                    finishedBy[text].insert(s);
                }
            }
        }
    }
    std::size_t measuredTexts = 0;
    for (std::size_t text = 0; text < kSlotCount; ++text) {
        figures.texts[text] = {texts[text].count, finishedBy[text].size(), texts[text].mean()};
        const std::optional<double>& mean = figures.texts[text].meanAccuracy;
        if (text >= static_cast<std::size_t>(textCount) || !mean) {
            continue;
        }
        ++measuredTexts;
        // The strict comparison leaves a tie to the lower slot. hardestText is set only to a text
        // that has a mean, so reading that mean here is valid.
        if (!figures.hardestText || *mean < *figures.texts[*figures.hardestText].meanAccuracy) {
            figures.hardestText = text;
        }
    }
    // One text finished is the hardest of nothing.
    if (measuredTexts < 2) {
        figures.hardestText.reset();
    }
    for (std::size_t s = 0; s < figures.students.size(); ++s) {
        if (figures.students[s].needsHelp()) {
            figures.needsHelp.push_back(s);
        }
    }
    // No text finished comes first, then the lowest mean; the table's order otherwise.
    std::stable_sort(figures.needsHelp.begin(), figures.needsHelp.end(), [&](std::size_t a, std::size_t b) {
        // The 0 put in for a missing mean matters only between two students without one, who then
        // compare equal and keep their order.
        const std::optional<double>& x = figures.students[a].meanAccuracy;
        const std::optional<double>& y = figures.students[b].meanAccuracy;
        return std::make_tuple(x.has_value(), x.value_or(0)) < std::make_tuple(y.has_value(), y.value_or(0));
    });
    return figures;
}

// Both reasons can hold at once and are then joined by "; ".
std::string helpReason(const StudentFigures& student)
{
    std::string reason;
    if (!student.meanAccuracy) {
        reason = "no text finished";
    } else if (student.low) {
        reason =
            "mean " + oneDecimal(*student.meanAccuracy) + " % under " + std::to_string(kLowAccuracy) + " %";
    }
    if (student.falling) {
        reason += (reason.empty() ? "" : "; ") + std::string("latest lesson ") +
                  oneDecimal(*student.latestMean) + " %, " +
                  oneDecimal(*student.earlierMean - *student.latestMean) + " below the earlier " +
                  oneDecimal(*student.earlierMean) + " %";
    }
    return reason;
}

std::string needsHelpRule()
{
    return "a mean accuracy under " + std::to_string(kLowAccuracy) +
           " % over all the lessons (or no text finished), or a latest lesson whose mean is " +
           std::to_string(kFallingPoints) + " points or more below that of the earlier lessons.";
}

std::string signedDecimal(double value)
{
    // The sign is decided on the rounded text, so that a tiny change shows as "0.0" and not as
    // "+0.0" or "-0.0".
    const std::string text = oneDecimal(value);
    if (text == "-0.0") {
        return "0.0";
    }
    return value > 0 && text != "0.0" ? "+" + text : text;
}

std::string meanText(const std::optional<double>& mean)
{
    return mean ? oneDecimal(*mean) : "-";
}
