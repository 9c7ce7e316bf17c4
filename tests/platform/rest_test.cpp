// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pc_keys.h"
#include "platform/speed_model.h"
#include "support/test_machine.h"

namespace {

// Checks when a waiting machine may rest and for how long, and that skipping the wait leaves the
// clock where running would. restAt is tried first as a plain rule from facts to a rest. Then
// whole machines run: at a boundary the machine calls the pacer's onReached in the middle of its
// own work, and the hook there asks for the rest, skips time or presses a key. The skipping tests
// then compare the machine's time with that of a plain run or with the sum of the iterations.
constexpr std::int64_t t = 5'000'000;

// Tones that end now count as none sounding; each case then changes just the facts it is about.
RestFacts factsAt(Boundary boundary)
{
    RestFacts facts;
    facts.boundary = boundary;
    facts.nowUs = t;
    facts.tonesEndUs = t;
    return facts;
}

TEST(Rest, TheRuleAtEachBoundary)
{
    struct Case {
        const char* what;
        RestFacts facts;
        Rest rest;
    };
    const auto with = [](Boundary boundary, auto change) {
        RestFacts facts = factsAt(boundary);
        change(facts);
        return facts;
    };
    const auto same = [](RestFacts&) {};
    // The pass length has to come back unchanged as the second field of the rest.
    const auto repeated = [](RestFacts& f) {
        f.passRepeated = true;
        f.passUs = 2870;
    };
    // A waiting key cancels the rest at an empty poll, a line entry and a pause, and a pause whose
    // end is already reached gives none either. A sounding tone turns the open wait for input into
    // one that ends with the tone, at t + 250000.
    const Case cases[] = {
        {"between two steps", factsAt(Boundary::step), {}},
        {"an empty poll not known to repeat", factsAt(Boundary::emptyPoll), {}},
        {"an empty poll whose passes repeat",
         with(Boundary::emptyPoll, repeated),
         {RestKind::untilInput, 2870, 0, true}},
        {"repeating passes while a tone plays: until it ends",
         with(Boundary::emptyPoll,
              [&](RestFacts& f) {
                  repeated(f);
                  f.tonesEndUs = t + 250000;
              }),
         {RestKind::untilTime, 2870, t + 250000, true}},
        {"repeating passes, a key waiting",
         with(Boundary::emptyPoll,
              [&](RestFacts& f) {
                  repeated(f);
                  f.inputWaiting = true;
              }),
         {}},
        {"a line entry", with(Boundary::lineEntry, same), {RestKind::untilInput, speed::kPollKeyUs, 0}},
        {"a line entry, a key waiting",
         with(Boundary::lineEntry, [](RestFacts& f) { f.inputWaiting = true; }),
         {}},
        {"a pause: until its end",
         with(Boundary::pause, [](RestFacts& f) { f.waitEndUs = t + 1'000'000; }),
         {RestKind::untilTime, speed::kPauseIterationUs, t + 1'000'000}},
        {"the last iteration of a pause", with(Boundary::pause, [](RestFacts& f) { f.waitEndUs = t; }), {}},
        {"a pause with F10 pending",
         with(Boundary::pause,
              [](RestFacts& f) {
                  f.waitEndUs = t + 1'000'000;
                  f.inputWaiting = true;
              }),
         {}},
        {"a wait for room in the tone queue",
         with(Boundary::toneWait, [](RestFacts& f) { f.waitEndUs = t + 200'000; }),
         {RestKind::untilTime, speed::kToneWaitSliceUs, t + 200'000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restAt(c.facts), c.rest) << c.what;
    }
}

// A waiting loop as the lesson writes them: a poll, and what the pass draws.
struct Loop : TestMachine {
    std::function<void(int)> pass = [](int) {};
    std::function<void(MachineView&)> atEmptyPoll = [](MachineView&) {};
    int passes = 0;

    Loop()
    {
        pc.setGraphicsMode();
        // The hook captures this, so a Loop must stay where it was built. It runs while the
        // machine is still inside the call that met the boundary.
        pacer.onReached = [this](std::int64_t) {
            if (pacer.boundary == Boundary::emptyPoll) {
                atEmptyPoll(pc);
            }
        };
    }

    void run(int count)
    {
        for (passes = 0; passes < count; ++passes) {
            if (!pc.pollKey().empty()) {
                return;
            }
            pc.checkTraps();
            pass(passes);
        }
    }
};

TEST(Rest, PassesRepeatOnlyWhenTheyLeaveEverythingAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(Machine&, int)> pass;
        bool repeats;
    };
    const Case cases[] = {
        {"a poll alone", [](Machine&, int) {}, true},
        {"a box drawn and wiped each pass",
         [](Machine& pc, int) {
             pc.drawPath("C1 D8 R8 U8 L8");
             pc.moveCursor(1, 1);
             pc.printText("  ");
         },
         true},
        {"the same text each pass", [](Machine& pc, int) { pc.moveCursor(3, 1), pc.printText("HELLO"); },
         true},
        {"a count on the screen",
         [](Machine& pc, int n) { pc.moveCursor(3, 1), pc.printNumber(static_cast<Number>(n)); }, false},
        {"the cursor moved on", [](Machine& pc, int) { pc.printText("X"); }, false},
        {"a tone each pass", [](Machine& pc, int) { pc.beep(); }, false},
        {"the clock read", [](Machine& pc, int) { pc.timeText(); }, false},
    };
    for (const Case& c : cases) {
        Loop loop;
        loop.pass = [&](int n) { c.pass(loop.pc, n); };
        std::vector<RestKind> kinds;
        loop.atEmptyPoll = [&](MachineView& pc) { kinds.push_back(pc.rest().kind); };
        loop.run(4);
        ASSERT_EQ(kinds.size(), 4u) << c.what;
        EXPECT_EQ(kinds[0], RestKind::none) << c.what << ": nothing to compare with yet";
        // Poll 1 follows the first pass, which may still have changed the picture, as HELLO on a
        // blank screen does. Polls 2 and 3 follow passes that found their own result already
        // there, so these two decide.
        const bool restsAfter = kinds[2] != RestKind::none && kinds[3] != RestKind::none;
        EXPECT_EQ(restsAfter, c.repeats) << c.what;
    }
}

// Skipping whole passes leaves the program where running them would have:
// the same time at the same boundary, the same screen.
TEST(Rest, SkippedPassesEndWhereRunningThemWould)
{
    constexpr std::int64_t untilUs = 3'000'000;
    const auto passTo = [](bool skips) {
        Loop loop;
        loop.pass = [&](int) {
            loop.pc.drawPath("C1 D8 R8 U8 L8");
            loop.pc.moveCursor(1, 1);
            loop.pc.printText("  ");
        };
        std::int64_t keyAtUs = 0;
        loop.atEmptyPoll = [&](MachineView& pc) {
            if (skips) {
                // The limit lies short of untilUs, so the pass that crosses it is run and not
                // skipped, and the key falls at the same boundary as in the plain run.
                pc.skipRest(untilUs - 1);
            }
            if (keyAtUs == 0 && pc.nowUs() >= untilUs) {
                keyAtUs = pc.nowUs();
                pc.pressKey(characterKey('K'));
            }
        };
        loop.run(1'000'000);
        return std::pair(keyAtUs, loop.pc.nowUs());
    };
    const auto run = passTo(false);
    const auto skipped = passTo(true);
    // Without this check, two runs that never pressed the key could agree as well, with 0 as its
    // time.
    EXPECT_GE(run.first, untilUs);
    EXPECT_EQ(skipped, run);
}

TEST(Rest, APauseSkippedEndsOnTimeAndCountsItsIterations)
{
    TestMachine m;
    std::int64_t skippedUs = 0;
    int boundaries = 0;
    m.pacer.onReached = [&](std::int64_t) {
        ++boundaries;
        skippedUs += m.pc.skipRest(m.pc.nowUs() + 100'000);
    };
    m.pc.pause(4000);
    EXPECT_EQ(m.pc.nowUs(), 4000 * speed::kPauseIterationUs);
    // Each boundary reached still runs one iteration of its own, so the time skipped is the whole
    // pause less one iteration per boundary.
    EXPECT_EQ(skippedUs, 4000 * speed::kPauseIterationUs - boundaries * speed::kPauseIterationUs);
    EXPECT_LT(boundaries, 20);
}

TEST(Rest, F10EndsASleptPauseAtItsMoment)
{
    TestMachine m;
    m.pc.trapFunctionKey(FunctionKey::F10, 5);
    m.pacer.onReached = [&](std::int64_t nowUs) {
        if (nowUs < 300'000) {
            m.pc.skipRest(300'000);
        }
        // The clock is read again because skipRest may just have moved it; the parameter nowUs
        // still holds the time before the skip.
        if (m.pc.nowUs() >= 300'000) {
            m.pc.pressKey(scanKey(kScanF10));
        }
    };
    try {
        m.pc.pause(4000);
        FAIL() << "the pause ran to its end";
    } catch (const TrapEntered& trap) {
        EXPECT_EQ(trap.routine, 5);
    }
    // The trap leaves pause as an exception, and no time may be added between the key and the
    // trap.
    EXPECT_EQ(m.pc.nowUs(), 300'000);
}

}  // namespace
