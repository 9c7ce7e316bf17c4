// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/local_clock.h"

#include "host/local_time.h"

// Gives the wall clock's local time and leaves program time unused.
CalendarTime LocalClock::now(std::int64_t)
{
    return localCalendarTime(wallClockUs());
}
