// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/tone_queue.h"
#include "support/test_machine.h"

namespace {

// Checks on the machine's own clock that beeps queue one behind another, that a full queue holds
// the program up, and that ending the program waits for the tones.
TEST(ToneQueue, PlaysTonesOneAfterAnother)
{
    TestMachine m;
    m.pc.setGraphicsMode();
    m.pc.beep();
    m.pc.beep();
    ASSERT_EQ(m.tones.queued.size(), 2u);
    EXPECT_EQ(m.tones.queued[0].frequencyHz, 800);
    EXPECT_EQ(m.tones.queued[0].durationUs, 250000);
    EXPECT_EQ(m.tones.queued[1].startUs, m.tones.queued[0].startUs + 250000);
}

TEST(ToneQueue, AFurtherBeepWaitsUntilOneHasFinished)
{
    TestMachine m;
    m.pc.setGraphicsMode();
    for (int i = 0; i < kToneQueueLimit; ++i) {
        m.pc.beep();
    }
    EXPECT_LT(m.pc.nowUs(), 250000) << "32 tones wait without delay";
    // The queue is full at kToneQueueLimit tones, so this call returns just after the first one
    // ends.
    m.pc.beep();
    EXPECT_GE(m.pc.nowUs(), 250000) << "the 33rd waits for the first to end";
    EXPECT_LT(m.pc.nowUs(), 251000);
    EXPECT_EQ(m.pc.beepCount(), 33);
}

TEST(ToneQueue, EndProgramWaitsForEveryTone)
{
    TestMachine m;
    m.pc.setGraphicsMode();
    m.pc.beep();
    m.pc.beep();
    EXPECT_THROW(m.pc.endProgram(), ProgramExit);
    // Two tones of 250000 each have to finish before the exit.
    EXPECT_GE(m.pc.nowUs(), 500000);
    EXPECT_EQ(m.tones.silenced, 1);
}

}  // namespace
