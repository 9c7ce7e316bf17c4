// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "report/class_report.h"

// The folder or an output file could not be read or written.
inline constexpr int kReportFailed = 1;
inline constexpr int kReportBadArguments = 2;

// What `quorvane report [DIR] [--csv FILE] [--html FILE] [--progress-csv FILE]
// [--roster FILE]` is asked for.
struct ReportOptions {
    std::optional<std::string> folder = {};  // the current directory when not given
    std::optional<std::string> csvFile = {};
    std::optional<std::string> htmlFile = {};
    std::optional<std::string> progressCsvFile = {};
    std::optional<std::string> rosterFile = {};  // DIR/roster.txt when there is one
};

// What the report takes from the computer it runs on.
struct ReportSurroundings {
    ReportTime now = {};  // when the report is made
    // Where the lessons started from the desktop menu keep their score files
    // (~/QUORVANE); empty when no home folder is known.
    std::string scoreFolder = {};
    // Where the lessons keep a score that their folder refused; empty when no
    // home folder is known.
    std::string unsavedFolder = {};
};

// Prints the class table of the score files in the folder and in its
// earlier/, their figures and the roster's view, writes the CSV, the progress
// CSV and the page when asked, and returns the exit status.
int runReport(const ReportOptions& options, const ReportSurroundings& surroundings, std::ostream& out,
              std::ostream& err);
