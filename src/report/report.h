#pragma once

#include <ostream>
#include <string>
#include <vector>

// The folder or an output file could not be read or written.
inline constexpr int kReportFailed = 1;
inline constexpr int kReportBadArguments = 2;

// `quorvane --report [DIR] [--csv FILE] [--html FILE]`, given the arguments
// after "--report": prints the class table of the score files in DIR (the
// current directory by default) and returns the exit status.
int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runReport(const std::vector<std::string>& args);
