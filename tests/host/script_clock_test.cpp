// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_clock.h"

#include <gtest/gtest.h>

namespace {

// Checks that a ScriptClock, set to a calendar moment at one program time and read at a later one,
// shows that moment plus the difference, and that civilUsOf and calendarOfCivilUs undo each other.
// Moments are compared field by field, so a failure tells the field and the case.
CalendarTime at(int year, int month, int day, int hour, int minute, int second, int hundredths)
{
    return CalendarTime{year, month, day, hour, minute, second, hundredths};
}

void expectSame(const CalendarTime& actual, const CalendarTime& expected, const char* what)
{
    EXPECT_EQ(actual.year, expected.year) << what;
    EXPECT_EQ(actual.month, expected.month) << what;
    EXPECT_EQ(actual.day, expected.day) << what;
    EXPECT_EQ(actual.hour, expected.hour) << what;
    EXPECT_EQ(actual.minute, expected.minute) << what;
    EXPECT_EQ(actual.second, expected.second) << what;
    EXPECT_EQ(actual.hundredths, expected.hundredths) << what;
}

}  // namespace

TEST(ScriptClock, AdvancesASetMomentWithProgramTime)
{
    struct Case {
        CalendarTime set;
        std::int64_t setAtUs;
        std::int64_t readAtUs;
        CalendarTime expected;
        const char* what;
    };
    // Only the difference of the two program times counts, and it is cut, not rounded: 6'239'999 -
    // 5'000'000 is 1'239'999 us, which gives 1 second and 23 hundredths.
    const Case cases[] = {
        {at(2024, 5, 6, 9, 30, 0, 0), 0, 0, at(2024, 5, 6, 9, 30, 0, 0), "at once"},
        {at(2024, 5, 6, 9, 30, 0, 0), 5'000'000, 6'239'999, at(2024, 5, 6, 9, 30, 1, 23), "hundredths cut"},
        {at(2024, 2, 28, 23, 59, 59, 99), 0, 10'000, at(2024, 2, 29, 0, 0, 0, 0), "into a leap day"},
        {at(2023, 2, 28, 23, 59, 59, 99), 0, 10'000, at(2023, 3, 1, 0, 0, 0, 0), "no leap day"},
        {at(2100, 2, 28, 23, 0, 0, 0), 0, 3'600'000'000, at(2100, 3, 1, 0, 0, 0, 0), "century"},
        {at(1999, 12, 31, 23, 59, 0, 50), 0, 60'000'000, at(2000, 1, 1, 0, 0, 0, 50), "new year"},
        {at(1969, 12, 31, 23, 59, 59, 0), 0, 2'000'000, at(1970, 1, 1, 0, 0, 1, 0), "before 1970"},
        {at(2024, 3, 1, 0, 0, 0, 0), 0, 40LL * 86'400'000'000, at(2024, 4, 10, 0, 0, 0, 0), "forty days"},
    };
    for (const Case& c : cases) {
        ScriptClock clock;
        clock.set(c.set, c.setAtUs);
        expectSame(clock.now(c.readAtUs), c.expected, c.what);
    }
}

TEST(ScriptClock, CountsCalendarDaysBothWays)
{
    EXPECT_EQ(civilUsOf(at(1970, 1, 1, 0, 0, 0, 0)), 0);
    // Thirty years of 365 days are 10'950, the leap days from 1972 to 1996 add 7, January and
    // February 2000 add 31 + 29: 11'017.
    EXPECT_EQ(civilUsOf(at(2000, 3, 1, 0, 0, 0, 0)) / 86'400'000'000, 11'017);
    // Years before 1970 give negative counts, where a division that rounds towards zero would land
    // on the wrong day or hundredth. 1900 is no leap year, 1600 and 2000 are.
    for (int year : {1, 1600, 1900, 2000, 2024, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            // Day 28 exists in every month.
            const CalendarTime time = at(year, month, 28, 13, 14, 15, 16);
            expectSame(calendarOfCivilUs(civilUsOf(time)), time, "round trip");
        }
    }
}
