// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Program time charged by each service, in microseconds. The pacer of the host
// turns program time into wall time (or into nothing, when scripted).
namespace speed {
inline constexpr std::int64_t kPauseIterationUs = 250;
inline constexpr std::int64_t kCharacterUs = 50;
inline constexpr std::int64_t kPollKeyUs = 20;
inline constexpr std::int64_t kPathCommandUs = 10;
// Waiting for tones goes on in slices of this length, each a step boundary.
inline constexpr std::int64_t kToneWaitSliceUs = 1000;
}  // namespace speed
