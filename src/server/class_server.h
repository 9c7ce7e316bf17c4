// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/class_report.h"
#include "server/http_server.h"
#include "server/rate_limit.h"
#include "server/score_store.h"
#include "server/served_page.h"
#include "server/upload_queue.h"

// Uploads a minute from one address other than the loopback.
inline constexpr int kUploadsPerMinute = 120;

// What the class server answers, request by request, without the network: the
// students' pages and uploads, and the teacher's pages behind the key. An
// upload is answered later, once its group of uploads is on the disk.
class ClassServer final : public RequestHandler {
public:
    // `studentsPage` is the web edition's page, when there is one to serve;
    // `folderShown` names the class's folder on the report, `now` its time.
    // `classCode`, when not empty, is what every upload must carry (?code=).
    ClassServer(ScoreStore& store, std::string teacherKey, std::optional<std::string> studentsPage,
                std::string folderShown, std::function<ReportTime()> now, std::string classCode = {});

    std::size_t bodyLimit(std::string_view target) const override;
    HttpResponse handle(const HttpRequest& request) override;
    void channelClosed() override;
    bool hasKeptRoom(std::string_view target, std::string_view authorization) const override;
    // The server's trouble (a failed write, a limit reached), which the
    // teacher's page shows.
    void heardOfTrouble(const std::string& line);

    HttpResponse handle(const HttpRequest& request, RateLimit::Clock::time_point now);

private:
    bool isTeachers(std::string_view authorization) const;
    HttpResponse upload(const HttpRequest& request, RateLimit::Clock::time_point now);
    HttpResponse keptAnswer(const KeptScore& kept);
    HttpResponse teacher(const HttpRequest& request, std::string_view path);
    HttpResponse takeTexts(const HttpRequest& request);
    HttpResponse zipOfFiles();
    HttpResponse studentsPageAnswer(const HttpRequest& request) const;
    HttpResponse studentsPageStream(const HttpRequest& request);
    HttpResponse teachersStream();
    std::string troubleJson() const;
    std::size_t openPages();
    // The report of the folder and its earlier/, beside the roster when it has
    // no errors (they go to `rosterErrors`); empty when the folder cannot be
    // read, and `problem` says why.
    std::optional<ClassReport> classReport(std::string& problem, std::vector<std::string>& rosterErrors);
    HttpResponse rosterAnswer();
    // Whether a page is open now in the browser that sent the student's latest file.
    bool openNow(const std::string& section, const std::string& login);
    // Tells every teacher's page; `event` is the event's name, `data` its line.
    void tellTeachers(std::string_view event, std::string_view data);

    ScoreStore& store_;
    std::string teacherKey_;
    std::optional<ServedPage> studentsPage_;
    std::string folderShown_;
    std::function<ReportTime()> now_;
    std::string classCode_;
    std::string teachersPagePolicy_;
    RateLimit uploads_{kUploadsPerMinute};
    // Each students' page's stream, with the browser it is in: the pages of
    // one browser count once.
    struct PageStream {
        std::shared_ptr<EventChannel> channel;
        std::string browser;
        std::string address;
    };
    std::vector<PageStream> pages_;
    unsigned long pagesWithoutId_ = 0;
    struct Trouble {
        ReportTime when;
        std::string line;
    };
    std::deque<Trouble> trouble_;
    std::vector<std::shared_ptr<EventChannel>> teachers_;
    // The browser that sent each student's latest file (scores?browser=ID,
    // named as a PageStream names it), by section and login.
    std::map<std::pair<std::string, std::string>, std::string> sentFrom_;
    UploadQueue uploadQueue_{store_};
};
