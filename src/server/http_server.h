// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_file/score_file_format.h"

// The server's whole view of HTTP: a request read in full within the limits
// below, one answer to it. Boost.Beast and Asio stay inside http_server.cpp.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent: the path and any query
    std::string authorization;
    std::string body;
    std::string origin;  // the page that sent it (Origin), when the browser says
    std::string host;    // the site asked for: Host, or what a trusted proxy forwarded
    std::string acceptEncoding;
    std::string ifNoneMatch;
    // The client's address: the peer's, or the one a trusted proxy forwarded.
    std::string peer;
    bool fromLoopback = false;
    bool overTls = false;
};

// An answer that stays open after its head (server-sent events): the server
// writes each event sent on it until the client goes or the server stops.
class EventChannel {
public:
    virtual ~EventChannel() = default;
    // `event` is whole: "event: NAME\ndata: TEXT\n\n".
    virtual void send(const std::string& event) = 0;
    // Open, or ended by its time less than a moment ago, so that its page,
    // which opens it again, is not taken for gone meanwhile.
    virtual bool isOpen() const = 0;
    // Ended by its time, and still counted as open while its page comes back.
    virtual bool isReturning() const = 0;
};

struct HttpResponse;
// Given, from any thread, what makes an answer that was not ready at once; it
// runs on the server's thread, and its answer is written.
using AnswerLater = std::function<void(std::function<HttpResponse()>)>;

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for an event stream: given the channel once the head is written.
    std::function<void(std::shared_ptr<EventChannel>)> events;
    // The stream ends after TimeLimits::stream, and its page opens it again:
    // a page gone without a word is not held for ever.
    bool lapses = false;
    // Set for an answer that comes later: given the call that takes it, once.
    std::function<void(AnswerLater)> later;
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // The largest body that a request to `target` may carry.
    virtual std::size_t bodyLimit(std::string_view target) const = 0;
    virtual HttpResponse handle(const HttpRequest& request) = 0;
    // An event channel has closed.
    virtual void channelClosed() = 0;
    // Requests to `target` with this Authorization pass where the others
    // meet a limit of connections or streams.
    virtual bool hasKeptRoom(std::string_view target, std::string_view authorization) const = 0;
};

// What a hostile or broken client cannot outrun.
inline constexpr std::size_t kHeaderLimitBytes = 8 * 1024;
inline constexpr std::size_t kBodyLimitBytes = kLargestScoreFileBytes;  // unless the handler allows more
inline constexpr std::size_t kLargestBodyBytes = 128 * 1024;            // what a handler may allow at most
// An event stream says something this often, so that it is not taken for idle.
inline constexpr std::chrono::seconds kEventStreamPing{15};

struct TimeLimits {
    std::chrono::milliseconds idle{30'000};    // for the next request on a kept connection
    std::chrono::milliseconds header{10'000};  // for a new connection's request, and any request's head
    std::chrono::milliseconds body{10'000};    // from the head's end to the body's
    std::chrono::milliseconds stream{60'000};  // the life of a stream that lapses
};

struct ConnectionLimits {
    std::size_t most = 512;       // connections in all
    std::size_t keptRoom = 32;    // and beyond them, for requests with kept room
    std::size_t perAddress = 48;  // from one client address
    std::size_t keptPerAddress = 4;
    std::size_t streamsPerAddress = 12;
};

struct ListenSettings {
    std::string address;  // empty: every address of the machine
    int port = 8080;      // 0: one the system picks
    // Both or neither: with them the server speaks only HTTPS.
    std::string tlsCertificate;
    std::string tlsKey;
    // The reverse proxies whose X-Forwarded-For and X-Forwarded-Host are
    // believed: the client's address is then the one they forwarded.
    std::vector<std::string> trustedProxies;
    TimeLimits times;
    ConnectionLimits limits;
};

class HttpServer {
public:
    virtual ~HttpServer() = default;
    // The port it listens on (the one picked, for port 0).
    virtual int port() const = 0;
    // Serves until SIGINT or SIGTERM; then takes no new connection, answers
    // the requests in flight and returns. On SIGHUP it reads the certificate
    // and key again, for the connections that come after.
    virtual void run() = 0;
};

struct OpenedServer {
    std::unique_ptr<HttpServer> server;
    std::string error;  // why it could not listen, when server is empty
};

class ServerLog;
// The handler and the log outlive the server.
OpenedServer openHttpServer(const ListenSettings& settings, RequestHandler& handler, ServerLog& log);
