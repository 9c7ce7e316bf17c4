// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/host_interfaces.h"

// Microseconds since the epoch now, on the computer's clock.
std::int64_t wallClockUs();

// The computer's local date and time at a moment given in microseconds since
// the epoch, to the hundredth of a second.
CalendarTime localCalendarTime(std::int64_t wallUs);

// The computer's own date and time, to the hundredth of a second.
class LocalClock final : public HostClock {
public:
    CalendarTime now(std::int64_t programUs) override;
};
