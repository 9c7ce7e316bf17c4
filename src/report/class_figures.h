// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/score_folder.h"
#include "score_file/score_file_format.h"

// The figures of accuracy beside the score. A text counts as finished in a
// lesson when its accuracy is above 0 (a score file cannot tell a text not
// finished from one finished with 0 %), and a mean accuracy is the mean over
// the texts finished, slots 1 to 10 alike.

// A student needs help whose mean accuracy is below this, in per cent...
inline constexpr int kLowAccuracy = 70;
// ...or whose latest lesson is this many points below the earlier lessons.
inline constexpr int kFallingPoints = 10;

// The files of one student (a login name in a section), oldest first.
struct StudentFiles {
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
    std::size_t section = 0;  // in ClassReport::sections
};

struct LessonFigures {
    int textsDone = 0;
    std::optional<double> meanAccuracy;  // empty when no text was finished
};

struct StudentFigures {
    int textsDone = 0;                   // in all the student's lessons
    std::optional<double> meanAccuracy;  // over every text finished in them
    // The first and the latest lesson that finished a text, and the mean over
    // the texts of the lessons before that latest one.
    std::optional<double> firstMean;
    std::optional<double> latestMean;
    std::optional<double> earlierMean;
    std::size_t measuredLessons = 0;  // the lessons that finished a text
    bool low = false;                 // no text finished, or a mean below kLowAccuracy
    bool falling = false;             // latest at least kFallingPoints below earlier
    bool needsHelp() const { return low || falling; }
};

struct TextFigures {
    int finished = 0;          // the lessons that finished the text
    std::size_t students = 0;  // the different students among them
    std::optional<double> meanAccuracy;
};

struct ClassFigures {
    std::vector<LessonFigures> lessons;    // one for each row
    std::vector<StudentFigures> students;  // one for each student
    std::array<TextFigures, kSlotCount> texts;
    // The shown text with the lowest mean accuracy, from 0; empty unless two
    // texts or more were finished.
    std::optional<std::size_t> hardestText;
    // The students who need help, the lowest mean accuracy first.
    std::vector<std::size_t> needsHelp;
};

LessonFigures lessonFigures(const ScoreRecord& record);
ClassFigures classFigures(const std::vector<ScoreFileRow>& rows, const std::vector<StudentFiles>& students,
                          int textCount);

// Why a student needs help, in words: "mean 24.9 % under 70 %", "latest lesson
// 55.0 %, 20.0 below the earlier 75.0 %"; empty for a student who does not.
std::string helpReason(const StudentFigures& student);
// Who needs help, in words.
std::string needsHelpRule();
// "+5.0", "-3.3", "0.0".
std::string signedDecimal(double value);
// A mean accuracy as the tables show it, or "-" for none.
std::string meanText(const std::optional<double>& mean);
