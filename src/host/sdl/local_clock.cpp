/*
 * Reads the system's real-time clock and splits it into local calendar fields; the argument is
 * ignored.
 */
#include "host/sdl/local_clock.h"

#include <ctime>

CalendarTime LocalClock::now(std::int64_t)
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::tm local{};
    localtime_r(&wall.tv_sec, &local);
    CalendarTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    // Rounds down: 987654321 ns gives 98, never 100.
    time.hundredths = static_cast<int>(wall.tv_nsec / 10000000);
    return time;
}
