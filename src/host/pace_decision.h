// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

// What a real-time host does at a step boundary, decided from program time and
// the wall clock alone (both in microseconds since the same origin).

// Program time may run this far ahead of the wall clock before the host waits.
inline constexpr std::int64_t kRunAheadUs = 5000;
// Events are taken at least this often while the program runs behind.
inline constexpr std::int64_t kEventsEveryUs = 8000;
// While the answer to a key is awaited, program time may run this far ahead,
// so that the answer is shown as soon as the program has computed it.
inline constexpr std::int64_t kAnswerAheadUs = 50000;
// A program further behind than this (the computer slept, a slow frame) does
// not race to catch up: the wall clock is taken as the new reference.
inline constexpr std::int64_t kLagLimitUs = 100000;
// A rest that lasts until an input comes.
inline constexpr std::int64_t kUntilInput = std::numeric_limits<std::int64_t>::max();
// A wait with no time limit: until an event comes.
inline constexpr int kUntilEvent = -1;

struct PaceMoment {
    std::int64_t programUs = 0;
    std::int64_t wallUs = 0;
    std::int64_t eventsTakenWallUs = 0;  // when events were last taken
    bool waiting = false;                // the host already waits at this boundary
    bool keyArrived = false;             // a key came while it waited
    bool answerAwaited = false;          // the picture has not changed since a key
    // The program rests and its picture stands until this program time
    // (kUntilInput: until an input), when it does.
    std::optional<std::int64_t> restsUntilUs = std::nullopt;
};

enum class PaceAction {
    RunOn,       // back to the program
    TakeEvents,  // take the waiting events, then back to the program
    Wait,        // wait for events, at most waitMs
    Rest,        // wait for an event, at most waitMs (or kUntilEvent), then let
                 // program time skip to the wall clock over the rest
};

struct PaceDecision {
    PaceAction action = PaceAction::RunOn;
    int waitMs = 0;
    // How far the wall clock's origin moves on (and every wall time kept with
    // it), so that the wall clock reads the program time again.
    std::int64_t reanchorUs = 0;
    bool operator==(const PaceDecision&) const = default;
};

// Whole milliseconds from nowUs until untilUs, rounded up; 0 for a time
// already past, which must never read as kUntilEvent.
int msUntil(std::int64_t untilUs, std::int64_t nowUs);

// A host that waits goes on waiting until the wall clock reaches program time,
// unless a key arrives: the program then runs on at once, and ahead of the
// wall clock, to answer it. While the program rests the host sleeps through
// the rest, however far behind or ahead the program is, and the program's
// time then jumps to the wall clock instead of running the rest in real time.
PaceDecision decidePace(const PaceMoment& moment);
