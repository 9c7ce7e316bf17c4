// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/unsaved_scores.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/format.h"
#include "score_file/code_page.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "system/replace_file.h"

namespace {

// Finds a place for a score that could not be written where it belongs, and words the message
// about it. keepUnsavedScore makes the folder, then asks replaceFile for a dated name that nothing
// holds, with a higher copy number each time the name is held. When no name can be written, the
// score's lines go into the returned text itself, so that its content still reaches the user. An
// empty folder path stands for having no home folder, from homeFolder through unsavedScoresFolder
// to the message.
constexpr int kNameTries = 99;

std::string homeFolder()
{
    // An unset or relative HOME is passed over for the user database; the result is empty when
    // that has no entry either.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Each missing folder of the path, made for the user alone.
int makeFolders(const std::string& path)
{
    // The search starts at 1 to skip the root's slash. For "/home/anna/.local" the loop makes
    // "/home" and "/home/anna", and the call after it the whole path; folders already there give
    // EEXIST and are passed over.
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        if (::mkdir(path.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST ? errno : 0;
}

// The file's lines for a terminal: each in UTF-8 (a control character shown as
// its graphic, so that nothing in a login steers the terminal) and ended by a
// line feed.
std::string linesShown(std::string_view bytes)
{
    std::string shown;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(kLineEnd);
        shown += utf8FromCodes(bytes.substr(0, end)) + "\n";
        // A last line without a line end takes all that is left, so the loop ends there.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + kLineEnd.size());
    }
    return shown;
}

}  // namespace

std::string lostFileReason(const LostFile& file)
{
    // Refused because every name the student may take holds another file.
    if (file.error == EEXIST) {
        return "it, " + numberedFileName(file.diskName, 1) + " to " +
               numberedFileName(file.diskName, kScoreFileNumbers - 1) +
               " and the names made from the login and section hold other files";
    }
    return std::strerror(file.error);
}

std::string unsavedScoresFolder()
{
    // A relative XDG_DATA_HOME is to be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::string(data) + "/quorvane/unsaved";
    }
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/.local/share/quorvane/unsaved";
}

std::string currentFolderShown()
{
    char path[4096];
    return ::getcwd(path, sizeof path) != nullptr ? path : ".";
}

std::string unsavedFileName(const std::string& diskName, const CalendarTime& time, int copy)
{
    const CalendarTime second = roundedToSecond(time);
    // A moment such as "2026-12-24 10-05-27" takes 19 characters and the terminator.
    char moment[32];
    std::snprintf(moment, sizeof moment, "%04d-%02d-%02d %02d-%02d-%02d", second.year, second.month,
                  second.day, second.hour, second.minute, second.second);
    return datedFileName(diskName, moment, copy);
}

std::string keepUnsavedScore(const LostFile& file, const std::string& folder, const std::string& folderShown)
{
    const std::string failed =
        "quorvane: could not write " + file.diskName + " in " + folderShown + ": " + lostFileReason(file);
    // ENOENT for an empty folder only keeps the loop from running; the message names the missing
    // home folder instead.
    int error = folder.empty() ? ENOENT : makeFolders(folder);
    // A held name leaves `error` at 0 and the next copy number is tried; any other failure sets
    // it, which ends the loop.
    for (int copy = 1; error == 0 && copy <= kNameTries; ++copy) {
        const std::string kept = unsavedFileName(file.diskName, file.time, copy);
        const FileResult written = replaceFile(folder, kept, file.bytes, Existing::keep);
        if (written) {
            return failed + "; the score was kept as " + folder + "/" + kept + "\n";
        }
        if (written.error != EEXIST) {
            error = written.error;
        }
    }
    // Still 0 after the loop means that all the names tried, copies 1 to 99, were held.
    if (error == 0) {
        error = EEXIST;
    }
    const std::string where =
        folder.empty() ? ": there is no home folder" : " in " + folder + ": " + std::strerror(error);
    return failed + "; nor could the score be kept" + where + "; here it is:\n" + linesShown(file.bytes);
}
