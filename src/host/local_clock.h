// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/host_interfaces.h"

// The computer's own date and time, to the hundredth of a second.
class LocalClock final : public HostClock {
public:
    CalendarTime now(std::int64_t programUs) override;
};
