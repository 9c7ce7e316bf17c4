#include "server/class_server.h"

#include <optional>

#include <boost/json.hpp>

#include "report/report_text.h"
#include "score_file/score_file_parser.h"
#include "server/teacher_key.h"

namespace {

namespace json = boost::json;

constexpr std::string_view kScoresPath = "/scores";
constexpr std::string_view kTeacherPrefix = "/teacher/";
constexpr std::string_view kFilesPath = "files";
constexpr std::string_view kBearer = "Bearer ";

HttpResponse plain(int status, std::string_view reason)
{
    HttpResponse response;
    response.status = status;
    response.body = std::string(reason) + "\n";
    return response;
}

HttpResponse jsonAnswer(int status, const json::value& value)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    response.body = json::serialize(value);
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

// The path of a request's target, its %XX escapes decoded; empty when one is
// broken.
std::optional<std::string> decodedPath(std::string_view target)
{
    const std::string_view path = target.substr(0, target.find('?'));
    std::string decoded;
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (path[at] != '%') {
            decoded += path[at];
            continue;
        }
        const int high = at + 2 < path.size() ? hexValue(path[at + 1]) : -1;
        const int low = at + 2 < path.size() ? hexValue(path[at + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return decoded;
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

json::array filesJson(const FolderScan& scan)
{
    json::array files;
    for (const ScoreFileRow& row : scan.rows) {
        files.push_back(json::object{{"name", row.fileName},
                                     {"date", row.record.date},
                                     {"time", row.record.time},
                                     {"login", shownName(row.record.login)},
                                     {"section", shownName(row.record.section)},
                                     {"score", row.record.score}});
    }
    return files;
}

json::array skippedJson(const FolderScan& scan)
{
    json::array skipped;
    for (const SkippedFile& file : scan.skipped) {
        skipped.push_back(json::object{{"name", file.fileName}, {"reason", file.reason}});
    }
    return skipped;
}

}  // namespace

HttpResponse ClassServer::handle(const HttpRequest& request, RateLimit::Clock::time_point now)
{
    const std::optional<std::string> path = decodedPath(request.target);
    if (!path) {
        return plain(400, "the address has a broken %-escape");
    }
    if (*path == kScoresPath) {
        if (request.method != "POST") {
            return plain(405, "scores are sent with POST");
        }
        return upload(request, now);
    }
    if (path->starts_with(kTeacherPrefix)) {
        const std::string_view authorization = request.authorization;
        if (!authorization.starts_with(kBearer) ||
            !isTeacherKey(authorization.substr(kBearer.size()), teacherKey_)) {
            return unauthorized();
        }
        return teacher(request, std::string_view(*path).substr(kTeacherPrefix.size()));
    }
    return plain(404, "there is no such page here");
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
    const KeptScore kept = store_.keep(request.body);
    switch (kept.outcome) {
        case KeptScore::Outcome::stored:
            return jsonAnswer(201, json::object{{"name", kept.name}});
        case KeptScore::Outcome::alreadyKept:
            return jsonAnswer(200, json::object{{"name", kept.name}});
        case KeptScore::Outcome::keptEarlier:
            return jsonAnswer(201, json::object{{"name", kept.name},
                                                {"note",
                                                 "every name of this student's form holds another "
                                                 "student's file: kept in earlier/"}});
        case KeptScore::Outcome::failed:
            break;
    }
    return plain(500, "the score could not be kept: " + kept.error);
}

HttpResponse ClassServer::teacher(const HttpRequest& request, std::string_view path)
{
    if (request.method != "GET") {
        return plain(405, "the teacher's pages are read with GET");
    }
    if (path == kFilesPath) {
        const FolderScan latest = store_.latest();
        const FolderScan earlier = store_.earlier();
        if (!latest.readable) {
            return plain(500, "the folder cannot be read: " + latest.error);
        }
        return jsonAnswer(200, json::object{{"files", filesJson(latest)},
                                            {"earlier", filesJson(earlier)},
                                            {"skipped", skippedJson(latest)}});
    }
    if (path.starts_with(kFilesPath) && path.substr(kFilesPath.size()).starts_with("/")) {
        const std::string_view name = path.substr(kFilesPath.size() + 1);
        std::optional<std::string> bytes = store_.bytesOf(name);
        if (!bytes) {
            return plain(404, "there is no such file");
        }
        HttpResponse response;
        response.contentType = "application/octet-stream";
        response.body = std::move(*bytes);
        response.headers.emplace_back("Content-Disposition",
                                      attachment(name.substr(name.find_last_of('/') + 1)));
        return response;
    }
    return plain(404, "there is no such page here");
}
