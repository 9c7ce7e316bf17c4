// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/monkey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr std::int64_t kKeys = 100000;
constexpr std::uint64_t kSeed = 20240902;

// QUORVANE_MONKEY_KEYS and QUORVANE_MONKEY_SEED replay a longer or another run.
std::int64_t fromEnvironment(const char* name, std::int64_t otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 10) : otherwise;
}

TEST(Monkey, TakesRandomKeysOnEveryScreenWithoutAFault)
{
    const auto seed = static_cast<std::uint64_t>(fromEnvironment("QUORVANE_MONKEY_SEED", kSeed));
    const std::int64_t keys = fromEnvironment("QUORVANE_MONKEY_KEYS", kKeys);
    const MonkeyReport report = runMonkey(seed, keys);

    for (const std::string& failure : report.firstFailures) {
        ADD_FAILURE() << failure;
    }
    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(report.keys, keys);
    std::cout << report.keys << " keys, " << report.lessonsEnded << " lessons ended ("
              << report.lessonsCompleted << " with every text done), " << report.scoreFilesChecked
              << " score files checked, " << report.programRuns << " program runs; F10 at "
              << report.surpriseF10s << " and a close at " << report.closes << " random step boundaries\n";
    for (int kind = 1; kind < kScreenKinds; ++kind) {
        std::cout << "  " << screenName(static_cast<ScreenKind>(kind)) << ": " << report.visits[kind]
                  << " visits, " << report.keysOn[kind] << " keys\n";
    }
    if (keys < kKeys) {
        return;
    }
    for (int kind = 1; kind < kScreenKinds; ++kind) {
        EXPECT_GT(report.visits[kind], 0) << screenName(static_cast<ScreenKind>(kind));
        EXPECT_LT(report.keysOn[kind] * 2, report.keys)
            << "most keys went to the " << screenName(static_cast<ScreenKind>(kind));
    }
    EXPECT_GT(report.lessonsCompleted, 0);
    EXPECT_GT(report.programRuns, 1);
    EXPECT_GT(report.surpriseF10s, 0);
    EXPECT_GT(report.closes, 0);
    // The last lesson may be cut short by the end of the keys, and a close
    // during the stop screen of a lesson without a login writes nothing.
    EXPECT_GE(report.scoreFilesChecked, report.lessonsEnded - 1 - report.closes);
    // A close may come before the stop screen shows its score.
    EXPECT_GE(report.stopScoresRead * 10, (report.lessonsEnded - report.closes) * 9);
}

}  // namespace
