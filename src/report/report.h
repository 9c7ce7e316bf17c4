#pragma once

#include <optional>
#include <ostream>
#include <string>

// The folder or an output file could not be read or written.
inline constexpr int kReportFailed = 1;
inline constexpr int kReportBadArguments = 2;

// What `quorvane report [DIR] [--csv FILE] [--html FILE]` is asked for.
struct ReportOptions {
    std::optional<std::string> folder = {};  // the current directory when not given
    std::optional<std::string> csvFile = {};
    std::optional<std::string> htmlFile = {};
};

// Prints the class table of the score files in the folder, writes the CSV
// and the page when asked, and returns the exit status.
int runReport(const ReportOptions& options, std::ostream& out, std::ostream& err);
