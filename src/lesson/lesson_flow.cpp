// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/lesson_flow.h"

namespace {

struct Transition {
    Step from;
    Exit how;
    Step to;
};

// Every way a step can end, and the step that follows.
constexpr Transition kFlow[] = {
    {Step::StartLesson, Exit::Done, Step::MenuOfTexts},
    {Step::MenuOfTexts, Exit::TextChosen, Step::CorrectionExercise},
    {Step::MenuOfTexts, Exit::ChoiceRefused, Step::MenuOfTexts},
    {Step::MenuOfTexts, Exit::AllTextsDone, Step::LessonEnd},
    {Step::CorrectionExercise, Exit::Done, Step::ResultsScreen},
    {Step::ResultsScreen, Exit::Done, Step::MenuOfTexts},
    {Step::LessonEnd, Exit::Done, Step::ScoreFile},
    {Step::ScoreFile, Exit::Done, Step::TeachersMenu},
    {Step::KeepScore, Exit::Done, Step::ProgramEnd},
    // F10 is armed from the start of the lesson until its end holds it.
    {Step::StartLesson, Exit::TrapEntered, Step::LessonEnd},
    {Step::MenuOfTexts, Exit::TrapEntered, Step::LessonEnd},
    {Step::CorrectionExercise, Exit::TrapEntered, Step::LessonEnd},
    {Step::ResultsScreen, Exit::TrapEntered, Step::LessonEnd},
    // A close is taken once; the score is kept first unless it is written.
    {Step::StartLesson, Exit::CloseRequested, Step::KeepScore},
    {Step::MenuOfTexts, Exit::CloseRequested, Step::KeepScore},
    {Step::CorrectionExercise, Exit::CloseRequested, Step::KeepScore},
    {Step::ResultsScreen, Exit::CloseRequested, Step::KeepScore},
    {Step::LessonEnd, Exit::CloseRequested, Step::KeepScore},
    {Step::ScoreFile, Exit::CloseRequested, Step::KeepScore},
    {Step::TeachersMenu, Exit::CloseRequested, Step::ProgramEnd},
    {Step::TeachersMenu, Exit::Restart, Step::StartLesson},
};

}  // namespace

std::optional<Step> nextStep(Step from, Exit how)
{
    for (const Transition& transition : kFlow) {
        if (transition.from == from && transition.how == how) {
            return transition.to;
        }
    }
    return std::nullopt;
}

bool keepsScoreOnClose(Step at)
{
    return nextStep(at, Exit::CloseRequested) == Step::KeepScore;
}
