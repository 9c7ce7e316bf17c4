// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/pace_decision.h"

#include <algorithm>

namespace {

// Chooses a host's next action from one snapshot and keeps no state: a key goes before a rest, and
// a rest before the comparison of the two clocks. The limit here says how far program time may
// lead, and msUntil turns the lead into a wait. Once the host waits the limit is 0, so a wait
// begun at 5001 us ahead does not end at 5000 but when the clocks meet.
std::int64_t aheadLimitUs(const PaceMoment& moment)
{
    if (moment.waiting) {
        return 0;
    }
    return moment.answerAwaited ? kAnswerAheadUs : kRunAheadUs;
}

PaceDecision rest(std::int64_t untilUs, std::int64_t wallUs)
{
    PaceDecision decision;
    decision.action = PaceAction::Rest;
    // kUntilInput is sorted out first, as its distance in milliseconds would not fit an int.
    decision.waitMs = untilUs == kUntilInput ? kUntilEvent : msUntil(untilUs, wallUs);
    return decision;
}

}  // namespace

int msUntil(std::int64_t untilUs, std::int64_t nowUs)
{
    // 1 us gives 1 ms and 1001 us give 2; rounding down would end the wait before its time.
    return static_cast<int>((std::max<std::int64_t>(untilUs - nowUs, 0) + 999) / 1000);
}

PaceDecision decidePace(const PaceMoment& moment)
{
    PaceDecision decision;
    if (moment.keyArrived) {
        return decision;
    }
    if (moment.restsUntilUs) {
        return rest(*moment.restsUntilUs, moment.wallUs);
    }
    const std::int64_t lagUs = moment.wallUs - moment.programUs;
    if (lagUs > kLagLimitUs) {
        decision.reanchorUs = lagUs;
    }
    // With a lag of 250000 us the moved clock equals program time, so the lead is 0 and no wait
    // follows.
    const std::int64_t wallUs = moment.wallUs - decision.reanchorUs;
    const std::int64_t aheadUs = moment.programUs - wallUs;
    if (aheadUs > aheadLimitUs(moment)) {
        decision.action = PaceAction::Wait;
        decision.waitMs = msUntil(moment.programUs, wallUs);
    } else if (!moment.waiting && moment.wallUs - moment.eventsTakenWallUs >= kEventsEveryUs) {
        decision.action = PaceAction::TakeEvents;
    }
    return decision;
}
