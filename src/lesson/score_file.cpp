// The score file: twelve lines for the teacher, in the current directory.
#include <string>

#include "lesson/steps.h"
#include "platform/format.h"

namespace {

constexpr int kFile = 1;
constexpr int kRecordLength = 128;
constexpr std::size_t kNameLetters = 6;

std::string scoreFileName(const LessonState& state)
{
    const Student& student = state.student(1);
    std::string name;
    if (!student.classSection.empty()) {
        name += student.classSection.back();
    }
    name += student.loginName.substr(0, kNameLetters);
    return name + ".QV7";
}

}  // namespace

void buildReportLines(Machine& pc, LessonState& state)
{
    for (int s = 1; s <= kSlotCount; ++s) {
        TextSlot& slot = state.slot(s);
        slot.reportLine =
            pc.numberText(static_cast<Number>(s)) + ". PERCENT ACCURACY: " + pc.numberText(slot.accuracy);
    }
}

Exit scoreFile(Machine& pc, LessonState& state)
{
    const std::string name = scoreFileName(state);
    atStep(pc, Step::ScoreFile, 2);
    pc.openOutput(name, kFile, kRecordLength);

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
    pc.writeItem(kFile, "SCORE=");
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
