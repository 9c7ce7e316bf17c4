#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "report/class_report.h"
#include "report/report_text.h"
#include "report/score_folder.h"

namespace {

// Why the report cannot be made as asked, or nothing.
std::string optionsProblem(const ReportOptions& options)
{
    if (options.folder && options.folder->empty()) {
        return "an empty folder name";
    }
    for (const auto& [option, file] :
         {std::pair{"--csv", &options.csvFile}, std::pair{"--html", &options.htmlFile}}) {
        if (*file && (*file)->empty()) {
            return std::string(option) + " takes the name of a file";
        }
        // The report never writes over a score file.
        if (*file && isScoreFileName(**file)) {
            return "will not write over a score file: " + printableFileName(**file);
        }
    }
    if (options.csvFile && options.htmlFile && *options.csvFile == *options.htmlFile) {
        return "the CSV and the page cannot go to the same file";
    }
    return {};
}

// The name a skipped file is listed under: the path as the teacher gave the folder.
std::string listedName(const ReportOptions& options, const std::string& fileName)
{
    return joinedPath(options.folder.value_or(""), fileName);
}

// Writes the whole text or says why not.
std::string writeFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        return std::strerror(writeError);
    }
    if (!closed) {
        return std::strerror(errno);
    }
    return {};
}

}  // namespace

int runReport(const ReportOptions& options, std::ostream& out, std::ostream& err)
{
    const std::string problem = optionsProblem(options);
    if (!problem.empty()) {
        err << "quorvane: " << problem << "\n";
        return kReportBadArguments;
    }
    const std::string folder = options.folder.value_or(".");
    FolderScan scan = scanFolder(folder);
    if (!scan.readable) {
        err << "quorvane: cannot read the folder " << printableFileName(folder) << ": " << scan.error << "\n";
        return kReportFailed;
    }
    for (SkippedFile& file : scan.skipped) {
        file.fileName = listedName(options, file.fileName);
        err << "skipped " << printableFileName(file.fileName) << ": " << file.reason << "\n";
    }
    const ClassReport report = buildClassReport(std::move(scan.rows), std::move(scan.skipped));
    if (report.rows.empty()) {
        out << "No score files in " << (options.folder ? printableFileName(folder) : "the current directory")
            << ".\n";
    } else {
        out << classTableText(report);
    }

    int status = 0;
    const auto write = [&](const std::optional<std::string>& path, const std::string& text) {
        if (!path) {
            return;
        }
        const std::string problem = writeFile(*path, text);
        if (!problem.empty()) {
            err << "quorvane: cannot write " << printableFileName(*path) << ": " << problem << "\n";
            status = kReportFailed;
        }
    };
    write(options.csvFile, classTableCsv(report));
    if (options.htmlFile) {
        write(options.htmlFile, classReportPage(report, printableFileName(folder)));
    }
    return status;
}
