// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"
#include "platform/host_interfaces.h"
#include "platform/machine.h"
#include "platform/program_exits.h"
#include "platform/screen_reader.h"
#include "score_file/code_page.h"
#include "score_file/plain_text.h"

// Thrown by the test pacer to stop a program that runs past its allowance.
struct ProgramTimeUsedUp {};

// Hands each step boundary to the test with the program time; nothing sleeps.
class TestPacer final : public Pacer {
public:
    std::function<void(std::int64_t)> onReached;
    std::int64_t limitUs = 3600LL * 1000 * 1000;
    int boundaries = 0;
    Boundary boundary = Boundary::step;  // the kind of the boundary being handed on

    void reached(MachineView& pc, Boundary kind) override
    {
        ++boundaries;
        boundary = kind;
        if (pc.nowUs() > limitUs) {
            throw ProgramTimeUsedUp{};
        }
        if (onReached) {
            onReached(pc.nowUs());
        }
    }
};

// The clock stands at a fixed moment plus the program time.
class TestClock final : public HostClock {
public:
    CalendarTime start{2000, 3, 14, 10, 5, 27, 0};
    bool advances = true;

    CalendarTime now(std::int64_t programUs) override
    {
        CalendarTime t = start;
        if (!advances) {
            return t;
        }
        std::int64_t hundredths = t.hundredths + programUs / 10000;
        std::int64_t seconds = t.second + hundredths / 100;
        t.hundredths = static_cast<int>(hundredths % 100);
        std::int64_t minutes = t.minute + seconds / 60;
        t.second = static_cast<int>(seconds % 60);
        std::int64_t hours = t.hour + minutes / 60;
        t.minute = static_cast<int>(minutes % 60);
        t.hour = static_cast<int>(hours % 24);
        return t;
    }
};

struct QueuedTone {
    std::int64_t startUs;
    int frequencyHz;
    std::int64_t durationUs;
};

class TestTones final : public ToneSink {
public:
    std::vector<QueuedTone> queued;
    int silenced = 0;

    void toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs) override
    {
        queued.push_back({startUs, frequencyHz, durationUs});
    }
    void silence() override { ++silenced; }
};

// A machine on fakes: program time only, files in memory.
struct TestMachine {
    TestPacer pacer;
    TestClock clock;
    TestTones tones;
    FakeFileSystem files;
    Machine pc{MachineHost{pacer, clock, tones, files}};

    std::string row(int r) const { return rowText(pc.screen().framebuffer(), r); }
    // The row with its trailing blanks removed.
    std::string trimmedRow(int r) const { return std::string(withoutTrailingBlanks(row(r))); }
    // The 25 rows between bars, for a failure message.
    std::string screenDump() const
    {
        std::string dump;
        for (int r = 1; r <= kTextRows; ++r) {
            dump += "|" + utf8FromCodes(row(r)) + "|\n";
        }
        return dump;
    }
    std::uint8_t pixel(int xPx, int yPx) const { return pc.screen().framebuffer().at(xPx, yPx); }
    void type(const std::string& keys)
    {
        for (char c : keys) {
            pc.pressKey(characterKey(static_cast<unsigned char>(c)));
        }
    }
};
