// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "report/class_report.h"
#include "report/report_text.h"
#include "report/score_folder.h"

namespace {

// Why the report cannot be made as asked, or nothing.
std::string optionsProblem(const ReportOptions& options)
{
    // Leaving the folder out is allowed, and runReport then reads "."; only a name that was given
    // but is empty is turned down.
    if (options.folder && options.folder->empty()) {
        return "an empty folder name";
    }
    // Pointers to the fields of the options, listed in the order ReportOptions declares them,
    // which the address comparison below relies on.
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--csv", &options.csvFile},
        {"--html", &options.htmlFile},
        {"--progress-csv", &options.progressCsvFile}};
    for (const auto& [option, file] : outputs) {
        if (*file && (*file)->empty()) {
            return std::string(option) + " takes the name of a file";
        }
        // The report never writes over a score file.
        if (*file && isScoreFileName(**file)) {
            // The test looks at the name alone, so a name of that form is refused even when no
            // such file exists yet.
            return "will not write over a score file: " + printableFileName(**file);
        }
        for (const auto& [otherOption, other] : outputs) {
            // Fields declared later have higher addresses, so "other < file" compares each pair of
            // outputs once and never an output with itself.
            if (other < file && *other && *file && **other == **file) {
                return "the CSV, the page and the progress CSV cannot go to the same file";
            }
        }
    }
    return {};
}

// The name a skipped file is listed under: the path as the teacher gave the folder.
std::string listedName(const ReportOptions& options, const std::string& fileName)
{
    // Without a folder this passes an empty one, not the "." that runReport scans.
    return joinedPath(options.folder.value_or(""), fileName);
}

// The folder as a full path, without "." and ".." parts.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    // The normal form is worked out from the text alone: "/home/a/./x/../y" becomes "/home/a/y",
    // and symbolic links are not followed.
    std::string path = std::filesystem::absolute(folder, error).lexically_normal().string();
    if (error) {
        return folder;
    }
    // The normal form keeps a slash at the end, and "/a/y/" and "/a/y" would then count as
    // different folders in noScoreFilesText. The root "/" keeps its slash.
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
    // The caller passes folderRead already made absolute, so the desktop's folder gets the same
    // treatment before the two are compared.
    if (scoreFolder.empty() || absoluteFolder(scoreFolder) == folderRead) {
        return text;
    }
    // Only rows count here, so a desktop folder where every file was skipped gives no hint.
    const std::size_t kept = scanFolder(scoreFolder).rows.size();
    if (kept > 0) {
        const std::string shown = printableFileName(scoreFolder);
        text += "Lessons started from the desktop menu keep their score files in " + shown + " (" +
                std::to_string(kept) + " there): quorvane report " + shown + "\n";
    }
    return text;
}

// Writes the whole text or says why not.
std::string writeFile(const std::string& path, const std::string& text)
{
    // Mode "wb" empties an existing file and writes line ends as they are on every platform.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept now because fclose may change errno before the message is made.
    const int writeError = errno;
    // Closing comes before either result is looked at, so the file is closed after a failed write
    // too. Buffered text may reach the disk only here, so a full disk can show up as a failed
    // close.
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

int runReport(const ReportOptions& options, const ReportSurroundings& surroundings, std::ostream& out,
              std::ostream& err)
{
    // Checked before anything is read or written, so bad arguments leave every output file as it
    // was.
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
        // The name is changed in place, before the list moves into the report, so that the page
        // shows the same path as the message on err.
        file.fileName = listedName(options, file.fileName);
        err << "skipped " << printableFileName(file.fileName) << ": " << file.reason << "\n";
    }
    const ClassReport report = buildClassReport(std::move(scan.rows), std::move(scan.skipped));
    const std::string folderRead = absoluteFolder(folder);
    // An empty folder is no failure: the status stays 0, and the files asked for are still
    // written, without rows.
    if (report.rows.empty()) {
        out << noScoreFilesText(folderRead, surroundings.scoreFolder);
    } else {
        out << classTableText(report);
    }

    int status = 0;
    // A failed write sets the status and lets the remaining outputs go ahead. An output that was
    // not asked for is passed over here.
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
    // The page is built only when asked for, while the two CSV texts are built either way.
    if (options.htmlFile) {
        write(options.htmlFile, classReportPage(report, {printableFileName(folderRead), surroundings.now}));
    }
    return status;
}
