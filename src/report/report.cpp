// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "report/class_report.h"
#include "report/escaped_text.h"
#include "report/score_folder.h"
#include "score_file/plain_text.h"

namespace {

// Why the report cannot be made as asked, or nothing.
std::string optionsProblem(const ReportOptions& options)
{
    // An option given as an empty text is refused, while one not given is fine: runReport then
    // reads the current folder. The first problem found is the one returned.
    if (options.folder && options.folder->empty()) {
        return "an empty folder name";
    }
    // Pairs each option with a pointer to its value, so the checks below are written once and the
    // messages can name the option.
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--csv", &options.csvFile},
        {"--html", &options.htmlFile},
        {"--progress-csv", &options.progressCsvFile}};
    if (options.rosterFile && options.rosterFile->empty()) {
        return "--roster takes the name of a file";
    }
    for (const auto& [option, file] : outputs) {
        if (*file && (*file)->empty()) {
            return std::string(option) + " takes the name of a file";
        }
        // The report never writes over a score file.
        if (*file && isScoreFileName(**file)) {
            return "will not write over a score file: " + printableFileName(**file);
        }
        for (const auto& [otherOption, other] : outputs) {
            // The pointers are compared first, so an output is never held against itself and each
            // pair is tested in one direction only. With --csv a.txt and --html a.txt, one of the
            // two passes meets the equal names.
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
    // Without a folder option the prefix is an empty text, not the "." that runReport scans.
    return joinedPath(options.folder.value_or(""), fileName);
}

// The folder as a full path, without "." and ".." parts.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    std::string path = std::filesystem::absolute(folder, error).lexically_normal().string();
    // The overload with an error code reports failure here instead of throwing; the folder is then
    // used as it was given.
    if (error) {
        return folder;
    }
    // Normalising keeps a final slash, so "/home/a/../b/" becomes "/home/b/" and here "/home/b".
    // Without this, two spellings of one folder would compare as different. The root "/" keeps its
    // slash.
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
    // folderRead has already been through absoluteFolder, so the other folder must go through it
    // too before the two can be compared.
    if (scoreFolder.empty() || absoluteFolder(scoreFolder) == folderRead) {
        return text;
    }
    // Scanned only to count the files; when there are none, the hint is left out.
    const std::size_t kept = scanFolder(scoreFolder).rows.size();
    if (kept > 0) {
        const std::string shown = printableFileName(scoreFolder);
        text += "Lessons started from the desktop menu keep their score files in " + shown + " (" +
                std::to_string(kept) + " there): quorvane report " + shown + "\n";
    }
    return text;
}

// A path for a POSIX shell, in single quotes.
std::string shellQuoted(const std::string& path)
{
    std::string quoted = "'";
    for (const char c : path) {
        // Nothing can be escaped inside single quotes, so a quote in the path closes them, adds an
        // escaped quote and opens them again: a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The scores that the lessons kept aside because their folder refused them,
// and how to bring each back into this class's folder; empty when there are
// none.
std::string unsavedScoresText(const std::string& unsavedFolder, const std::string& folderRead)
{
    // When the folder read is the unsaved folder itself, its files are already among the report's
    // rows and there is nothing to move.
    if (unsavedFolder.empty() || absoluteFolder(unsavedFolder) == folderRead) {
        return {};
    }
    const FolderScan scan = scanFolder(unsavedFolder);
    if (scan.rows.empty()) {
        return {};
    }
    const std::string shown = printableFileName(unsavedFolder);
    std::string text = std::string("\n") + counted(scan.rows.size(), "score file") +
                       " that a lesson could not save in its folder " +
                       (scan.rows.size() == 1 ? "is" : "are") + " kept in " + shown +
                       ". To count one in this report, move it into this folder's earlier/:\n";
    const std::string earlier = joinedPath(folderRead, kEarlierFolder);
    // Comes before the mv lines because they need the folder to exist; -p lets the command succeed
    // when it already does.
    text += "  mkdir -p " + shellQuoted(printableFileName(earlier)) + "\n";
    for (const ScoreFileRow& row : scan.rows) {
        const ScoreRecord& record = row.record;
        // The slash after the target makes mv fail if earlier is not a folder, where without it
        // the score file would be renamed to "earlier". What follows the # is a shell comment that
        // tells the teacher whose file it is.
        text += "  mv " + shellQuoted(printableFileName(joinedPath(unsavedFolder, row.fileName))) + " " +
                shellQuoted(printableFileName(earlier) + "/") + "   # " + shownName(record.section) + " " +
                shownName(record.login) + ", " + isoDate(record.date) + " " + record.time + "\n";
    }
    return text;
}

// The roster named by --roster, or the folder's roster.txt when there is one.
std::optional<std::string> rosterPath(const ReportOptions& options, const std::string& folder)
{
    // Returned without looking whether the file exists, so a wrong name goes on to readRosterFile
    // and is not silently passed over.
    if (options.rosterFile) {
        return options.rosterFile;
    }
    const std::string path = joinedPath(folder, kRosterFileName);
    std::error_code error;
    // Looks at the entry itself and does not follow a link, so a roster.txt that is a broken link
    // still counts as present and goes to the reader. A lookup that fails counts as no roster.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return std::nullopt;
    }
    return path;
}

// Writes the whole text or says why not.
std::string writeFile(const std::string& path, const std::string& text)
{
    // Empties a file that already exists. Binary mode writes the bytes as they are, with no change
    // to line ends.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept before fclose, which can set errno itself. The file is closed even after a failed
    // write, so the handle is not leaked.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        return std::strerror(writeError);
    }
    // Text may still sit in the buffer after fwrite, so a full disk can show up only when fclose
    // flushes it.
    if (!closed) {
        return std::strerror(errno);
    }
    return {};
}

}  // namespace

int runReport(const ReportOptions& options, const ReportSurroundings& surroundings, std::ostream& out,
              std::ostream& err)
{
    // Checked before any folder is read or file written, so bad arguments leave everything
    // untouched.
    const std::string problem = optionsProblem(options);
    if (!problem.empty()) {
        err << "quorvane: " << problem << "\n";
        return kReportBadArguments;
    }
    const std::string folder = options.folder.value_or(".");
    FolderScan scan = scanClassFolder(folder);
    if (!scan.readable) {
        err << "quorvane: cannot read the folder " << printableFileName(folder) << ": " << scan.error << "\n";
        return kReportFailed;
    }
    for (SkippedFile& file : scan.skipped) {
        // Renamed in place before the list moves into the report, so the report carries the same
        // paths as these messages.
        file.fileName = listedName(options, file.fileName);
        err << "skipped " << printableFileName(file.fileName) << ": " << file.reason << "\n";
    }
    int status = 0;
    std::optional<NamedRoster> roster;
    if (const std::optional<std::string> path = rosterPath(options, options.folder.value_or(""))) {
        const std::string& shown = *path;
        RosterFile file = readRosterFile(*path, shown);
        for (const std::string& error : file.errors) {
            err << error << "\n";
        }
        // A roster is used only when it was read without an error. Otherwise the report is still
        // made without it, and the run ends with kReportFailed.
        if (file.errors.empty()) {
            roster = NamedRoster{printableFileName(shown), std::move(file.students)};
        } else {
            err << "quorvane: the report leaves the roster out; quorvane check-roster "
                << printableFileName(shown) << " checks it\n";
            status = kReportFailed;
        }
    }
    // Moves the rows and the skipped files out of scan, so code after this must take them from
    // report.
    const ClassReport report = buildClassReport(std::move(scan.rows), std::move(scan.skipped), roster);
    const std::string folderRead = absoluteFolder(folder);
    if (report.rows.empty()) {
        out << noScoreFilesText(folderRead, surroundings.scoreFolder);
    } else {
        out << classTableText(report);
    }
    // Runs for a report without rows too, so classFiguresText has to cope with an empty one.
    out << classFiguresText(report);
    out << unsavedScoresText(surroundings.unsavedFolder, folderRead);

    // Holds status and err by reference: a file that cannot be written is reported and changes the
    // result, but the outputs after it are still tried.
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
    // The arguments of write are built before it can see that no path was given, so this test
    // spares making the page when nobody asked for it.
    if (options.htmlFile) {
        write(options.htmlFile, classReportPage(report, {printableFileName(folderRead), surroundings.now}));
    }
    return status;
}
