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

// The server's whole view of HTTP: a request read in full within the limits
// below, one answer to it. Boost.Beast and Asio stay inside http_server.cpp.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent: the path and any query
    std::string authorization;
    std::string body;
    std::string peer;  // the client's address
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
    virtual bool isOpen() const = 0;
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
};

// What a hostile or broken client cannot outrun.
inline constexpr std::size_t kHeaderLimitBytes = 8 * 1024;
inline constexpr std::size_t kBodyLimitBytes = 4 * 1024;      // unless the handler allows more
inline constexpr std::size_t kLargestBodyBytes = 128 * 1024;  // what a handler may allow at most
inline constexpr std::size_t kMostConnections = 512;
inline constexpr std::chrono::seconds kRequestTime{10};  // to send a whole request
inline constexpr std::chrono::seconds kIdleTime{30};     // between two requests
// An event stream says something this often, so that it is not taken for idle.
inline constexpr std::chrono::seconds kEventStreamPing{15};

struct ListenSettings {
    std::string address;  // empty: every address of the machine
    int port = 8080;      // 0: one the system picks
    // Both or neither: with them the server speaks only HTTPS.
    std::string tlsCertificate;
    std::string tlsKey;
};

class HttpServer {
public:
    virtual ~HttpServer() = default;
    // The port it listens on (the one picked, for port 0).
    virtual int port() const = 0;
    // Serves until SIGINT or SIGTERM; then takes no new connection, answers
    // the requests in flight and returns.
    virtual void run() = 0;
};

struct OpenedServer {
    std::unique_ptr<HttpServer> server;
    std::string error;  // why it could not listen, when server is empty
};

// The handler outlives the server.
OpenedServer openHttpServer(const ListenSettings& settings, RequestHandler& handler);
