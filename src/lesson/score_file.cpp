// SPDX-License-Identifier: GPL-3.0-or-later
// The score file: twelve lines for the teacher, in the current directory.
#include <optional>
#include <string>

#include "lesson/steps.h"
#include "platform/format.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"

namespace {

constexpr int kFile = 1;
constexpr int kRecordLength = 128;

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
    // numbered or hashed, and when all those names are taken the file is refused.
    const std::optional<ScoreFileChoice> choice =
        chooseScoreFileName(wanted, state.namesAndSections,
                            [&pc](const std::string& diskName) { return pc.fileContents(diskName); });
    const std::string name = choice ? choice->name : wanted;
    atStep(pc, Step::ScoreFile, 2);
    pc.openOutput(name, kFile, kRecordLength, choice ? Existing::replace : Existing::keep);

    atStep(pc, Step::ScoreFile, 3);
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

    atStep(pc, Step::ScoreFile, 4);
    pc.writeItem(kFile, kScoreLabel);
    pc.nextZone(kFile);
    pc.writeItem(kFile, state.student(1).score);
    pc.endRecord(kFile);

    atStep(pc, Step::ScoreFile, 5);
    for (int s = 1; s <= kSlotCount; ++s) {
        pc.writeItem(kFile, state.slot(s).reportLine);
        pc.endRecord(kFile);
    }

    atStep(pc, Step::ScoreFile, 6);
    pc.closeFile(kFile);
    return Exit::Done;
}
