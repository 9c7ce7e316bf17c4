// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/enter_score_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// HOME when it names a folder by its full path, else the account's home.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* account = getpwuid(getuid());
    // With no account entry or no home in it the text is empty, and scoreFolderPath passes that on
    // instead of naming a folder at the root.
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

}  // namespace

std::string scoreFolderPath()
{
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/" + kScoreFolderName;
}

std::string enterScoreFolder()
{
    const std::string folder = scoreFolderPath();
    if (folder.empty()) {
        return "no home folder is known";
    }
    // EEXIST is the usual case after the first run. It also comes when the name belongs to a plain
    // file; chdir then fails and gives the reason.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return "cannot make " + folder + ": " + std::strerror(errno);
    }
    if (chdir(folder.c_str()) != 0) {
        return "cannot use " + folder + ": " + std::strerror(errno);
    }
    return "";
}
