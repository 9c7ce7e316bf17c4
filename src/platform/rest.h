// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/host_interfaces.h"

// What can change while the program stands at a step boundary and no input
// comes. A host that knows it may sleep instead of running the program's
// waiting loops in real time, and then skip the program time they would have
// taken (`MachineView::skipRest`).
enum class RestKind {
    none,        // the program works, or may change what it shows by itself
    untilInput,  // nothing changes until a key or a close
    untilTime,   // nothing changes before endsUs (a pause, a wait for tones, a tone playing)
};

struct Rest {
    RestKind kind = RestKind::none;
    // The program time of one repeat of what the program does while it rests
    // (an idle pass, a key poll, an iteration of pause): time is skipped in
    // whole repeats, so that the program comes out where it would have been.
    std::int64_t repeatUs = 0;
    // untilTime: when the program goes on by itself.
    std::int64_t endsUs = 0;
    // The repeats are passes that may draw and wipe again between their polls
    // (the exercise's box); otherwise the screen stands still meanwhile.
    bool drawing = false;
    bool operator==(const Rest&) const = default;
};

// What the machine knows at the boundary being reached.
struct RestFacts {
    Boundary boundary = Boundary::step;
    std::int64_t nowUs = 0;
    // A key, a pending F10 or a close request not yet taken.
    bool inputWaiting = false;
    // emptyPoll: since an earlier empty key poll the program found no key in
    // its polls, queued no tone, wrote no file, read no clock and left the
    // screen exactly as it was then: it repeats passes of passUs.
    bool passRepeated = false;
    std::int64_t passUs = 0;
    // When the queued tones have played (nowUs when none plays).
    std::int64_t tonesEndUs = 0;
    // pause and toneWait: when the wait ends.
    std::int64_t waitEndUs = 0;
};

// The one rule of what "at rest" means. The lesson keeps no state of its own
// in its waiting loops (each stores only the empty key it polled), so a pass
// that left the machine as it was will do the same again until a key comes.
Rest restAt(const RestFacts& facts);
