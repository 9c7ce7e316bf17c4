// SPDX-License-Identifier: GPL-3.0-or-later
// The score file: twelve lines for the teacher, in the current directory.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lesson/steps.h"
#include "platform/format.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"

namespace {

constexpr int kFile = 1;
constexpr int kRecordLength = 128;

// The parts of writing the file, as a run-time error names where it failed.
constexpr int kOpening = 2;
constexpr int kWritingLineOne = 3;
constexpr int kWritingTheScore = 4;
constexpr int kWritingTheReportLines = 5;
constexpr int kClosing = 6;

// Where the score file goes: of the names of the rule, the one that holds this
// student's earlier file (kept in earlier/ when replaced), else the first free
// one, taken only while nothing holds it. Nothing when all hold other files.
std::optional<OtherPlace> scorePlace(Machine& pc, const std::string& wanted,
                                     const std::string& namesAndSections)
{
    const std::optional<ScoreFileChoice> choice = chooseScoreFileName(
        wanted, namesAndSections, [&pc](const std::string& diskName) { return pc.fileContents(diskName); });
    if (!choice) {
        return std::nullopt;
    }
    return OtherPlace{choice->name, choice->replacesEarlier ? Existing::keepEarlier : Existing::keep, {}};
}

}  // namespace

void buildReportLines(Machine& pc, LessonState& state)
{
    for (int s = 1; s <= kSlotCount; ++s) {
        TextSlot& slot = state.slot(s);
        slot.reportLine = pc.numberText(static_cast<Number>(s)) + std::string(kAccuracyLabel) +
                          pc.numberText(slot.accuracy);
    }
}

Exit scoreFile(Machine& pc, LessonState& state)
{
    const Student& student = state.student(1);
    const std::string wanted = scoreFileName(student.classSection, student.loginName);
    // Another student's file of that name is never replaced: the name is
    // numbered or hashed, and when all the rule's names are taken the file is
    // refused.
    // A name that another lesson takes meanwhile is looked for again, and
    // line 1 then carries the name the file gets.
    const std::optional<OtherPlace> place = scorePlace(pc, wanted, state.namesAndSections);
    const std::string name = place ? place->name : wanted;
    const NameTaken nameTaken = [&pc, wanted, namesAndSections = state.namesAndSections](
                                    std::string_view bytes) -> std::optional<OtherPlace> {
        std::optional<OtherPlace> other = scorePlace(pc, wanted, namesAndSections);
        std::optional<std::string> renamed = other ? withFileName(bytes, other->name) : std::nullopt;
        if (!renamed) {
            return std::nullopt;
        }
        other->bytes = std::move(*renamed);
        return other;
    };
    atStep(pc, Step::ScoreFile, kOpening);
    pc.openOutput(name, kFile, kRecordLength, place ? place->existing : Existing::keep, nameTaken);

    atStep(pc, Step::ScoreFile, kWritingLineOne);
    // One reading of the clock, so that the date and the rounded time agree.
    const CalendarTime now = roundedToSecond(pc.clockTime());
    pc.writeItem(kFile, name);
    pc.nextZone(kFile);
    pc.writeItem(kFile, dateText(now));
    pc.nextZone(kFile);
    pc.writeItem(kFile, timeText(now));
    pc.nextZone(kFile);
    pc.writeItem(kFile, state.namesAndSections);
    pc.nextZone(kFile);
    pc.writeItem(kFile, state.overallScores);
    pc.endRecord(kFile);

    atStep(pc, Step::ScoreFile, kWritingTheScore);
    pc.writeItem(kFile, kScoreLabel);
    pc.nextZone(kFile);
    pc.writeItem(kFile, state.student(1).score);
    pc.endRecord(kFile);

    atStep(pc, Step::ScoreFile, kWritingTheReportLines);
    for (int s = 1; s <= kSlotCount; ++s) {
        pc.writeItem(kFile, state.slot(s).reportLine);
        pc.endRecord(kFile);
    }

    atStep(pc, Step::ScoreFile, kClosing);
    pc.closeFile(kFile);
    return Exit::Done;
}
