// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/program_exits.h"

// The exit status of an action that ends the program; empty when it returns.
inline std::optional<int> exitStatusOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return std::nullopt;
}

// What an action writes to standard error (also when it throws).
inline std::string standardErrorOf(const std::function<void()>& action)
{
    struct Capture {
        Capture() { testing::internal::CaptureStderr(); }
        ~Capture()
        {
            if (!taken) {
                testing::internal::GetCapturedStderr();
            }
        }
        bool taken = false;
    } capture;
    action();
    capture.taken = true;
    return testing::internal::GetCapturedStderr();
}

// How an action that should end the program ended it.
struct ProgramEnd {
    std::optional<int> status;  // empty when the action returned
    std::string report;         // what it wrote to standard error
};

inline ProgramEnd programEndOf(const std::function<void()>& action)
{
    ProgramEnd end;
    end.report = standardErrorOf([&] { end.status = exitStatusOf(action); });
    return end;
}
