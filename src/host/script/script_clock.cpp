// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_clock.h"

#include "system/local_time.h"

namespace {

// Turns calendar moments into a single count of microseconds and back, so that a moment set by a
// script can be advanced by plain addition. Dates go through a count of days since 1970, and the
// time of day is what remains. Until a moment is set, the clock reads the host's local time
// instead.
constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerDay = 86'400 * kUsPerSecond;

// Plain division rounds towards zero, which would put times before 1970 in the wrong day: -1 / 400
// is 0, but -1 is needed here.
std::int64_t floorDivide(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysOfDate(int year, int month, int day)
{
    // The year is taken to begin in March, so that a leap day comes last. For 1970-01-01 this
    // gives year 1969, era 4, day 306 of the year and day 135080 of the era: 584388 + 135080 -
    // 719468 = 0.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDivide(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysOfDate(). Month 0 is March here, so 10 and 11 are January and February of the
// next calendar year.
void setDate(CalendarTime& time, std::int64_t days)
{
    days += 719468;
    const std::int64_t era = floorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    time.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
}

}  // namespace

std::int64_t civilUsOf(const CalendarTime& time)
{
    const std::int64_t seconds = time.hour * 3600 + time.minute * 60 + time.second;
    return daysOfDate(time.year, time.month, time.day) * kUsPerDay + seconds * kUsPerSecond +
           time.hundredths * 10'000;
}

CalendarTime calendarOfCivilUs(std::int64_t civilUs)
{
    CalendarTime time;
    const std::int64_t days = floorDivide(civilUs, kUsPerDay);
    // Never negative, thanks to the rounding down: a civilUs of -1 is day -1 with 23:59:59.99 on
    // the clock.
    const std::int64_t us = civilUs - days * kUsPerDay;
    setDate(time, days);
    const std::int64_t seconds = us / kUsPerSecond;
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    time.hundredths = static_cast<int>(us % kUsPerSecond / 10'000);
    return time;
}

ScriptClock::ScriptClock() : wallStartUs_(wallClockUs()) {}

void ScriptClock::set(const CalendarTime& moment, std::int64_t programUs)
{
    set_ = SetMoment{civilUsOf(moment), programUs};
}

CalendarTime ScriptClock::now(std::int64_t programUs)
{
    if (set_) {
        // Set to 12:00:00 at program time 2 s, the clock reads 12:00:03 at 5 s.
        return calendarOfCivilUs(set_->civilUs + programUs - set_->programUs);
    }
    return localCalendarTime(wallStartUs_ + programUs);
}
