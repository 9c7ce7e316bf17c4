// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/pace_decision.h"

#include <gtest/gtest.h>

namespace {

// Checks decidePace, which turns a moment of program and wall time into the host's next action,
// and msUntil, which turns a target time into a wait in milliseconds. Both tests walk a table of
// cases and print the row's own values or description when it fails. Every row builds its input in
// full, so rows can be added or reordered freely. These constants only keep the rows of the first
// table short.
constexpr PaceAction kRunOn = PaceAction::RunOn;
constexpr PaceAction kTakeEvents = PaceAction::TakeEvents;
constexpr PaceAction kWait = PaceAction::Wait;
constexpr PaceAction kRest = PaceAction::Rest;

}  // namespace

TEST(PaceDecision, WaitsOnlyWhenFarEnoughAheadAndNeverPastAKey)
{
    // Fields a row leaves out take their defaults. All three fields of the decision are compared,
    // so a row that names only an action also demands the default wait and the default
    // re-anchoring.
    struct Case {
        const char* what;
        PaceMoment moment;
        PaceDecision decision;
    };
    // The base for the times in the rows, which are written as offsets from it. It is large enough
    // that an earlier time such as t - 9000 stays above zero.
    constexpr std::int64_t t = 10'000'000;
    // The moment: program time, wall time, events taken at, waiting, key arrived,
    // answer awaited, resting until.
    // The decision: action, wait in ms, re-anchoring.
    const Case cases[] = {
        {"level, events just taken", {t, t, t - 1000}, {kRunOn}},
        {"behind, events due", {t, t + 3000, t - 5000}, {kTakeEvents}},
        {"ahead within the margin", {t + kRunAheadUs, t, t - 1000}, {kRunOn}},
        {"ahead within the margin, events due", {t + kRunAheadUs, t, t - kEventsEveryUs}, {kTakeEvents}},
        {"just past the margin: the whole way, in whole ms", {t + kRunAheadUs + 1, t, t}, {kWait, 6}},
        {"far ahead", {t + 40'000, t, t}, {kWait, 40}},
        {"waiting, 0.2 ms to go", {t + 200, t, t, true}, {kWait, 1}},
        {"waiting, caught up", {t, t + 300, t - 9000, true}, {kRunOn}},
        {"waiting, a key arrived", {t + 3000, t, t, true, true}, {kRunOn}},
        {"a key while far ahead", {t + 40'000, t, t, true, true}, {kRunOn}},
        {"its answer awaited: runs on ahead", {t + kAnswerAheadUs, t, t, false, false, true}, {kRunOn}},
        {"its answer awaited, too far ahead",
         {t + kAnswerAheadUs + 1, t, t, false, false, true},
         {kWait, 51}},
        {"its answer awaited, waiting: to the end", {t + 3000, t, t, true, false, true}, {kWait, 3}},
        {"behind by the limit: catches up", {t, t + kLagLimitUs, t + kLagLimitUs}, {kRunOn}},
        {"further behind: the wall clock starts again at program time",
         {t, t + 2'000'000, t + 2'000'000 - 1000},
         {kRunOn, 0, 2'000'000}},
        {"re-anchored, events due as they were", {t, t + 2'000'000, t}, {kTakeEvents, 0, 2'000'000}},
        {"at rest until an input: sleeps until an event",
         {t, t, t, false, false, false, kUntilInput},
         {kRest, kUntilEvent}},
        {"at rest ahead of the wall clock",
         {t + 40'000, t, t, false, false, false, kUntilInput},
         {kRest, kUntilEvent}},
        {"at rest far behind: the rest skips, nothing re-anchors",
         {t, t + 2'000'000, t, false, false, false, kUntilInput},
         {kRest, kUntilEvent}},
        {"a pause: sleeps to its end on the wall clock",
         {t, t + 2000, t, false, false, false, t + 1'000'000},
         {kRest, 998}},
        {"a pause whose end the wall clock has passed",
         {t, t + 300'000, t, true, false, false, t + 200'000},
         {kRest, 0}},
        {"a key while at rest", {t, t, t, true, true, false, kUntilInput}, {kRunOn}},
    };
    for (const Case& c : cases) {
        const PaceDecision d = decidePace(c.moment);
        EXPECT_EQ(d.action, c.decision.action) << c.what;
        // Waits are whole milliseconds, rounded up: 200 us to go gives 1, and a pause that ends at
        // t + 1,000,000 seen from wall time t + 2000 gives 998.
        EXPECT_EQ(d.waitMs, c.decision.waitMs) << c.what;
        // The amount is how far the wall clock has run ahead of the program: wall time t +
        // 2,000,000 against program time t gives 2,000,000.
        EXPECT_EQ(d.reanchorUs, c.decision.reanchorUs) << c.what;
    }
}

// A timer for a time already past fires at once: a negative wait would read
// as "until an event" and a program running behind would stop for good.
TEST(PaceDecision, AWaitForATimeAlreadyPastIsNoWait)
{
    struct Case {
        std::int64_t untilUs;
        std::int64_t nowUs;
        int ms;
    };
    const Case cases[] = {
        {5000, 5000, 0}, {5000, 4999, 1}, {5000, 3000, 2}, {5000, 5001, 0}, {5000, 100'000, 0}};
    for (const Case& each : cases) {
        // A remainder counts as a full millisecond, so a timer does not end early: 5000 from 4999
        // is 1 us and gives 1, while 5000 from 5001 gives 0.
        EXPECT_EQ(msUntil(each.untilUs, each.nowUs), each.ms) << each.untilUs << " from " << each.nowUs;
        EXPECT_NE(msUntil(each.untilUs, each.nowUs), kUntilEvent);
    }
}
