// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/class_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "host/class_texts_file.h"
#include "lesson/class_texts.h"
#include "report/class_report.h"
#include "report/escaped_text.h"
#include "score_file/plain_text.h"
#include "report/roster.h"
#include "report/score_files_json.h"
#include "score_file/score_file_parser.h"
#include "server/header_text.h"
#include "server/page_policy.h"
#include "server/teacher_key.h"
#include "server/teacher_page.h"
#include "server/zip_archive.h"

namespace {

// Answers the class server's requests: the web edition and class texts for students, score
// uploads, and the teacher's lists, report, roster and downloads behind a key. handle picks the
// answer from the decoded path; most are made at once, while an upload is answered later, when
// uploadQueue_ has kept the file, and event streams hand over a channel that stays open. Those
// channels live in pages_ and teachers_, and sentFrom_ links a student to the browser that sent
// the file. tellTeachers pushes each change to the open teacher pages. Nothing here takes a lock,
// so handlers and callbacks must not overlap.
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
constexpr std::size_t kTroubleKept = 20;
constexpr std::size_t kLongestBrowserId = 64;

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

// Says nothing of what the request asked for.
HttpResponse unauthorized()
{
    HttpResponse response;
    response.status = 401;
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

// One server-sent event, ended by its empty line. A line feed inside the data would break the
// frame, so callers pass a number or a jsonString, which escapes it.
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
        // Both digits must lie inside the part: "%2F" gives 2 * 16 + 15 = 47, a slash, while "%2"
        // or "%zz" makes the whole part invalid. A '+' stays a '+'.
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

// Cut before decoding, so an escaped question mark (%3F) stays part of the path.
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
    // Pairs are split before their values are decoded, so an escaped '&' stays in its value. The
    // '=' must follow the name directly: "browserx=1" is no match for "browser". The first match
    // wins, even when its escape is broken and the result is empty.
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find('&'));
        // Drops the pair and its '&'; the last pair has none, hence the minimum.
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
        // Other bytes are written one by one as two hexadecimal digits: a blank becomes %20, and a
        // two-byte UTF-8 character becomes two escapes.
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
    // Only the part after the last slash is offered as the name. Without a slash, npos + 1 wraps
    // to 0 and the whole name is taken.
    response.headers.emplace_back("Content-Disposition", attachment(name.substr(name.find_last_of('/') + 1)));
    return response;
}

// A browser's id as its pages send it: letters, digits, '-' and '_'.
bool isBrowserId(std::string_view id)
{
    // isalnum is undefined for a negative char, hence the cast.
    return !id.empty() && id.size() <= kLongestBrowserId && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The browser an upload names, as a page's stream is named ("id ID"); "" for none.
std::string namedBrowser(std::string_view target)
{
    const std::optional<std::string> id = queryValue(target, "browser");
    // The "id " in front must be the same as in studentsPageStream, since openNow compares the two
    // strings. A bad id gives "", and upload then records no browser.
    return id && isBrowserId(*id) ? "id " + *id : std::string();
}

// A POST comes from this server's own pages, or from no browser at all: a
// page of another site may not send its files (nor a sandboxed or local one,
// whose origin is "null"). The site is the Origin's host and port.
bool isOwnSite(std::string_view origin, std::string_view host)
{
    if (origin.empty()) {
        return true;
    }
    // An origin without "://", such as "null", leaves the site empty and is refused. The scheme is
    // not compared, and letter case does not count in the host.
    const std::size_t scheme = origin.find("://");
    const std::string_view site =
        scheme == std::string_view::npos ? std::string_view() : origin.substr(scheme + 3);
    return !site.empty() && site.size() == host.size() &&
           std::equal(site.begin(), site.end(), host.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::size_t openChannels(std::vector<std::shared_ptr<EventChannel>>& channels)
{
    // Closed channels are forgotten only when a list is next used, here and in openPages, so a
    // list may hold dead ones in between.
    std::erase_if(channels, [](const std::shared_ptr<EventChannel>& channel) { return !channel->isOpen(); });
    return channels.size();
}

}  // namespace

ClassServer::ClassServer(ScoreStore& store, std::string teacherKey, std::optional<std::string> studentsPage,
                         std::string folderShown, std::function<ReportTime()> now, std::string classCode)
    : store_(store),
      teacherKey_(std::move(teacherKey)),
      folderShown_(std::move(folderShown)),
      now_(std::move(now)),
      classCode_(std::move(classCode)),
      // The report is shown inside the teacher's page, which allows its style.
      teachersPagePolicy_(pagePolicy(kTeacherPage, classReportPage(buildClassReport({}, {}), {})))
{
    // Without a page studentsPage_ stays empty, and handle answers "/" with 503.
    if (studentsPage) {
        studentsPage_ = servedPage(std::move(*studentsPage));
    }
}

std::size_t ClassServer::bodyLimit(std::string_view target) const
{
    // Compares the path as sent, not decoded: /teacher/texts written with escapes gets the small
    // limit.
    return pathOf(target) == "/teacher/texts" ? kTextsBodyLimit : kBodyLimitBytes;
}

HttpResponse ClassServer::handle(const HttpRequest& request)
{
    return handle(request, RateLimit::Clock::now());
}

// The web edition, marked as this server's by a cookie that its script
// reads (so it cannot be HttpOnly; it holds nothing secret): the page then
// takes the class's texts and sends its score files here, which a copy of the
// page on any other web server never tries. Gzipped for a browser that takes
// it, and a reload with the same page is a 304.
HttpResponse ClassServer::studentsPageAnswer(const HttpRequest& request) const
{
    // Precondition: studentsPage_ holds a page, which handle has checked. The plain bytes go out
    // when there is no gzipped form.
    const bool gzip = acceptsGzip(request.acceptEncoding) && !studentsPage_->gzipped.empty();
    // Each form has its own tag, so a browser holding the plain page is not told that the gzipped
    // one is unchanged.
    const std::string& tag = gzip ? studentsPage_->gzippedTag : studentsPage_->tag;
    HttpResponse response;
    if (matchesTag(request.ifNoneMatch, tag)) {
        response.status = 304;
        // A 304 has no body, so it carries no content type either; the headers below are added to
        // both answers.
        response.contentType.clear();
    } else {
        response = html(gzip ? studentsPage_->gzipped : studentsPage_->bytes);
    }
    if (gzip) {
        response.headers.emplace_back("Content-Encoding", "gzip");
    }
    response.headers.emplace_back("ETag", tag);
    // The same address has two bodies, so a cache must keep them apart by this header; no-cache
    // then lets the browser store the page but makes it ask again each time.
    response.headers.emplace_back("Vary", "Accept-Encoding");
    response.headers.emplace_back("Cache-Control", "no-cache");
    response.headers.emplace_back("Set-Cookie", std::string("quorvane-class-server=1; SameSite=Lax") +
                                                    (request.overTls ? "; Secure" : ""));
    return response;
}

// The teacher's page, and the teacher's requests with the key.
bool ClassServer::hasKeptRoom(std::string_view target, std::string_view authorization) const
{
    const std::string_view path = pathOf(target);
    // The page itself counts without a key, as a browser must load it before it can send one. The
    // rest needs the bearer key as well as the path.
    return path == kTeacherPath || (path.starts_with(kTeacherPrefix) && isTeachers(authorization));
}

bool ClassServer::isTeachers(std::string_view authorization) const
{
    return authorization.starts_with(kBearer) &&
           isTeacherKey(authorization.substr(kBearer.size()), teacherKey_);
}

HttpResponse ClassServer::handle(const HttpRequest& request, RateLimit::Clock::time_point now)
{
    // Decoded before any comparison, so an escaped path meets the same checks as a plain one.
    const std::optional<std::string> path = decoded(pathOf(request.target));
    if (!path) {
        return plain(400, "the address has a broken %-escape");
    }
    if (request.method == "POST" && !isOwnSite(request.origin, request.host)) {
        return plain(403, "sent from a page of another site");
    }
    // Stands before the GET test below, as scores come by POST; the teacher's branch does too,
    // because texts are sent that way.
    if (*path == kScoresPath) {
        return request.method == "POST" ? upload(request, now) : plain(405, "scores are sent with POST");
    }
    if (path->starts_with(kTeacherPrefix)) {
        // Checked before the rest of the path is looked at, so without the key a page that exists
        // and one that does not give the same 401.
        if (!isTeachers(request.authorization)) {
            return unauthorized();
        }
        return teacher(request, std::string_view(*path).substr(kTeacherPrefix.size()));
    }
    if (request.method != "GET") {
        return plain(405, "this page is read with GET");
    }
    if (*path == "/") {
        return studentsPage_ ? studentsPageAnswer(request)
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
    // "/teacher" lacks the slash of kTeacherPrefix, so it passes the key check above and anyone
    // gets the bare page. Its policy was worked out once in the constructor, as the page never
    // changes.
    if (*path == kTeacherPath) {
        HttpResponse page = html(kTeacherPage);
        page.headers.emplace_back("Content-Security-Policy", teachersPagePolicy_);
        return page;
    }
    return plain(404, "there is no such page here");
}

void ClassServer::channelClosed()
{
    // The count is made anew, and openPages drops the closed channel while counting, so there is
    // no need to know which one it was.
    tellTeachers("pages", std::to_string(openPages()));
}

HttpResponse ClassServer::upload(const HttpRequest& request, RateLimit::Clock::time_point now)
{
    // The code is asked for only when the class has one. It comes before the rate limit, so a
    // request with a wrong code does not use up its address's allowance.
    if (!classCode_.empty() && !isTeacherKey(queryValue(request.target, "code").value_or(""), classCode_)) {
        return plain(403, "the class's code is missing or wrong: open the address the teacher gave");
    }
    // Counted before the file is parsed, so bad files use the allowance too. Uploads from this
    // same machine are not limited.
    if (!request.fromLoopback && !uploads_.allow(request.peer, now)) {
        return plain(429, "more than 120 score files a minute from this address; try again in a minute");
    }
    if (request.body.size() > kBodyLimitBytes) {
        return plain(413, "the request's body is larger than 4 KiB");
    }
    const ParsedScoreFile parsed = parseScoreFile(request.body);
    // Also refuses the file of a lesson that ended on its title screen, as that has no record.
    if (!parsed.record) {
        return plain(400, parsed.problem);
    }
    HttpResponse response;
    std::pair<std::string, std::string> student{parsed.record->section, parsed.record->login};
    // The request is only a reference and may be gone when the queue gets to the file, so the
    // file, student and browser are copied into the callback. It holds `this` as well: the server
    // must outlive each waiting upload.
    response.later = [this, scoreFile = request.body, student = std::move(student),
                      browser = namedBrowser(request.target)](AnswerLater answer) {
        uploadQueue_.keep(scoreFile, [=, this, answer = std::move(answer)](KeptScore kept) {
            // sentFrom_ and the teachers' channels are touched in the function handed to `answer`,
            // not in the queue's own callback.
            answer([=, this, kept = std::move(kept)] {
                // A file kept in any way, even as a copy already there or in earlier/, shows which
                // browser the student uses. A later upload from another browser replaces the
                // entry.
                const bool keptHere =
                    kept.outcome != KeptScore::Outcome::failed && kept.outcome != KeptScore::Outcome::noRoom;
                if (keptHere && !browser.empty()) {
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
    // Quoted once here and used both in the answer and as the data of the teachers' event.
    const std::string name = jsonString(kept.name);
    switch (kept.outcome) {
        case KeptScore::Outcome::stored:
            tellTeachers("changed", name);
            return jsonAnswer(201, "{\"name\":" + name + "}");
        // Nothing in the folder changed, so the teachers are not told, and the status is 200
        // instead of 201.
        case KeptScore::Outcome::alreadyKept:
            return jsonAnswer(200, "{\"name\":" + name + "}");
        case KeptScore::Outcome::foundNoName:
            tellTeachers("changed", name);
            return jsonAnswer(201,
                              "{\"name\":" + name +
                                  ",\"note\":\"every name of this student's form holds another student's "
                                  "file: kept in earlier/\"}");
        case KeptScore::Outcome::storedEarlier:
            tellTeachers("changed", name);
            return jsonAnswer(201, "{\"name\":" + name +
                                       ",\"note\":\"a later lesson of this student is the latest: kept in "
                                       "earlier/\"}");
        case KeptScore::Outcome::noRoom:
            return plain(507, "the score could not be kept: " + kept.error);
        case KeptScore::Outcome::failed:
            // Leaves the switch for the 500 below, which also covers a value outside the list.
            break;
    }
    return plain(500, "the score could not be kept: " + kept.error);
}

// Reached only after handle has checked the key; `path` is what follows "/teacher/". Texts are the
// one thing taken by POST, so that case comes before the GET test.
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
        if (path == "progress.csv") {
            return download(progressCsv(*report), "class-progress.csv", "text/csv; charset=utf-8");
        }
        HttpResponse page = html(classReportPage(*report, {folderShown_, now_()}));
        // The report's markup differs from one request to the next, so its policy is worked out
        // from the finished body, unlike that of the teacher's page.
        page.headers.emplace_back("Content-Security-Policy", pagePolicy(page.body));
        return page;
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
        // The kept file is checked again on each look, so the teacher sees its present state; here
        // messages and errors are both shown with status 200.
        checkClassTexts(parseClassTexts(kTextsName, *texts), out, err);
        return textAnswer(200, out.str() + err.str());
    }
    if (path == "events") {
        return teachersStream();
    }
    if (path == "trouble") {
        return jsonAnswer(200, troubleJson());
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
    // Nothing is written until the check passes, so a faulty upload leaves the texts kept before
    // in place. The file's own name from the query is used in the messages only.
    if (checkClassTexts(parseClassTexts(name, request.body), out, err) != 0) {
        return textAnswer(422, err.str());
    }
    // keepTexts returns an errno value, 0 for success.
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
            // A file may vanish between the scan and this read; it is then left out and the
            // archive is still made. Skipped files do not go in, as only rows are walked.
            if (std::optional<std::string> bytes = store_.bytesOf(row.fileName)) {
                files.push_back({row.fileName, std::move(*bytes)});
            }
        }
    }
    return download(zipArchive(files), "class.zip", "application/zip");
}

// The browsers with a page open.
std::size_t ClassServer::openPages()
{
    // Streams that have closed are dropped first, so calling this also tidies pages_, which
    // openNow relies on.
    std::erase_if(pages_, [](const PageStream& page) { return !page.channel->isOpen(); });
    std::vector<std::string> browsers;
    for (const PageStream& page : pages_) {
        browsers.push_back(page.browser);
    }
    // Several tabs of one browser count once. unique removes only neighbours that are equal, hence
    // the sort: "id a", "page 3", "id a" count as 2.
    std::sort(browsers.begin(), browsers.end());
    return static_cast<std::size_t>(std::unique(browsers.begin(), browsers.end()) - browsers.begin());
}

std::optional<ClassReport> ClassServer::classReport(std::string& problem,
                                                    std::vector<std::string>& rosterErrors)
{
    // Only an unreadable main folder stops the report; trouble with earlier/ shows up as a skipped
    // entry.
    FolderScan scan = joinedScans(store_.latest(), store_.earlier());
    if (!scan.readable) {
        problem = "the folder cannot be read: " + scan.error;
        return std::nullopt;
    }
    std::optional<NamedRoster> roster;
    if (std::optional<RosterFile> file = store_.roster()) {
        // Copied out before the file is moved into takenRoster on the next line.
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
    // Asked by section and login, in the order openNow and the keys of sentFrom_ use.
    const OpenNow open = [this](const std::string& section, const std::string& login) {
        return openNow(section, login);
    };
    return jsonAnswer(200, rosterPageJson(*report, rosterErrors, open));
}

bool ClassServer::openNow(const std::string& section, const std::string& login)
{
    // A student is known only through an upload that named its browser, so one who has sent
    // nothing, or sent it without an id, shows as not open.
    const auto sent = sentFrom_.find({section, login});
    if (sent == sentFrom_.end()) {
        return false;
    }
    openPages();  // forgets the pages closed
    // Any open page of that browser is enough, so students who share a browser are matched by
    // whoever sent a file from it.
    return std::any_of(pages_.begin(), pages_.end(),
                       [&sent](const PageStream& page) { return page.browser == sent->second; });
}

// A page without a browser's id is a browser of its own; when it comes back
// after its stream lapsed, it takes the place of its address's stream that
// is coming back, so that it is not counted twice meanwhile.
HttpResponse ClassServer::studentsPageStream(const HttpRequest& request)
{
    const std::optional<std::string> id = queryValue(request.target, "browser");
    const bool hasId = id && isBrowserId(*id);
    // The two prefixes keep the kinds apart: an id "3" becomes "id 3" and can never equal "page
    // 3". The counter only goes up, so no two pages without an id share a name.
    std::string browser = hasId ? "id " + *id : "page " + std::to_string(++pagesWithoutId_);
    HttpResponse response;
    response.lapses = true;
    // Runs when the stream's channel exists, after this method has returned, so it owns copies of
    // what it needs from the request.
    response.events = [this, browser = std::move(browser), hasId,
                       address = request.peer](std::shared_ptr<EventChannel> channel) {
        const auto returning = std::find_if(pages_.begin(), pages_.end(), [&](const PageStream& page) {
            // A page with an id replaces no entry: its old stream has the same browser name, and
            // openPages counts the two as one.
            return !hasId && page.address == address && !page.browser.starts_with("id ") &&
                   page.channel->isReturning();
        });
        if (returning != pages_.end()) {
            pages_.erase(returning);
        }
        pages_.push_back({std::move(channel), browser, address});
        tellTeachers("pages", std::to_string(openPages()));
    };
    return response;
}

HttpResponse ClassServer::teachersStream()
{
    HttpResponse response;
    response.events = [this](std::shared_ptr<EventChannel> channel) {
        // The new page gets the present count at once, as tellTeachers sends only on later
        // changes. The send comes first because the next line moves the channel away.
        channel->send(event("pages", std::to_string(openPages())));
        teachers_.push_back(std::move(channel));
    };
    return response;
}

void ClassServer::heardOfTrouble(const std::string& line)
{
    // Holds at most kTroubleKept lines: with 20 there, the oldest goes before the new one is
    // added. Pages already open get the line as an event, later ones read it through troubleJson.
    if (trouble_.size() >= kTroubleKept) {
        trouble_.pop_front();
    }
    trouble_.push_back({now_(), line});
    tellTeachers("trouble", jsonString(line));
}

// {"trouble":[{"time":"2026-12-24 10:05","text":"..."}, ...]}, the latest last.
std::string ClassServer::troubleJson() const
{
    std::string json = "{\"trouble\":[";
    for (const Trouble& trouble : trouble_) {
        const ReportTime& when = trouble.when;
        char time[32];
        std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d", when.year, when.month, when.day,
                      when.hour, when.minute);
        // Only before the first entry does the text end with '['; after that it ends with '}', so
        // a comma is due.
        json += json.ends_with('[') ? "" : ",";
        json += "{\"time\":\"" + std::string(time) + "\",\"text\":" + jsonString(trouble.line) + "}";
    }
    return json + "]}";
}

void ClassServer::tellTeachers(std::string_view name, std::string_view data)
{
    // Closed channels are removed first, so the event goes only to pages still listening; with
    // none open, nothing is kept for later.
    openChannels(teachers_);
    for (const std::shared_ptr<EventChannel>& teacher : teachers_) {
        teacher->send(event(name, data));
    }
}
