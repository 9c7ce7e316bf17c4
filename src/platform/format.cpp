// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/format.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

// Whole numbers below this have at most 15 digits and are written digit by digit.
constexpr double kLargestPlainMagnitude = 1e16;

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::string twoDigits(int value)
{
    // Keeps the last two digits, so 123 gives "23"; the value must not be negative.
    char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), '\0'};
    return text;
}

}  // namespace

int daysInMonth(int year, int month)
{
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The index is unchecked, so month must be 1 to 12.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::string numberText(Number n)
{
    assert(std::isfinite(n));
    std::string text = n < 0 ? "-" : " ";
    // The sign is already in the text, so only the magnitude is formatted; negative zero gives "
    // 0".
    const double magnitude = std::fabs(static_cast<double>(n));
    if (magnitude == std::floor(magnitude) && magnitude < kLargestPlainMagnitude) {
        text += std::to_string(static_cast<long long>(magnitude));
    } else {
        // The lesson never shows such a number; keep it readable with the
        // seven digits that single precision holds.
        char digits[32];
        // Trailing zeros are dropped and large values take an exponent: 0.5 stays 0.5, 1e16
        // becomes 1E+16.
        std::snprintf(digits, sizeof digits, "%.7G", magnitude);
        text += digits;
    }
    return text;
}

std::string displayText(Number n)
{
    return numberText(n) + ' ';
}

CalendarTime roundedToSecond(const CalendarTime& time)
{
    CalendarTime rounded = time;
    rounded.hundredths = 0;
    if (time.hundredths <= 49) {
        return rounded;
    }
    // A carry stops at the first field that does not overflow; half a second before midnight on
    // the last day of 1999, it runs on into the year 2000.
    if (++rounded.second < 60) {
        return rounded;
    }
    rounded.second = 0;
    if (++rounded.minute < 60) {
        return rounded;
    }
    rounded.minute = 0;
    if (++rounded.hour < 24) {
        return rounded;
    }
    rounded.hour = 0;
    // The month and year have not advanced yet, so the length of the old month decides.
    if (++rounded.day <= daysInMonth(rounded.year, rounded.month)) {
        return rounded;
    }
    rounded.day = 1;
    if (++rounded.month <= 12) {
        return rounded;
    }
    rounded.month = 1;
    ++rounded.year;
    return rounded;
}

std::string dateText(const CalendarTime& time)
{
    const std::string century = time.year < 2000 ? "19" : "20";
    // A C++ remainder keeps the sign, so 100 is added: -5 gives 95.
    const int yearInCentury = (time.year % 100 + 100) % 100;
    return twoDigits(time.month) + '-' + twoDigits(time.day) + '-' + century + twoDigits(yearInCentury);
}

std::string timeText(const CalendarTime& time)
{
    // Rounding can pass midnight and show 00:00:00 while dateText, given the same reading, keeps
    // the old day.
    const CalendarTime rounded = roundedToSecond(time);
    return twoDigits(rounded.hour) + ':' + twoDigits(rounded.minute) + ':' + twoDigits(rounded.second);
}
