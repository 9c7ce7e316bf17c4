// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/rate_limit.h"

#include <algorithm>

namespace {

// Past this many addresses, those whose bucket is full again are forgotten.
constexpr std::size_t kAddressesKept = 4096;

}  // namespace

// Works out the level without storing it: at 30 a minute, 5 tokens left 10 seconds ago are 5 +
// 30/6 = 10 now, and the level stops at 30.
double RateLimit::refilled(const Bucket& bucket, Clock::time_point now) const
{
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.filled).count();
    return std::min<double>(perMinute_, bucket.tokens + minutes * perMinute_);
}

void RateLimit::forgetFullBuckets(Clock::time_point now)
{
    // A full bucket can go without loss, as its address would start again with a full one.
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= perMinute_; });
}

bool RateLimit::allow(const std::string& address, Clock::time_point now)
{
    if (buckets_.size() >= kAddressesKept && buckets_.find(address) == buckets_.end()) {
        forgetFullBuckets(now);
    }
    auto [entry, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), now});
    Bucket& bucket = entry->second;
    bucket.tokens = added ? bucket.tokens : refilled(bucket, now);
    // A refusal keeps the fraction gained so far: `filled` moves on together with `tokens`, so
    // that no time is counted twice.
    bucket.filled = now;
    if (bucket.tokens < 1) {
        return false;
    }
    bucket.tokens -= 1;
    return true;
}
