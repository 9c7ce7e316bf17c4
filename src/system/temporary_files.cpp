// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/temporary_files.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

#include "system/file_bytes.h"

namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kStartLetters = 8;

// The first letters of the id that this start of the computer has, or
// nothing where the system tells none. (Read without streams: the page is
// built from this file too, and streams would be a third of its program.)
const std::string& thisStart()
{
    static const std::string start = [] {
        const RegularFileBytes id = readRegularFile("/proc/sys/kernel/random/boot_id", 64, Links::followed);
        return id.bytes.value_or("").substr(0, kStartLetters);
    }();
    return start;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The digits at the end of `text` after `separator`, taken off it.
std::string_view takeNumber(std::string_view& text, char separator)
{
    const std::size_t at = text.rfind(separator);
    if (at == std::string_view::npos || !allDigits(text.substr(at + 1))) {
        return {};
    }
    const std::string_view number = text.substr(at + 1);
    text = text.substr(0, at);
    return number;
}

bool processIsGone(std::string_view digits)
{
    if (!allDigits(digits) || digits.size() > 9) {
        return false;
    }
    const pid_t process = static_cast<pid_t>(std::stol(std::string(digits)));
    return process > 0 && process != ::getpid() && ::kill(process, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temporaryFileName(const std::string& name, int attempt)
{
    const std::string start = thisStart().empty() ? "" : thisStart() + "-";
    return "." + name + "." + start + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
           std::string(kTemporaryEnd);
}

bool isLeftTemporary(const std::string& entry)
{
    std::string_view rest(entry);
    if (!rest.starts_with('.') || !rest.ends_with(kTemporaryEnd)) {
        return false;
    }
    rest.remove_suffix(kTemporaryEnd.size());
    if (takeNumber(rest, '-').empty()) {
        return false;
    }
    const std::size_t dot = rest.rfind('.');
    const std::size_t dash = rest.rfind('-');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    if (dash != std::string_view::npos && dash > dot) {
        // .NAME.START-PID: only this start's processes are known here.
        if (rest.substr(dot + 1, dash - dot - 1) != thisStart()) {
            return false;
        }
        return processIsGone(rest.substr(dash + 1));
    }
    return processIsGone(rest.substr(dot + 1));
}

void removeLeftTemporaries(const std::string& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (isLeftTemporary(name)) {
            ::unlink((folder + "/" + name).c_str());
        }
    }
    ::closedir(directory);
}
