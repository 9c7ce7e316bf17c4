// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>

inline constexpr int kToneFrequencyHz = 800;
inline constexpr std::int64_t kToneDurationUs = 250000;
inline constexpr int kToneQueueLimit = 32;

// Tones play one after another in program time. At most kToneQueueLimit are
// unfinished at once; a further one has to wait until the first has ended.
class ToneQueue {
public:
    // The program time until which a new tone must wait (nowUs when it need not).
    std::int64_t roomAt(std::int64_t nowUs);
    // Queues a tone at nowUs (there must be room) and returns its start time.
    std::int64_t add(std::int64_t nowUs);
    // When the last queued tone ends (nowUs when none is playing).
    std::int64_t allFinishedAt(std::int64_t nowUs) const;
    int unfinished(std::int64_t nowUs);
    void clear() { endsUs_.clear(); }

private:
    void dropFinished(std::int64_t nowUs);
    std::deque<std::int64_t> endsUs_;
};
