// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/score_files_json.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "report/escaped_text.h"
#include "score_file/plain_text.h"

namespace {

// {"name":value,...} of the pairs given.
std::string object(std::initializer_list<std::pair<const char*, std::string>> members)
{
    std::string json = "{";
    for (const auto& [name, utf8] : members) {
        // More than the opening brace means a member is there already, so a comma must come first.
        if (json.size() > 1) {
            json += ',';
        }
        json += jsonString(name);
        json += ':';
        // Each value is written as a JSON string. Members that are true or false are added by
        // withOpen in rosterJson.
        json += jsonString(utf8);
    }
    json += '}';
    return json;
}

std::string fileEntry(const ScoreFileRow& row)
{
    // The login and section are codes as the score file holds them, so shownName turns them into
    // UTF-8 first; jsonString passes bytes from 0x80 up unchanged.
    const ScoreRecord& record = row.record;
    return object({{"file", printableFileName(row.fileName)},
                   {"date", record.date},
                   {"time", record.time},
                   {"login", shownName(record.login)},
                   {"section", shownName(record.section)}});
}

std::string skippedEntry(const SkippedFile& file)
{
    // The reason goes through the same step as the name, so bad bytes or control characters in it
    // become question marks.
    return object({{"file", printableFileName(file.fileName)}, {"reason", printableFileName(file.reason)}});
}

template <typename Item, typename Entry>
std::string array(const std::vector<Item>& items, Entry entry)
{
    std::string json = "[";
    for (const Item& item : items) {
        if (json.size() > 1) {
            json += ',';
        }
        // `entry` must return finished JSON, as nothing is escaped here. An empty list gives [].
        json += entry(item);
    }
    json += ']';
    return json;
}

}  // namespace

std::string scoreFilesJson(const FolderScan& scan)
{
    // A scan without files still has both members, each an empty array.
    return "{\"files\":" + array(scan.rows, fileEntry) + ",\"skipped\":" + array(scan.skipped, skippedEntry) +
           "}";
}

std::string rosterJson(const ClassReport& report, const OpenNow& openNow)
{
    // Without a roster the result is the bare word null, which is valid JSON, so rosterPageJson
    // can put it in as it is.
    if (!report.roster) {
        return "null";
    }
    const RosterView& roster = *report.roster;
    // The object with its "open" member, when the page is told that.
    const auto withOpen = [&openNow](std::string json, const std::string& section, const std::string& login) {
        if (openNow) {
            // Turns the closing brace into a comma and closes the object again: {"login":"KIM"}
            // becomes {"login":"KIM","open":true}. This needs an object with at least one member,
            // as both callers give. openNow gets the raw codes, not the names as shown.
            json.back() = ',';
            json += openNow(section, login) ? "\"open\":true}" : "\"open\":false}";
        }
        return json;
    };
    const auto student = [&](const RosterStudent& line) {
        const bool missing =
            std::any_of(roster.notYetDone.begin(), roster.notYetDone.end(),
                        [&line](const RosterStudent& other) { return other.line == line.line; });
        return withOpen(object({{"section", shownName(line.section)},
                                {"login", shownName(line.login)},
                                {"state", missing ? "not yet done" : "done"}}),
                        line.section, line.login);
    };
    const auto stranger = [&](const RosterView::Stranger& file) {
        // `file.student` is an index into the report's students, whose first row holds the record,
        // so the roster view must have been built from this same report.
        const ScoreRecord& record = report.rows[report.students[file.student].firstRow].record;
        return withOpen(object({{"section", shownName(record.section)},
                                {"login", shownName(record.login)},
                                {"near", file.near}}),
                        record.section, record.login);
    };
    // Names that went through printableFileName before come out unchanged, so doing it again does
    // no harm.
    return "{\"roster\":" + jsonString(printableFileName(roster.name)) +
           ",\"students\":" + array(roster.students, student) +
           ",\"notOnRoster\":" + array(roster.notOnRoster, stranger) + "}";
}

std::string rosterPageJson(const ClassReport& report, const std::vector<std::string>& errors,
                           const OpenNow& openNow)
{
    // A roster with errors can be told to the page this way: the view is null when the report has
    // no roster, and the errors say why.
    return "{\"view\":" + rosterJson(report, openNow) +
           ",\"errors\":" + array(errors, [](const std::string& error) { return jsonString(error); }) + "}";
}
