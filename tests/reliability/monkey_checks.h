// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/screen.h"

struct LessonState;

// What the random student's run checks, each failure handed to `fail` in a
// sentence.
using Fail = std::function<void(const std::string&)>;

// The counters, the box and the chosen slot, after a key has taken effect.
void checkRecords(const LessonState& state, const Fail& fail);

// Every slot, at each change of screen: the filled ones hold their catalogue
// text and its invariants, the empty ones nothing.
void checkSlots(const LessonState& state, const Fail& fail);

// The score as the stop screen shows it after the student's line (which a long
// login wraps over several rows); empty, and a failure unless a login with
// control codes may have rewritten the screen, when it shows none.
std::optional<long> stopScreenScore(const Framebuffer& framebuffer, const LessonState& state,
                                    const Fail& fail);

// A score file as the report reads it, against the records it was written
// from: its name, the student, the score (and the stop screen's, when shown)
// and the accuracy of every slot. True when all the texts were finished.
struct WrittenScoreFile {
    std::string diskName;
    std::string content;
    std::optional<long> stopScore;
};
bool checkScoreFile(const WrittenScoreFile& file, const LessonState& state, const Fail& fail);
