#include "report/score_files_json.h"

#include "report/report_text.h"

namespace {

std::string member(const char* name, const std::string& utf8)
{
    return jsonString(name) + ":" + jsonString(utf8);
}

std::string fileEntry(const ScoreFileRow& row)
{
    const ScoreRecord& record = row.record;
    return "{" + member("file", printableFileName(row.fileName)) + "," + member("date", record.date) + "," +
           member("time", record.time) + "," + member("login", shownName(record.login)) + "," +
           member("section", shownName(record.section)) + "}";
}

std::string skippedEntry(const SkippedFile& file)
{
    return "{" + member("file", printableFileName(file.fileName)) + "," +
           member("reason", printableFileName(file.reason)) + "}";
}

template <typename Item, typename Entry>
std::string array(const std::vector<Item>& items, Entry entry)
{
    std::string json = "[";
    for (const Item& item : items) {
        if (json.size() > 1) {
            json += ',';
        }
        json += entry(item);
    }
    return json + "]";
}

}  // namespace

std::string scoreFilesJson(const FolderScan& scan)
{
    return "{\"files\":" + array(scan.rows, fileEntry) + ",\"skipped\":" + array(scan.skipped, skippedEntry) +
           "}";
}
