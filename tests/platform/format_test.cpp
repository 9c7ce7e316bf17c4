// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks the texts made from numbers, dates and times, and the calendar sums behind them, mostly
// by running tables of inputs against the exact expected strings. The time tests come in two
// kinds: timeText rounds only what it shows, while roundedToSecond returns a new time whose date
// has moved too. dateAndTime flattens a time into one string, so times are compared and reported
// as text.
CalendarTime at(int year, int month, int day, int hour, int minute, int second, int hundredths)
{
    return CalendarTime{year, month, day, hour, minute, second, hundredths};
}

// Joins the seven fields, hundredths included, so two times give the same text only if they agree
// in each. Time fields are not padded: 9 h 5 min 7 s comes out as "9:5:7.0". That is enough here,
// since both sides of a comparison pass through it.
std::string dateAndTime(const CalendarTime& time)
{
    return dateText(time) + " " + std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
           std::to_string(time.second) + "." + std::to_string(time.hundredths);
}

TEST(DaysInMonth, KnowsTheLeapYears)
{
    // The century rule needs both 2000 and 1900: 2000 divides by 400 and has 29 days in February,
    // while 1900 divides by 100 but not by 400 and has 28.
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2023, 12), 31);
    EXPECT_EQ(daysInMonth(2023, 4), 30);
}

}  // namespace

TEST(NumberText, WritesSignPositionAndDigits)
{
    struct Case {
        Number n;
        std::string number;
        std::string display;
    };
    // The first character is the place of the sign, a space for zero and above. displayText adds
    // one space behind. Minus zero must lose its sign. The last row is the float nearest to minus
    // 10 to the 15th; with 15 digits it is still written out in full.
    const Case cases[] = {
        {0.0f, " 0", " 0 "},
        {-0.0f, " 0", " 0 "},
        {10.0f, " 10", " 10 "},
        {7.0f, " 7", " 7 "},
        {83.0f, " 83", " 83 "},
        {100.0f, " 100", " 100 "},
        {-5.0f, "-5", "-5 "},
        {16777216.0f, " 16777216", " 16777216 "},
        {-999999986991104.0f, "-999999986991104", "-999999986991104 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.n), c.number) << "for " << c.n;
        EXPECT_EQ(displayText(c.n), c.display) << "for " << c.n;
    }
}

TEST(NumberText, KeepsNumbersTheLessonNeverShowsReadable)
{
    // Not whole, or 16 digits and more: never cut to a wrong whole number.
    EXPECT_EQ(numberText(2.5f), " 2.5");
    EXPECT_EQ(numberText(-0.25f), "-0.25");
    // As a float this is a whole number, yet past 15 digits the text changes to an exponent.
    EXPECT_EQ(numberText(1e16f), " 1E+16");
    EXPECT_EQ(displayText(83.33333f), " 83.33333 ");
}

TEST(RoundDown, ResultReadsAsAWholeNumber)
{
    // The quotient 0.53 has no exact binary form, and the product must stay just under 53 for 52
    // to come out. Rounding to the nearest whole number on the way would give 53.
    EXPECT_EQ(displayText(roundDown(WideNumber(53) / WideNumber(100) * 100)), " 52 ");
    EXPECT_EQ(displayText(roundDown(WideNumber(-0.0f))), " 0 ");
}

TEST(DateText, WritesMonthDayAndFourDigitYear)
{
    struct Case {
        CalendarTime time;
        std::string expected;
    };
    // The rows mix one-digit and two-digit months and days, so a lost leading zero or a swap of
    // month and day shows up.
    const Case cases[] = {
        {at(2000, 3, 14, 10, 0, 0, 0), "03-14-2000"}, {at(1999, 12, 31, 23, 59, 59, 99), "12-31-1999"},
        {at(1985, 1, 2, 0, 0, 0, 0), "01-02-1985"},   {at(2024, 7, 4, 12, 0, 0, 0), "07-04-2024"},
        {at(2009, 10, 9, 12, 0, 0, 0), "10-09-2009"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateText(c.time), c.expected) << "for year " << c.time.year;
    }
}

TEST(TimeText, RoundsTheSecondsFromFiftyHundredthsUp)
{
    struct Case {
        CalendarTime time;
        std::string expected;
    };
    // 49 hundredths are dropped and 50 add a second. The carry is followed upwards: 9:15:59.50
    // moves the minute, 9:59:59.99 the hour, and 23:59:59.50 wraps to 00:00:00.
    const Case cases[] = {
        {at(2000, 3, 14, 12, 0, 0, 49), "12:00:00"},   {at(2000, 3, 14, 12, 0, 0, 50), "12:00:01"},
        {at(2000, 3, 14, 9, 5, 7, 0), "09:05:07"},     {at(2000, 3, 14, 9, 15, 59, 50), "09:16:00"},
        {at(2000, 3, 14, 9, 59, 59, 99), "10:00:00"},  {at(2000, 3, 14, 23, 59, 59, 50), "00:00:00"},
        {at(2000, 3, 14, 23, 59, 59, 49), "23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeText(c.time), c.expected) << "for " << dateAndTime(c.time);
    }
}

TEST(TimeText, LeavesTheDateAsItWas)
{
    // Taken from the same unrounded moment, the two texts disagree: the time already shows
    // midnight, the date still the day before. Code that prints both must round with
    // roundedToSecond first.
    const CalendarTime lastMoment = at(2000, 3, 14, 23, 59, 59, 50);
    EXPECT_EQ(timeText(lastMoment), "00:00:00");
    EXPECT_EQ(dateText(lastMoment), "03-14-2000");
}

TEST(RoundedToSecond, CarriesPastMidnightIntoTheDate)
{
    struct Case {
        CalendarTime time;
        CalendarTime expected;
    };
    // Beyond the plain carry into the next day, the rows cross the end of a month, of a year and
    // of February. 28 February leads to the 29th in 2024 and 2000, but to 1 March in 2023 and
    // 1900.
    const Case cases[] = {
        {at(2000, 3, 14, 12, 0, 0, 49), at(2000, 3, 14, 12, 0, 0, 0)},
        {at(2000, 3, 14, 12, 0, 0, 50), at(2000, 3, 14, 12, 0, 1, 0)},
        {at(2000, 3, 14, 23, 59, 59, 50), at(2000, 3, 15, 0, 0, 0, 0)},
        {at(2024, 4, 30, 23, 59, 59, 50), at(2024, 5, 1, 0, 0, 0, 0)},
        {at(2023, 12, 31, 23, 59, 59, 50), at(2024, 1, 1, 0, 0, 0, 0)},
        {at(2024, 2, 28, 23, 59, 59, 50), at(2024, 2, 29, 0, 0, 0, 0)},
        {at(2024, 2, 29, 23, 59, 59, 50), at(2024, 3, 1, 0, 0, 0, 0)},
        {at(2023, 2, 28, 23, 59, 59, 50), at(2023, 3, 1, 0, 0, 0, 0)},
        {at(2000, 2, 28, 23, 59, 59, 50), at(2000, 2, 29, 0, 0, 0, 0)},
        {at(1900, 2, 28, 23, 59, 59, 50), at(1900, 3, 1, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateAndTime(roundedToSecond(c.time)), dateAndTime(c.expected))
            << "from " << dateAndTime(c.time);
    }
}

TEST(RoundedToSecond, CarriesIntoTheNewCentury)
{
    // After rounding no hundredths are left, so timeText has nothing more to carry and both texts
    // name the same moment.
    const CalendarTime rounded = roundedToSecond(at(1999, 12, 31, 23, 59, 59, 75));
    EXPECT_EQ(dateText(rounded), "01-01-2000");
    EXPECT_EQ(timeText(rounded), "00:00:00");
}
