// SPDX-License-Identifier: GPL-3.0-or-later
// The random student at length: bench/monkey [KEYS [SEED]] (1 000 000 keys by
// default). Built with the tests, in the sanitizer build, and never run by
// CTest; prints keys per second, screens visited, lessons ended, score files
// checked and failures, and exits with 1 when there was a failure.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reliability/monkey.h"

int main(int argc, char** argv)
{
    const std::int64_t keys = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 1000000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240902;
    const auto started = std::chrono::steady_clock::now();
    const MonkeyReport report = runMonkey(seed, keys);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("seed %llu: %lld keys in %.1f s, %.0f keys per second\n",
                static_cast<unsigned long long>(seed), static_cast<long long>(report.keys), seconds,
                static_cast<double>(report.keys) / seconds);
    std::printf("screens visited:\n");
    for (int kind = 1; kind < kScreenKinds; ++kind) {
        std::printf("  %-20s %8lld visits %10lld keys\n", screenName(static_cast<ScreenKind>(kind)),
                    static_cast<long long>(report.visits[kind]), static_cast<long long>(report.keysOn[kind]));
    }
    std::printf("program runs: %d\n", report.programRuns);
    std::printf("lessons ended: %d (%d with every text done)\n", report.lessonsEnded,
                report.lessonsCompleted);
    std::printf("score files checked: %d (stop screen score read back %d times)\n", report.scoreFilesChecked,
                report.stopScoresRead);
    std::printf("F10 at %d and a close at %d random step boundaries\n", report.surpriseF10s, report.closes);
    std::printf("failures: %lld\n", static_cast<long long>(report.failures));
    for (const std::string& failure : report.firstFailures) {
        std::printf("  %s\n", failure.c_str());
    }
    return report.failures == 0 ? 0 : 1;
}
