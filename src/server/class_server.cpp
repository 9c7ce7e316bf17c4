// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/class_server.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

#include "host/class_texts_file.h"
#include "lesson/class_texts.h"
#include "report/class_report.h"
#include "report/report_text.h"
#include "report/roster.h"
#include "report/score_files_json.h"
#include "score_file/score_file_parser.h"
#include "server/teacher_key.h"
#include "server/teacher_page.h"
#include "server/zip_archive.h"

namespace {

constexpr std::string_view kScoresPath = "/scores";
constexpr std::string_view kTextsPath = "/texts";
constexpr std::string_view kPagesPath = "/pages";
constexpr std::string_view kTeacherPath = "/teacher";
constexpr std::string_view kTeacherPrefix = "/teacher/";
constexpr std::string_view kBearer = "Bearer ";
constexpr char kTextsName[] = "texts.txt";
// A texts file one byte too large still reaches its check, which says so.
constexpr std::size_t kTextsBodyLimit = kLargestClassTextsBytes + 1;
static_assert(kTextsBodyLimit <= kLargestBodyBytes);

// Lines of text as they are.
HttpResponse textAnswer(int status, std::string text)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(text);
    return response;
}

// A one-line reason.
HttpResponse plain(int status, std::string_view reason)
{
    return textAnswer(status, std::string(reason) + "\n");
}

HttpResponse jsonAnswer(int status, std::string json)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    response.body = std::move(json);
    return response;
}

HttpResponse html(std::string page)
{
    HttpResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = std::move(page);
    return response;
}

// The web edition, marked as this server's by a cookie that its script
// reads: the page then takes the class's texts and sends its score files
// here, which a copy of the page on any other web server never tries.
HttpResponse studentsPageAnswer(const std::string& page)
{
    HttpResponse response = html(page);
    response.headers.emplace_back("Set-Cookie", "quorvane-class-server=1; SameSite=Lax");
    return response;
}

// Says nothing of what the request asked for.
HttpResponse unauthorized()
{
    HttpResponse response;
    response.status = 401;
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

std::string event(std::string_view name, std::string_view data)
{
    return "event: " + std::string(name) + "\ndata: " + std::string(data) + "\n\n";
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

// A part of a target with its %XX escapes decoded; empty when one is broken.
std::optional<std::string> decoded(std::string_view part)
{
    std::string text;
    for (std::size_t at = 0; at < part.size(); ++at) {
        if (part[at] != '%') {
            text += part[at];
            continue;
        }
        const int high = at + 2 < part.size() ? hexValue(part[at + 1]) : -1;
        const int low = at + 2 < part.size() ? hexValue(part[at + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        text += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return text;
}

std::string_view pathOf(std::string_view target)
{
    return target.substr(0, target.find('?'));
}

// The value of `name=` in the target's query, decoded.
std::optional<std::string> queryValue(std::string_view target, std::string_view name)
{
    const std::size_t query = target.find('?');
    if (query == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find('&'));
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
        if (pair.substr(0, name.size()) == name && pair.substr(name.size(), 1) == "=") {
            return decoded(pair.substr(name.size() + 1));
        }
    }
    return std::nullopt;
}

// A download's name as RFC 6266 carries any characters: percent-encoded UTF-8.
std::string attachment(std::string_view name)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char character : name) {
        const auto code = static_cast<unsigned char>(character);
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
            code == '.' || code == '-' || code == '_') {
            encoded += character;
        } else {
            encoded += '%';
            encoded += kDigits[code >> 4];
            encoded += kDigits[code & 0xf];
        }
    }
    return "attachment; filename*=UTF-8''" + encoded;
}

HttpResponse download(std::string bytes, std::string_view name, std::string contentType)
{
    HttpResponse response;
    response.contentType = std::move(contentType);
    response.body = std::move(bytes);
    response.headers.emplace_back("Content-Disposition", attachment(name.substr(name.find_last_of('/') + 1)));
    return response;
}

// The id a page names its browser by: 32 hex digits, else none.
std::string browserOf(std::string_view target)
{
    std::string id = queryValue(target, "browser").value_or("");
    const bool fits = id.size() == 32 && std::all_of(id.begin(), id.end(), [](char digit) {
                          return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
                      });
    return fits ? id : std::string();
}

std::size_t openChannels(std::vector<std::shared_ptr<EventChannel>>& channels)
{
    std::erase_if(channels, [](const std::shared_ptr<EventChannel>& channel) { return !channel->isOpen(); });
    return channels.size();
}

}  // namespace

std::size_t ClassServer::bodyLimit(std::string_view target) const
{
    return pathOf(target) == "/teacher/texts" ? kTextsBodyLimit : kBodyLimitBytes;
}

HttpResponse ClassServer::handle(const HttpRequest& request)
{
    return handle(request, RateLimit::Clock::now());
}

HttpResponse ClassServer::handle(const HttpRequest& request, RateLimit::Clock::time_point now)
{
    const std::optional<std::string> path = decoded(pathOf(request.target));
    if (!path) {
        return plain(400, "the address has a broken %-escape");
    }
    if (*path == kScoresPath) {
        return request.method == "POST" ? upload(request, now) : plain(405, "scores are sent with POST");
    }
    if (path->starts_with(kTeacherPrefix)) {
        const std::string_view authorization = request.authorization;
        if (!authorization.starts_with(kBearer) ||
            !isTeacherKey(authorization.substr(kBearer.size()), teacherKey_)) {
            return unauthorized();
        }
        return teacher(request, std::string_view(*path).substr(kTeacherPrefix.size()));
    }
    if (request.method != "GET") {
        return plain(405, "this page is read with GET");
    }
    if (*path == "/") {
        return studentsPage_ ? studentsPageAnswer(*studentsPage_)
                             : plain(503, "the web edition is not installed beside this program");
    }
    if (*path == kTextsPath) {
        std::optional<std::string> texts = store_.texts();
        return texts ? download(std::move(*texts), kTextsName, "text/plain; charset=utf-8")
                     : plain(404, "the class has no texts of its own");
    }
    if (*path == kPagesPath) {
        return studentsPageStream(request);
    }
    if (*path == kTeacherPath) {
        return html(kTeacherPage);
    }
    return plain(404, "there is no such page here");
}

void ClassServer::channelClosed()
{
    forgetClosedPages();
    tellTeachers("pages", std::to_string(openPages()));
}

HttpResponse ClassServer::upload(const HttpRequest& request, RateLimit::Clock::time_point now)
{
    if (!request.fromLoopback && !uploads_.allow(request.peer, now)) {
        return plain(429, "more than 120 score files a minute from this address; try again in a minute");
    }
    if (request.body.size() > kBodyLimitBytes) {
        return plain(413, "the request's body is larger than 4 KiB");
    }
    const ParsedScoreFile parsed = parseScoreFile(request.body);
    if (!parsed.record) {
        return plain(400, parsed.problem);
    }
    HttpResponse response;
    std::pair<std::string, std::string> student{parsed.record->section, parsed.record->login};
    response.later = [this, scoreFile = request.body, student = std::move(student),
                      browser = browserOf(request.target)](AnswerLater answer) {
        keeping_.keep(scoreFile, [=, this, answer = std::move(answer)](KeptScore kept) {
            answer([=, this, kept = std::move(kept)] {
                if (kept.outcome != KeptScore::Outcome::failed && !browser.empty()) {
                    sentFrom_[student] = browser;
                }
                return keptAnswer(kept);
            });
        });
    };
    return response;
}

HttpResponse ClassServer::keptAnswer(const KeptScore& kept)
{
    const std::string name = jsonString(kept.name);
    switch (kept.outcome) {
        case KeptScore::Outcome::stored:
            tellTeachers("changed", name);
            return jsonAnswer(201, "{\"name\":" + name + "}");
        case KeptScore::Outcome::alreadyKept:
            return jsonAnswer(200, "{\"name\":" + name + "}");
        case KeptScore::Outcome::keptEarlier:
            tellTeachers("changed", name);
            return jsonAnswer(201,
                              "{\"name\":" + name +
                                  ",\"note\":\"every name of this student's form holds another student's "
                                  "file: kept in earlier/\"}");
        case KeptScore::Outcome::failed:
            break;
    }
    return plain(500, "the score could not be kept: " + kept.error);
}

HttpResponse ClassServer::teacher(const HttpRequest& request, std::string_view path)
{
    if (path == "texts" && request.method == "POST") {
        return takeTexts(request);
    }
    if (request.method != "GET") {
        return plain(405, "the teacher's pages are read with GET");
    }
    if (path == "files") {
        return jsonAnswer(200, "{\"latest\":" + scoreFilesJson(store_.latest()) +
                                   ",\"earlier\":" + scoreFilesJson(store_.earlier()) + "}");
    }
    if (path == "files.zip") {
        return zipOfFiles();
    }
    if (path.starts_with("files/")) {
        const std::string_view name = path.substr(6);
        std::optional<std::string> bytes = store_.bytesOf(name);
        return bytes ? download(std::move(*bytes), name, "application/octet-stream")
                     : plain(404, "there is no such file");
    }
    if (path == "report" || path == "progress.csv") {
        std::string problem;
        std::vector<std::string> rosterErrors;
        const std::optional<ClassReport> report = classReport(problem, rosterErrors);
        if (!report) {
            return plain(500, problem);
        }
        return path == "report"
                   ? html(classReportPage(*report, {folderShown_, now_()}))
                   : download(progressCsv(*report), "class-progress.csv", "text/csv; charset=utf-8");
    }
    if (path == "roster") {
        return rosterAnswer();
    }
    if (path == "texts") {
        std::optional<std::string> texts = store_.texts();
        if (!texts) {
            return plain(200, "None: the lesson has the seven texts of its own.");
        }
        std::ostringstream out;
        std::ostringstream err;
        checkClassTexts(parseClassTexts(kTextsName, *texts), out, err);
        return textAnswer(200, out.str() + err.str());
    }
    if (path == "events") {
        return teachersStream();
    }
    return plain(404, "there is no such page here");
}

// Checked as check-texts checks a file, with its messages; kept as
// FOLDER/texts.txt for every page opened afterwards.
HttpResponse ClassServer::takeTexts(const HttpRequest& request)
{
    const std::string name = queryValue(request.target, "name").value_or(kTextsName);
    std::ostringstream out;
    std::ostringstream err;
    if (checkClassTexts(parseClassTexts(name, request.body), out, err) != 0) {
        return textAnswer(422, err.str());
    }
    if (const int error = store_.keepTexts(request.body)) {
        return plain(500, "the texts could not be kept: " + std::string(std::strerror(error)));
    }
    tellTeachers("changed", jsonString(kTextsName));
    return textAnswer(200, out.str());
}

HttpResponse ClassServer::zipOfFiles()
{
    std::vector<ArchivedFile> files;
    for (const FolderScan& scan : {store_.latest(), store_.earlier()}) {
        for (const ScoreFileRow& row : scan.rows) {
            if (std::optional<std::string> bytes = store_.bytesOf(row.fileName)) {
                files.push_back({row.fileName, std::move(*bytes)});
            }
        }
    }
    return download(zipArchive(files), "class.zip", "application/zip");
}

std::size_t ClassServer::openPages()
{
    return openChannels(pages_);
}

std::optional<ClassReport> ClassServer::classReport(std::string& problem,
                                                    std::vector<std::string>& rosterErrors)
{
    FolderScan scan = joinedScans(store_.latest(), store_.earlier());
    if (!scan.readable) {
        problem = "the folder cannot be read: " + scan.error;
        return std::nullopt;
    }
    std::optional<NamedRoster> roster;
    if (std::optional<RosterFile> file = store_.roster()) {
        rosterErrors = file->errors;
        roster = takenRoster(kRosterFileName, std::move(*file));
    }
    return buildClassReport(std::move(scan.rows), std::move(scan.skipped), roster);
}

// {"view": the roster's view (rosterJson, with who has a page open now) or
// null, "errors": the roster's errors, as check-roster says them}.
HttpResponse ClassServer::rosterAnswer()
{
    std::string problem;
    std::vector<std::string> rosterErrors;
    const std::optional<ClassReport> report = classReport(problem, rosterErrors);
    if (!report) {
        return plain(500, problem);
    }
    const OpenNow open = [this](const std::string& section, const std::string& login) {
        return openNow(section, login);
    };
    return jsonAnswer(200, rosterPageJson(*report, rosterErrors, open));
}

bool ClassServer::openNow(const std::string& section, const std::string& login)
{
    const auto sent = sentFrom_.find({section, login});
    if (sent == sentFrom_.end()) {
        return false;
    }
    forgetClosedPages();
    return std::any_of(pageBrowsers_.begin(), pageBrowsers_.end(),
                       [&sent](const auto& page) { return page.second == sent->second; });
}

void ClassServer::forgetClosedPages()
{
    std::erase_if(pageBrowsers_, [](const auto& page) {
        const std::shared_ptr<EventChannel> channel = page.first.lock();
        return !channel || !channel->isOpen();
    });
}

HttpResponse ClassServer::studentsPageStream(const HttpRequest& request)
{
    HttpResponse response;
    response.events = [this, browser = browserOf(request.target)](std::shared_ptr<EventChannel> channel) {
        if (!browser.empty()) {
            pageBrowsers_.emplace_back(channel, browser);
        }
        pages_.push_back(std::move(channel));
        tellTeachers("pages", std::to_string(openPages()));
    };
    return response;
}

HttpResponse ClassServer::teachersStream()
{
    HttpResponse response;
    response.events = [this](std::shared_ptr<EventChannel> channel) {
        channel->send(event("pages", std::to_string(openPages())));
        teachers_.push_back(std::move(channel));
    };
    return response;
}

void ClassServer::tellTeachers(std::string_view name, std::string_view data)
{
    openChannels(teachers_);
    for (const std::shared_ptr<EventChannel>& teacher : teachers_) {
        teacher->send(event(name, data));
    }
}
