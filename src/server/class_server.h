#pragma once

#include <string>
#include <string_view>

#include "server/http_server.h"
#include "server/rate_limit.h"
#include "server/score_store.h"

// Uploads a minute from one address other than the loopback.
inline constexpr int kUploadsPerMinute = 120;

// What the class server answers, request by request, without the network: the
// students' uploads into the store and the teacher's pages behind the key.
class ClassServer {
public:
    ClassServer(ScoreStore& store, std::string teacherKey) : store_(store), teacherKey_(std::move(teacherKey))
    {
    }

    HttpResponse handle(const HttpRequest& request, RateLimit::Clock::time_point now);

private:
    HttpResponse upload(const HttpRequest& request, RateLimit::Clock::time_point now);
    HttpResponse teacher(const HttpRequest& request, std::string_view path);

    ScoreStore& store_;
    std::string teacherKey_;
    RateLimit uploads_{kUploadsPerMinute};
};
