// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition: the lesson on the page's canvas, or the teacher's view of
// the score files kept in this browser.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/class_texts_file.h"
#include "host/web/browser_pacer.h"
#include "host/web/browser_services.h"
#include "host/web/page.h"
#include "lesson/lesson.h"
#include "platform/machine.h"
#include "report/class_report.h"
#include "report/roster.h"
#include "report/score_files_json.h"
#include "report/score_folder.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "server/zip_archive.h"
#include "system/file_bytes.h"

namespace {

// The page copies the kept score files here for the class report, and the
// class's texts file that it keeps here.
constexpr char kKeptFolder[] = "/kept";
constexpr char kClassTextsFile[] = "/class/texts.txt";
// The zip of the kept files that the page downloads, written here.
constexpr char kKeptFilesZip[] = "/kept.zip";
// No entry of the browser's storage is larger.
constexpr std::size_t kLargestKeptBytes = 16 << 20;

std::string reply;

// The page copies files being imported here, one at a time, to read them
// as the report reads a folder.
constexpr char kImportFolder[] = "/import";

FolderScan keptFiles()
{
    return scanFolder(kKeptFolder);
}

// This browser's local time, as the report page says when it was made.
ReportTime reportTimeNow()
{
    const CalendarTime now = BrowserClock().now(0);
    return {now.year, now.month, now.day, now.hour, now.minute};
}

// The page keeps the roster the teacher chose here, under the name of the
// teacher's file, the folder's one entry.
constexpr char kRosterFolder[] = "/class/roster";

// The report of the kept files, beside the kept roster when it has no
// errors (they go to `rosterErrors`).
ClassReport keptFilesReport(std::vector<std::string>* rosterErrors = nullptr)
{
    FolderScan scan = keptFiles();
    std::optional<NamedRoster> roster;
    std::error_code error;
    const std::filesystem::directory_iterator entry(kRosterFolder, error);
    if (!error && entry != std::filesystem::directory_iterator()) {
        const std::string name = entry->path().filename().string();
        RosterFile file = readRosterFile(entry->path().string(), name);
        if (rosterErrors != nullptr) {
            *rosterErrors = file.errors;
        }
        roster = takenRoster(name, std::move(file));
    }
    return buildClassReport(std::move(scan.rows), std::move(scan.skipped), roster);
}

}  // namespace

// The class report page of the kept score files.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_class_report_page()
{
    reply = classReportPage(keptFilesReport(), {"this browser", reportTimeNow()});
    return reply.c_str();
}

// The class report's table of the kept score files as CSV (report --csv).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_class_report_csv()
{
    reply = classTableCsv(keptFilesReport());
    return reply.c_str();
}

// The report's progress CSV of the kept score files (report --progress-csv).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_progress_csv()
{
    reply = progressCsv(keptFilesReport());
    return reply.c_str();
}

// The kept roster's view of the kept score files, as JSON (rosterPageJson).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_roster_view()
{
    std::vector<std::string> errors;
    const ClassReport report = keptFilesReport(&errors);
    reply = rosterPageJson(report, errors);
    return reply.c_str();
}

// The files being imported, read as the report reads a folder, as JSON
// (scoreFilesJson): each a score file, or skipped and why.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_imported_files()
{
    reply = scoreFilesJson(scanFolder(kImportFolder));
    return reply.c_str();
}

// The kept score files as JSON (scoreFilesJson): what the view lists.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_kept_files()
{
    reply = scoreFilesJson(keptFiles());
    return reply.c_str();
}

// Writes a zip of every kept file, by name, to kKeptFilesZip, for the view's
// Download all: one download, for a browser takes only the last of several
// at once. Its size in bytes; 0 when it could not be written.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t qv_zip_kept_files()
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(kKeptFolder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<ArchivedFile> files;
    for (const std::string& name : names) {
        const RegularFileBytes read =
            readRegularFile(joinedPath(kKeptFolder, name), kLargestKeptBytes, Links::refused);
        files.push_back({name, read.bytes.value_or("")});
    }
    const std::string zip = zipArchive(files);
    std::FILE* out = std::fopen(kKeptFilesZip, "wb");
    if (out == nullptr) {
        return 0;
    }
    const bool written = std::fwrite(zip.data(), 1, zip.size(), out) == zip.size();
    return std::fclose(out) == 0 && written ? zip.size() : 0;
}

// The largest texts file taken, in bytes; the page reads no more than one
// byte past it.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t qv_largest_texts_bytes()
{
    return kLargestClassTextsBytes;
}

// The name an imported file is kept under, so that it replaces none: the
// first of its numbered names that no kept file has, or "" when all are.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_import_name(const char* name)
{
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        reply = numberedFileName(name, number);
        if (!std::filesystem::exists(joinedPath(kKeptFolder, reply))) {
            return reply.c_str();
        }
    }
    reply.clear();
    return reply.c_str();
}

// The largest roster the report reads.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t qv_largest_roster_bytes()
{
    return kLargestRosterBytes;
}

// The largest score file the report reads.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t qv_largest_score_file_bytes()
{
    return kLargestReadScoreFileBytes;
}

// What check-texts says of the texts file the teacher chose, whose bytes the
// page put in the class's folder: its texts, or its errors after a first line
// "errors", the file named as the teacher's was.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_check_texts(const char* chosenName)
{
    const TextsCheck check = checkedClassTexts(readClassTextsFile(kClassTextsFile, chosenName));
    reply = check.good ? check.listing : "errors\n" + check.errors;
    return reply.c_str();
}

int main()
{
    if (qv_teachers_view() != 0) {
        return 0;
    }
    ClassTexts classTexts;
    if (std::filesystem::exists(kClassTextsFile)) {
        classTexts = readClassTextsFile(kClassTextsFile).texts;
    }
    BrowserPacer pacer;
    BrowserClock clock;
    BrowserTones tones(pacer);
    KeptFileSystem files;
    Machine machine(MachineHost{pacer, clock, tones, files});
    pacer.start(machine);
    LessonWatch watch;
    watch.runStarted = [] { qv_lesson_started(kLargestScoreFileBytes); };
    const int status = runProgram(machine, classTexts, &watch);
    pacer.showFinalScreen(machine);
    qv_ended(status);
    return status;
}
