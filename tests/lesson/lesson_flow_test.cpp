// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/lesson_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr std::array kAllSteps = {
    Step::StartLesson, Step::MenuOfTexts,  Step::CorrectionExercise, Step::ResultsScreen, Step::LessonEnd,
    Step::ScoreFile,   Step::TeachersMenu, Step::KeepScore,          Step::ProgramEnd,
};
constexpr std::array kAllExits = {
    Exit::Done,        Exit::TextChosen,     Exit::ChoiceRefused, Exit::AllTextsDone,
    Exit::TrapEntered, Exit::CloseRequested, Exit::Restart,
};

std::string name(Step step)
{
    constexpr std::array<const char*, kAllSteps.size()> kNames = {
        "StartLesson", "MenuOfTexts",  "CorrectionExercise", "ResultsScreen", "LessonEnd",
        "ScoreFile",   "TeachersMenu", "KeepScore",          "ProgramEnd",
    };
    return kNames.at(static_cast<std::size_t>(step) - 1);
}

std::string name(Exit exit)
{
    constexpr std::array<const char*, kAllExits.size()> kNames = {
        "Done", "TextChosen", "ChoiceRefused", "AllTextsDone", "TrapEntered", "CloseRequested", "Restart",
    };
    return kNames.at(static_cast<std::size_t>(exit));
}

// The whole flow, one row per step: what follows each way it may end.
std::optional<Step> expectedNext(Step from, Exit how)
{
    constexpr std::optional<Step> none;
    // Done, TextChosen, ChoiceRefused, AllTextsDone, TrapEntered, CloseRequested, Restart
    using Row = std::array<std::optional<Step>, kAllExits.size()>;
    const Row rows[] = {
        // StartLesson: F10 from the title on; a close keeps the score once a login is accepted.
        {Step::MenuOfTexts, none, none, none, Step::LessonEnd, Step::KeepScore, none},
        // MenuOfTexts
        {none, Step::CorrectionExercise, Step::MenuOfTexts, Step::LessonEnd, Step::LessonEnd, Step::KeepScore,
         none},
        // CorrectionExercise
        {Step::ResultsScreen, none, none, none, Step::LessonEnd, Step::KeepScore, none},
        // ResultsScreen
        {Step::MenuOfTexts, none, none, none, Step::LessonEnd, Step::KeepScore, none},
        // LessonEnd: F10 is held from here on.
        {Step::ScoreFile, none, none, none, none, Step::KeepScore, none},
        // ScoreFile: a close writes the file again, whole.
        {Step::TeachersMenu, none, none, none, none, Step::KeepScore, none},
        // TeachersMenu: the file is written, a close just ends; "1" ends the program itself.
        {none, none, none, none, none, Step::ProgramEnd, Step::StartLesson},
        // KeepScore: a close is taken only once.
        {Step::ProgramEnd, none, none, none, none, none, none},
        // ProgramEnd never ends but by ending the program.
        {none, none, none, none, none, none, none},
    };
    static_assert(std::size(rows) == kAllSteps.size());
    return rows[static_cast<std::size_t>(from) - 1][static_cast<std::size_t>(how)];
}

TEST(LessonFlow, EveryStepAndExit)
{
    for (Step from : kAllSteps) {
        for (Exit how : kAllExits) {
            const std::optional<Step> next = nextStep(from, how);
            const std::optional<Step> expected = expectedNext(from, how);
            EXPECT_EQ(next, expected)
                << name(from) << " + " << name(how) << " gives " << (next ? name(*next) : "none") << ", not "
                << (expected ? name(*expected) : "none");
        }
    }
}

TEST(LessonFlow, ACloseKeepsTheScoreUntilTheFileIsWritten)
{
    for (Step at : kAllSteps) {
        const bool keeps = at != Step::TeachersMenu && at != Step::KeepScore && at != Step::ProgramEnd;
        EXPECT_EQ(keepsScoreOnClose(at), keeps) << name(at);
    }
}

}  // namespace
