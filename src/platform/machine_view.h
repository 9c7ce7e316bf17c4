// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/rest.h"
#include "platform/screen.h"

// What a host sees of the machine at a step boundary: program time, the
// screen and the tones counted, keys to press and a close to ask for, and
// whether the program rests there.
class MachineView {
public:
    virtual std::int64_t nowUs() const = 0;
    virtual const Screen& screen() const = 0;
    // The bells sounded since the program started.
    virtual int beepCount() const = 0;
    virtual void pressKey(const Key& key) = 0;
    virtual void requestClose() = 0;
    // What can change from this boundary on without an input (rest.h).
    virtual Rest rest() = 0;
    // Moves program time on over whole repeats of the rest, to untilUs at most
    // and never past the rest's end, as if the program had run them; returns
    // the program time skipped (0 when the program does not rest).
    virtual std::int64_t skipRest(std::int64_t untilUs) = 0;

protected:
    ~MachineView() = default;
};
