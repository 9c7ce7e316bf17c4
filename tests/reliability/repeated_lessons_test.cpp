// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "lesson/lesson.h"
#include "platform/format.h"
#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of live heap bytes (its malloc has no mallinfo).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kLessons = 200;
constexpr int kRejectedKeys = 10;
// What the process may have allocated more at the last lesson than at the first.
constexpr std::size_t kGrowthAllowedBytes = 256 * 1024;
const Key kF10 = scanKey(kScanF10);
const char* const kSections[] = {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};

// Bytes the program has allocated and not freed.
std::size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool isFresh(const LessonState& state)
{
    for (const TextSlot& slot : state.slots) {
        if (!slot.title.empty() || !slot.correctText.empty() || !slot.exerciseText.empty() ||
            !slot.workingText.empty() || slot.mistakeCount != 0 || !slot.doneMark.empty() ||
            slot.accuracy != 0 || !slot.reportLine.empty()) {
            return false;
        }
    }
    const Student& student = state.student(1);
    return student.loginName.empty() && student.classSection.empty() && student.score == 0 &&
           state.studentCount == 0 && state.chosenSlot == 0 && state.tries == 0 &&
           state.correctionsFound == 0 && state.doneCount == 0 && state.lastKey.empty() &&
           state.cursor.row == 0 && state.cursor.column == 0 && state.namesAndSections.empty() &&
           state.overallScores.empty();
}

// What lesson i does. An even one finishes text 1 + i/2 mod 7 with i/2 mod 3
// wrong tries first, then rejects ten keys at the menu (so that tones still
// play when it ends) and ends with F10; an odd one corrects the first mistake
// of its text and ends with F10 in the exercise. Each begins with an empty
// login, which beeps.
struct Plan {
    std::string login;
    std::string section;
    bool finishes = false;
    int text = 0;
    int wrongTries = 0;

    explicit Plan(int i)
        : login("KID" + std::to_string(i)),
          section(kSections[i % 6]),
          finishes(i % 2 == 0),
          text(1 + i / 2 % 7),
          wrongTries(i / 2 % 3)
    {
    }

    const CatalogueText& catalogueText() const { return kTextCatalogue[static_cast<std::size_t>(text - 1)]; }

    int accuracy() const
    {
        const int mistakes = catalogueText().mistakeCount;
        return finishes ? mistakes * 100 / (mistakes + wrongTries) : 0;
    }

    std::string fileName() const { return section.substr(2) + login.substr(0, 6) + ".QV7"; }

    std::string keys() const
    {
        const std::string start = "S\r" + login + "\r" + section + "\rC" + std::to_string(text);
        if (finishes) {
            return start + keysToCorrect(catalogueText(), wrongTries) + "G" + std::string(kRejectedKeys, 'x');
        }
        const std::string correct = catalogueText().correctText;
        const std::string exercise = catalogueText().exerciseText;
        std::size_t k = 0;
        while (correct[k] == exercise[k]) {
            ++k;
        }
        BoxPlace box;
        const int row = 2 + static_cast<int>(k) / 40;
        const int column = 1 + static_cast<int>(k) % 40;
        return start + boxMoves(box, row, column) + "\r" + correct[k];
    }

    std::string scoreFile() const
    {
        const int score = text <= 5 ? accuracy() : 0;
        const std::string name = fileName();
        const std::string names = login + section;
        std::string file = name + std::string(14 - name.size(), ' ') + "03-14-2000" + std::string(4, ' ') +
                           "10:05:27" + std::string(6, ' ') + names +
                           std::string(14 - (42 + names.size()) % 14, ' ') + "OVERALL SCORES FOR " + login +
                           ": " + numberText(static_cast<Number>(score)) + "\r\n";
        file += "SCORE=" + std::string(8, ' ') + displayText(static_cast<Number>(score)) + "\r\n";
        for (int s = 1; s <= kSlotCount; ++s) {
            file += numberText(static_cast<Number>(s)) +
                    ". PERCENT ACCURACY: " + numberText(static_cast<Number>(s == text ? accuracy() : 0)) +
                    "\r\n";
        }
        return file;
    }
};

// Two hundred lessons in one process, each restarted by the teacher's 3 for
// the next student: each starts from new records, an armed trap, pen colour
// 0, an empty tone queue and no open file, writes a file of its own student
// only, and the memory the process holds stays the same.
TEST(RepeatedLessons, TwoHundredStudentsInOneProcessShareNothing)
{
    TestMachine m;
    m.clock.advances = false;
    LessonWatch watch;
    enum class Phase { Restarting, AtTitle, Working, Ending, Done };
    Phase phase = Phase::AtTitle;
    int lesson = 0;
    int silencedBefore = 0;
    std::size_t allocatedAtFirst = 0;
    std::size_t allocatedAtLast = 0;
    std::size_t residentAtFirst = 0;
    std::size_t residentAtLast = 0;
    std::uint64_t generation = ~std::uint64_t{0};
    bool firstBeepChecked = false;

    m.pacer.onReached = [&](std::int64_t nowUs) {
        const FunctionKeyTrap& trap = m.pc.keyboard().trap();
        if (phase == Phase::Restarting && trap.armed) {
            // The first step boundary of the new run, before the title screen.
            ASSERT_NE(watch.state, nullptr);
            EXPECT_TRUE(isFresh(*watch.state)) << "lesson " << lesson;
            EXPECT_FALSE(trap.running || trap.pending) << "lesson " << lesson;
            EXPECT_EQ(trap.routine, 5) << "lesson " << lesson;
            EXPECT_EQ(m.pc.screen().state().penColour, 0) << "lesson " << lesson;
            EXPECT_EQ(m.tones.silenced, silencedBefore + 1) << "lesson " << lesson;
            EXPECT_TRUE(m.files.openHandles.empty()) << "lesson " << lesson;
            m.tones.queued.clear();
            firstBeepChecked = false;
            phase = Phase::AtTitle;
        }
        if (!firstBeepChecked && !m.tones.queued.empty()) {
            // The empty login's beep starts at once: no tone of the last run is left.
            EXPECT_LE(nowUs - m.tones.queued.front().startUs, 1000) << "lesson " << lesson;
            firstBeepChecked = true;
        }
        if (m.pc.screen().generation() == generation && phase != Phase::Working) {
            return;
        }
        generation = m.pc.screen().generation();
        if (phase == Phase::AtTitle && m.trimmedRow(18) == "      PRESS S TO START THE LESSON") {
            m.type(Plan(lesson).keys());
            phase = Phase::Working;
        } else if (phase == Phase::Working && !m.pc.keyboard().hasKey()) {
            m.pc.pressKey(kF10);
            m.type("\r");
            phase = Phase::Ending;
        } else if (phase == Phase::Ending && m.row(19).starts_with("YOUR CHOICE: ? ")) {
            const Plan plan(lesson);
            EXPECT_EQ(m.files.files[plan.fileName()], plan.scoreFile()) << "lesson " << lesson;
            EXPECT_EQ(m.files.files.size(), 1u) << "lesson " << lesson;
            EXPECT_TRUE(m.files.openHandles.empty()) << "lesson " << lesson;
            m.files.files.clear();
            m.files.calls.clear();
            if (lesson == 0) {
                allocatedAtFirst = allocatedBytes();
                residentAtFirst = residentBytes();
            }
            if (++lesson == kLessons) {
                allocatedAtLast = allocatedBytes();
                residentAtLast = residentBytes();
                m.type("1\r");
                phase = Phase::Done;
                return;
            }
            silencedBefore = m.tones.silenced;
            m.type("3\r");
            phase = Phase::Restarting;
        }
    };
    EXPECT_EQ(runProgram(m.pc, {}, &watch), 0);
    EXPECT_EQ(lesson, kLessons);

    std::cout << "allocated at the end of lesson 1: " << allocatedAtFirst << " bytes, of lesson " << kLessons
              << ": " << allocatedAtLast << " bytes; resident " << residentAtFirst / 1024 << " kB and "
              << residentAtLast / 1024 << " kB\n";
    EXPECT_LE(allocatedAtLast, allocatedAtFirst + kGrowthAllowedBytes);
}

}  // namespace
