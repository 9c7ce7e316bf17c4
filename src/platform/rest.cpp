// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rest.h"

#include "platform/speed_model.h"

namespace {

// Waiting for a key: nothing changes until one comes, or until the tones end.
Rest awaitingKey(const RestFacts& facts, std::int64_t repeatUs, bool drawing)
{
    if (facts.tonesEndUs > facts.nowUs) {
        return {RestKind::untilTime, repeatUs, facts.tonesEndUs, drawing};
    }
    return {RestKind::untilInput, repeatUs, 0, drawing};
}

// A wait that ends by itself; at its last boundary the program goes on.
Rest waiting(const RestFacts& facts, std::int64_t repeatUs)
{
    if (facts.waitEndUs <= facts.nowUs) {
        return {};
    }
    return {RestKind::untilTime, repeatUs, facts.waitEndUs};
}

}  // namespace

Rest restAt(const RestFacts& facts)
{
    if (facts.inputWaiting) {
        return {};
    }
    switch (facts.boundary) {
        case Boundary::step:
            return {};
        case Boundary::emptyPoll:
            return facts.passRepeated ? awaitingKey(facts, facts.passUs, true) : Rest{};
        case Boundary::lineEntry:
            return awaitingKey(facts, speed::kPollKeyUs, false);
        case Boundary::pause:
            return waiting(facts, speed::kPauseIterationUs);
        case Boundary::toneWait:
            return waiting(facts, speed::kToneWaitSliceUs);
    }
    return {};
}
