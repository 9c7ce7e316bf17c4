#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "report/class_report.h"
#include "report/report_text.h"
#include "report/score_folder.h"

namespace {

constexpr char kUsage[] =
    "usage: quorvane --report [DIR] [--csv FILE] [--html FILE] [--progress-csv FILE]\n"
    "\n"
    "Prints the table of every score file (*.QV7) in DIR, the current directory\n"
    "by default.\n"
    "\n"
    "  --csv FILE            also write the rows as CSV to FILE\n"
    "  --html FILE           also write a page with the table and the charts to FILE\n"
    "  --progress-csv FILE   also write each student's first and latest score as\n"
    "                        CSV to FILE\n"
    "  --help                print this help and exit\n";

struct ReportOptions {
    std::optional<std::string> folder;
    std::optional<std::string> csvFile;
    std::optional<std::string> htmlFile;
    std::optional<std::string> progressCsvFile;
    bool help = false;
};

struct ParsedOptions {
    ReportOptions options;
    std::string error;  // empty when the arguments are good
};

ParsedOptions parseOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    ReportOptions& options = parsed.options;
    for (std::size_t k = 0; k < args.size() && parsed.error.empty(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--csv" || arg == "--html" || arg == "--progress-csv") {
            std::optional<std::string>& file = arg == "--csv"    ? options.csvFile
                                               : arg == "--html" ? options.htmlFile
                                                                 : options.progressCsvFile;
            if (k + 1 == args.size() || args[k + 1].empty()) {
                parsed.error = arg + " takes the name of a file";
            } else if (file) {
                parsed.error = arg + " given twice";
            } else {
                file = args[++k];
            }
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg.empty()) {
            parsed.error = "an empty folder name";
        } else if (arg[0] == '-') {
            parsed.error = "unknown option: " + printableFileName(arg);
        } else if (options.folder) {
            parsed.error = "one folder only, not also " + printableFileName(arg);
        } else {
            options.folder = arg;
        }
    }
    if (!parsed.error.empty()) {
        return parsed;
    }
    // The report never writes over a score file.
    const std::optional<std::string>* outputs[] = {&options.csvFile, &options.htmlFile,
                                                   &options.progressCsvFile};
    for (const std::optional<std::string>* file : outputs) {
        if (*file && isScoreFileName(**file)) {
            parsed.error = "will not write over a score file: " + printableFileName(**file);
        }
        for (const std::optional<std::string>* other : outputs) {
            if (other < file && *other && *file && **other == **file) {
                parsed.error = "the CSV, the page and the progress CSV cannot go to the same file";
            }
        }
    }
    return parsed;
}

// The name a skipped file is listed under: the path as the teacher gave the folder.
std::string listedName(const ReportOptions& options, const std::string& fileName)
{
    return joinedPath(options.folder.value_or(""), fileName);
}

// The folder as a full path, without "." and ".." parts.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    std::string path = std::filesystem::absolute(folder, error).lexically_normal().string();
    if (error) {
        return folder;
    }
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Where the folder read holds no score file: which folder that was, and the
// folder of the desktop's lessons when it is another one and holds some.
std::string noScoreFilesText(const std::string& folderRead, const std::string& scoreFolder)
{
    std::string text = "No score files in " + printableFileName(folderRead) + ".\n";
    if (scoreFolder.empty() || absoluteFolder(scoreFolder) == folderRead) {
        return text;
    }
    const std::size_t kept = scanFolder(scoreFolder).rows.size();
    if (kept > 0) {
        const std::string shown = printableFileName(scoreFolder);
        text += "Lessons started from the desktop menu keep their score files in " + shown + " (" +
                std::to_string(kept) + " there): quorvane --report " + shown + "\n";
    }
    return text;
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

int runReport(const std::vector<std::string>& args, const ReportSurroundings& surroundings, std::ostream& out,
              std::ostream& err)
{
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        err << "quorvane: " << parsed.error << "\n" << kUsage;
        return kReportBadArguments;
    }
    const ReportOptions& options = parsed.options;
    if (options.help) {
        out << kUsage;
        return 0;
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
    const std::string folderRead = absoluteFolder(folder);
    if (report.rows.empty()) {
        out << noScoreFilesText(folderRead, surroundings.scoreFolder);
    } else {
        out << classTableText(report);
    }
    out.flush();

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
    write(options.progressCsvFile, progressCsv(report));
    if (options.htmlFile) {
        write(options.htmlFile, classReportPage(report, {printableFileName(folderRead), surroundings.now}));
    }
    return status;
}
