// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone_queue.h"

#include <algorithm>

// Models tones played back to back by storing only their end times, earliest at the front. Queries
// that need a current count drop ended tones first. Callers ask roomAt before add, which checks no
// limit itself.
void ToneQueue::dropFinished(std::int64_t nowUs)
{
    while (!endsUs_.empty() && endsUs_.front() <= nowUs) {
        endsUs_.pop_front();
    }
}

std::int64_t ToneQueue::roomAt(std::int64_t nowUs)
{
    dropFinished(nowUs);
    if (static_cast<int>(endsUs_.size()) < kToneQueueLimit) {
        return nowUs;
    }
    return endsUs_.front();
}

std::int64_t ToneQueue::add(std::int64_t nowUs)
{
    dropFinished(nowUs);
    // With the last end at 250000, a tone added at 100000 runs from 250000 to 500000.
    const std::int64_t startUs = endsUs_.empty() ? nowUs : std::max(nowUs, endsUs_.back());
    endsUs_.push_back(startUs + kToneDurationUs);
    return startUs;
}

std::int64_t ToneQueue::allFinishedAt(std::int64_t nowUs) const
{
    return endsUs_.empty() ? nowUs : std::max(nowUs, endsUs_.back());
}

int ToneQueue::unfinished(std::int64_t nowUs)
{
    dropFinished(nowUs);
    return static_cast<int>(endsUs_.size());
}
