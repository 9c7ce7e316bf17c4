// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

// Uploads allowed from one address: a bucket of `perMinute` that refills
// evenly over a minute, so a class's steady pace passes and a flood does not.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts one upload from `address` at `now`; false when it is over the rate.
    bool allow(const std::string& address, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    double refilled(const Bucket& bucket, Clock::time_point now) const;
    void forgetFullBuckets(Clock::time_point now);

    int perMinute_;
    std::unordered_map<std::string, Bucket> buckets_;
};
