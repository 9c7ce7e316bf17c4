// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a score file: the parser never fails, and what it takes renders
// into every form of the report with its texts escaped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "report/class_report.h"
#include "score_file/score_file_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParsedScoreFile parsed = parseScoreFile(bytes);
    if (!parsed.record) {
        if (parsed.problem.empty()) {
            std::abort();
        }
        return 0;
    }
    const ScoreRecord& record = *parsed.record;
    if (record.date.size() != 10 || record.time.size() != 8 || record.score < 0 ||
        record.score > kHighestScore) {
        std::abort();
    }
    if (record.accuracies) {
        for (const int accuracy : *record.accuracies) {
            if (accuracy < 0 || accuracy > kHighestAccuracy) {
                std::abort();
            }
        }
    }
    const ClassReport report = buildClassReport({{"FUZZ.QV7", record}}, {});
    const std::string page = classReportPage(report, {"fuzz", {}});
    if (page.find("<script") != std::string::npos || classTableText(report).empty() ||
        classTableCsv(report).empty()) {
        std::abort();
    }
    return 0;
}
