// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/tone_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Checks one generated tone, 800 Hz for 250000 microseconds at 48000 samples a second, for its
// length, pitch, level and soft ends.
TEST(ToneSamples, AreASquareWaveWithRampsAtAModerateLevel)
{
    const std::vector<std::int16_t> samples = toneSamples(800, 250000, 48000);
    ASSERT_EQ(samples.size(), 12000u);
    int crossings = 0;
    int loudest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
        loudest = std::max(loudest, std::abs(int{samples[i]}));
    }
    // A square wave changes sign twice a period: 800 x 0.25 s is 200 periods, so about 400
    // changes.
    EXPECT_NEAR(crossings, 400, 2) << "800 Hz for a quarter of a second";
    EXPECT_GT(loudest, 3000);
    EXPECT_LT(loudest, 32768 / 4);
    // About 2 ms of ramp at each end: no click.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    // Sample 10 lies 0.2 ms in, about a tenth of the way up the ramp; sample 120, at 2.5 ms, is
    // past it.
    EXPECT_LT(std::abs(int{samples[10]}), loudest / 4);
    EXPECT_LT(std::abs(int{samples[samples.size() - 11]}), loudest / 4);
    EXPECT_EQ(std::abs(int{samples[120]}), loudest) << "full level after the ramp";
    EXPECT_EQ(std::abs(int{samples[6000]}), loudest);
}

}  // namespace
