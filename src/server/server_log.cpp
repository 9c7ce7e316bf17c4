// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/server_log.h"

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::chrono::minutes kOnceIn{1};
// Past this many kinds, those said over a minute ago are forgotten.
constexpr std::size_t kKindsKept = 4096;

const char* priorityWord(LogPriority priority)
{
    switch (priority) {
        case LogPriority::error:
            return "error: ";
        case LogPriority::warning:
            return "warning: ";
        case LogPriority::notice:
        case LogPriority::info:
            break;
    }
    return "";
}

}  // namespace

void ServerLog::write(LogPriority priority, std::string_view line)
{
    // A larger number is less urgent: with `most_` at notice (5), info (6) is dropped and warning
    // (4) is written.
    if (priority > most_) {
        return;
    }
    // Callers must hold `lock_`; say and sayOnce take it, and taking the mutex again here would
    // deadlock.
    std::string text;
    if (journal_) {
        // One digit: the priorities run from 0 to 7.
        text += '<';
        text += static_cast<char>('0' + static_cast<int>(priority));
        text += '>';
    }
    text += "quorvane: ";
    // The journal has the priority from the prefix, so the word is for other outputs only.
    text += journal_ ? "" : priorityWord(priority);
    text += line;
    text += '\n';
    err_ << text << std::flush;
}

void ServerLog::say(LogPriority priority, std::string_view line)
{
    const std::lock_guard guard(lock_);
    write(priority, line);
}

bool ServerLog::sayOnce(LogPriority priority, const std::string& kind, std::string_view line)
{
    const std::lock_guard guard(lock_);
    const Clock::time_point now = now_();
    // Clearing happens only when a new kind meets a full table. Kinds said within the last minute
    // stay, so the table can grow past the limit.
    if (repeats_.size() >= kKindsKept && repeats_.find(kind) == repeats_.end()) {
        std::erase_if(repeats_, [&](const auto& entry) { return now - entry.second.said >= kOnceIn; });
    }
    const auto [entry, added] = repeats_.try_emplace(kind, Repeats{now, 0});
    Repeats& repeats = entry->second;
    // `added` is needed because a new entry starts with `said` equal to now and would otherwise be
    // silenced. Of lines at 0, 10, 50 and 70 seconds, the first is written, the next two are
    // counted, and the last is written with "(and 2 more ...)".
    if (!added && now - repeats.said < kOnceIn) {
        ++repeats.unsaid;
        return false;
    }
    std::string text(line);
    if (repeats.unsaid > 0) {
        text += " (and " + std::to_string(repeats.unsaid) + " more like it in the minute before)";
    }
    repeats = {now, 0};
    write(priority, text);
    return true;
}

void ServerLog::trouble(LogPriority priority, const std::string& kind, std::string_view line)
{
    // sayOnce has released the lock by now, so the listener may itself write to the log.
    if (sayOnce(priority, kind, line) && troubleListener_) {
        troubleListener_(std::string(line));
    }
}

void ServerLog::onTrouble(std::function<void(const std::string&)> listener)
{
    troubleListener_ = std::move(listener);
}

bool standardErrorIsJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    if (stream == nullptr || ::fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The variable is inherited, so its presence proves little: standard error may since have been
    // redirected. Only a match of both device and inode shows that it is still the journal's
    // stream.
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && device == status.st_dev &&
           inode == status.st_ino;
}
