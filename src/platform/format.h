// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_interfaces.h"
#include "platform/number.h"

// A blank (or "-" for a negative number), then the digits: 100 gives " 100".
std::string numberText(Number n);
// numberText and one blank: 100 gives " 100 ".
std::string displayText(Number n);

// The days of a month of the Gregorian calendar, month 1 to 12.
int daysInMonth(int year, int month);

// The clock reading rounded to whole seconds (from 50 hundredths up), carrying
// into the minutes, hours and, past midnight, the date.
CalendarTime roundedToSecond(const CalendarTime& time);
// MM-DD-YYYY.
std::string dateText(const CalendarTime& time);
// HH:MM:SS, the seconds rounded; the date is not touched.
std::string timeText(const CalendarTime& time);
