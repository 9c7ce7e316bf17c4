#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/host_interfaces.h"

// The folder or an output file could not be read or written.
inline constexpr int kReportFailed = 1;
inline constexpr int kReportBadArguments = 2;

// What the report takes from the computer it runs on.
struct ReportSurroundings {
    CalendarTime now;  // when the report is made
    // Where the lessons started from the desktop menu keep their score files
    // (~/QUORVANE); empty when no home folder is known.
    std::string scoreFolder;
};

// `quorvane --report [DIR] [--csv FILE] [--html FILE] [--progress-csv FILE]`,
// given the arguments after "--report": prints the class table of the score
// files in DIR (the current directory by default) and returns the exit status.
int runReport(const std::vector<std::string>& args, const ReportSurroundings& surroundings, std::ostream& out,
              std::ostream& err);
