// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

// The priorities of syslog, as the journal reads them from a line's "<N>".
enum class LogPriority { error = 3, warning = 4, notice = 5, info = 6 };

// What the server tells its administrator: one line an event on standard
// error, with its priority's "<N>" when standard error is the journal.
class ServerLog {
public:
    using Clock = std::chrono::steady_clock;

    // Lines of a lower priority than `most` are not said; at info, each
    // request answered is said.
    ServerLog(std::ostream& err, bool journal, LogPriority most,
              std::function<Clock::time_point()> now = Clock::now)
        : err_(err), journal_(journal), most_(most), now_(std::move(now))
    {
    }

    bool everyRequest() const { return most_ >= LogPriority::info; }
    void say(LogPriority priority, std::string_view line);
    // A line of a kind that comes in floods (a refusal, a limit reached): said
    // once a minute for one `kind`, the next time with how many went unsaid.
    // True when it was said.
    bool sayOnce(LogPriority priority, const std::string& kind, std::string_view line);
    // What the teacher hears of as well (a failed write, a limit reached),
    // said as sayOnce says it.
    void trouble(LogPriority priority, const std::string& kind, std::string_view line);
    // Told each line of trouble said; one listener.
    void onTrouble(std::function<void(const std::string&)> listener);

private:
    struct Repeats {
        Clock::time_point said;
        int unsaid = 0;
    };
    void write(LogPriority priority, std::string_view line);

    std::ostream& err_;
    bool journal_;
    LogPriority most_;
    std::function<Clock::time_point()> now_;
    std::mutex lock_;
    std::unordered_map<std::string, Repeats> repeats_;
    std::function<void(const std::string&)> troubleListener_;
};

// Standard error is the journal's stream (systemd says so in JOURNAL_STREAM).
bool standardErrorIsJournal();
