// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/host_interfaces.h"

// The speaker of a run without sound: tones are dropped.
class SilentTones final : public ToneSink {
public:
    void toneQueued(std::int64_t, int, std::int64_t) override {}
    void silence() override {}
};
