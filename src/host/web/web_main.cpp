// The web edition: the lesson on the page's canvas, or the teacher's view of
// the score files kept in this browser.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/class_texts_file.h"
#include "host/web/browser_pacer.h"
#include "host/web/browser_services.h"
#include "host/web/page.h"
#include "lesson/lesson.h"
#include "platform/code_page.h"
#include "platform/machine.h"
#include "report/class_report.h"
#include "report/score_folder.h"

namespace {

// The page copies the kept score files here for the class report, and the
// class's texts file that it keeps here.
constexpr char kKeptFolder[] = "/kept";
constexpr char kClassTextsFile[] = "/class/texts.txt";

std::string reply;

FolderScan keptFiles()
{
    return scanFolder(kKeptFolder);
}

}  // namespace

// The class report page of the kept score files.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_class_report_page()
{
    FolderScan scan = keptFiles();
    const ClassReport report = buildClassReport(std::move(scan.rows), std::move(scan.skipped));
    reply = classReportPage(report, {"this browser", BrowserClock().now(0)});
    return reply.c_str();
}

// One line for each kept score file: name, date, time, login and section,
// separated by tabs, in UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_kept_files()
{
    reply.clear();
    for (const ScoreFileRow& row : keptFiles().rows) {
        const ScoreRecord& record = row.record;
        reply += row.fileName + "\t" + record.date + "\t" + record.time + "\t" + utf8FromCodes(record.login) +
                 "\t" + utf8FromCodes(record.section) + "\n";
    }
    return reply.c_str();
}

// What --check-texts says of the texts file the teacher chose: its texts, or
// its errors after a first line "errors".
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_check_texts()
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = checkClassTexts(kClassTextsFile, out, err);
    reply = status == 0 ? out.str() : "errors\n" + err.str();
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
    const int status = runProgram(machine, classTexts);
    pacer.showFinalScreen(machine);
    qv_ended(status);
    return status;
}
