// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "report/score_folder.h"

// The score files of a folder for a page, as JSON: each file's name, date,
// time, login and section as the class report prints them, in the folder's
// order, and each file that was skipped with the reason:
//   {"files":[{"file":…,"date":…,"time":…,"login":…,"section":…},…],
//    "skipped":[{"file":…,"reason":…},…]}
std::string scoreFilesJson(const FolderScan& scan);
