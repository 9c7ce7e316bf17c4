// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/class_report.h"
#include "report/score_folder.h"

// The score files of a folder for a page, as JSON: each file's name, date,
// time, login and section as the class report prints them, in the folder's
// order, and each file that was skipped with the reason:
//   {"files":[{"file":…,"date":…,"time":…,"login":…,"section":…},…],
//    "skipped":[{"file":…,"reason":…},…]}
std::string scoreFilesJson(const FolderScan& scan);

// The roster beside the files, for a page that shows it as files arrive: each
// roster student in the roster's order, done (a file of theirs is read) or
// not, and the students of files on no roster line, with the line they may
// stand for; "null" when the report has no roster:
//   {"roster":…,"students":[{"section":…,"login":…,"state":"done"|"not yet done"},…],
//    "notOnRoster":[{"section":…,"login":…,"near":…},…]}
// With `openNow`, each student of both lists has "open":true|false as well,
// as it says of the section and login (code page 437, as a file holds them).
using OpenNow = std::function<bool(const std::string& section, const std::string& login)>;
std::string rosterJson(const ClassReport& report, const OpenNow& openNow = nullptr);

// What a teacher's page shows of the roster: {"view": rosterJson, "errors":
// the roster file's errors, as check-roster says them}.
std::string rosterPageJson(const ClassReport& report, const std::vector<std::string>& errors,
                           const OpenNow& openNow = nullptr);
