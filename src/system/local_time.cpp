// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/local_time.h"

#include <chrono>
#include <ctime>

namespace {

// Turns the system clock's microseconds into local calendar fields. LocalClock ignores the program
// time it is handed and reads the system clock at each call.
constexpr std::int64_t kUsPerSecond = 1'000'000;

}  // namespace

std::int64_t wallClockUs()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

CalendarTime localCalendarTime(std::int64_t wallUs)
{
    std::int64_t seconds = wallUs / kUsPerSecond;
    // Division rounds toward zero, so moments before 1970 need one second less: -1 gives second 0
    // with remainder -1, becomes second -1, and leaves 999,999 microseconds, 99 hundredths.
    if (wallUs % kUsPerSecond < 0) {
        --seconds;
    }
    const auto wholeSeconds = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&wholeSeconds, &local);
    CalendarTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec < 60 ? local.tm_sec : 59;  // a leap second
    time.hundredths = static_cast<int>((wallUs - seconds * kUsPerSecond) / 10'000);
    return time;
}

CalendarTime LocalClock::now(std::int64_t)
{
    return localCalendarTime(wallClockUs());
}
