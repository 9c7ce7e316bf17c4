// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host_interfaces.h"

// The date and time a scripted run reads: the host's local time at the start
// of the run, or the moment a script set, advanced by the program time since.
class ScriptClock final : public HostClock {
public:
    ScriptClock();

    void set(const CalendarTime& moment, std::int64_t programUs);
    CalendarTime now(std::int64_t programUs) override;

private:
    struct SetMoment {
        std::int64_t civilUs;  // microseconds since 1970-01-01 00:00 on the calendar
        std::int64_t programUs;
    };

    std::int64_t wallStartUs_;  // microseconds since the epoch when the run began
    std::optional<SetMoment> set_;
};

// Calendar arithmetic without time zones, for the moments a script sets.
std::int64_t civilUsOf(const CalendarTime& time);
CalendarTime calendarOfCivilUs(std::int64_t civilUs);
