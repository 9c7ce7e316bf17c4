// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http_server.h"

#include <algorithm>
#include <unordered_map>
#include <csignal>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_set>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "server/header_text.h"
#include "server/server_log.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// How much a closing connection reads and drops, so that the client sees the
// answer rather than a reset, and for how long.
constexpr std::size_t kDrainBytes = 64 * 1024;
constexpr std::chrono::seconds kDrainTime{2};
// One read takes at most this much: it sizes both the first read of a request, in waitForRequest,
// and the array that drain and watchEvents read into and throw away.
constexpr std::size_t kReadChunkBytes = 1024;
// The pause before accept() is tried again after a failed accept. Without it an error that
// persists would complete at once each time and keep the server's single thread busy.
constexpr std::chrono::milliseconds kAcceptPause{100};
// The event being written counts too, since it stays in the queue until its write is done: with 64
// held, the next one ends the stream instead of joining it.
constexpr std::size_t kMostQueuedEvents = 64;
// For TLS 1.2, given through SSL_CTX_set_cipher_list. The order matters, because useTls asks for
// the server's preference rather than the client's.
constexpr char kTls12Suites[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
// TLS 1.3 suites are set through a separate OpenSSL call, SSL_CTX_set_ciphersuites, so they cannot
// be added to the list above.
constexpr char kTls13Suites[] = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

// A lapsed stream's page is counted as open this long, while it comes back.
constexpr std::chrono::seconds kReturnTime{5};
// What the browser waits before it opens a lapsed stream again.
constexpr char kRetryEvent[] = "retry: 1000\n\n";

// Used three ways: as the body of a refusal before any request, in the log, and as the reason a
// connection in the kept room gives to a request that has no claim to that room.
constexpr char kTooManyClients[] = "the server has too many clients";
constexpr char kTooManyFromAddress[] = "too many connections from this address";

// A refusal before any request is read, in plain HTTP.
std::string refusalBeforeRequest(std::string_view reason)
{
    // The newline is added before the length is taken, so that Content-Length counts it: "the
    // server has too many clients" is 31 characters and is sent as 32.
    const std::string body = std::string(reason) + "\n";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct Refusal {
    http::status status;
    std::string reason;
};

// The transfer codings named, in order, lower case, from every
// Transfer-Encoding line.
std::vector<std::string> transferCodings(const http::fields& fields)
{
    // Two lines "gzip" and "Chunked" give {"gzip", "chunked"}, the same as one line "gzip,
    // Chunked". Items left empty by stray commas are dropped, so the result can be empty although
    // the field is there.
    std::vector<std::string> codings;
    const auto lines = fields.equal_range(http::field::transfer_encoding);
    for (auto line = lines.first; line != lines.second; ++line) {
        forEachItem(line->value(), [&](std::string_view coding) {
            if (!coding.empty()) {
                std::string lower(coding);
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                codings.push_back(std::move(lower));
            }
        });
    }
    return codings;
}

// What makes a request's head unfit to read a body by: a host missing or
// named twice, or a body whose end cannot be known for sure (RFC 9112 3.2,
// 6.1, 6.3). Such a request is refused and its connection closed, so that its
// body is never read as a request of its own.
std::optional<Refusal> badHead(const http::request_header<>& head)
{
    // The lines are counted rather than looked up, because a lookup would show the first Host and
    // hide a second. HTTP/1.0 may leave the host out, but may not name it twice either.
    const auto hosts = head.equal_range(http::field::host);
    const auto hostLines = std::distance(hosts.first, hosts.second);
    if (hostLines > 1 || (hostLines == 0 && head.version() >= 11)) {
        return Refusal{http::status::bad_request, "a request names its host once (Host)"};
    }
    // Without a transfer coding the end of the body follows from Content-Length, or there is no
    // body, so nothing below applies.
    if (head.find(http::field::transfer_encoding) == head.end()) {
        return std::nullopt;
    }
    const std::vector<std::string> codings = transferCodings(head);
    if (head.find(http::field::content_length) != head.end()) {
        return Refusal{http::status::bad_request, "a request has a length or a transfer coding, not both"};
    }
    if (head.version() < 11) {
        return Refusal{http::status::bad_request, "HTTP/1.0 has no transfer codings"};
    }
    // The last coding must be chunked, since its final chunk is what marks the end: "gzip,
    // chunked" passes this check, while "chunked, gzip" or an empty list does not.
    if (codings.empty() || codings.back() != "chunked") {
        return Refusal{http::status::bad_request,
                       "the body's end cannot be known: chunked is not its last coding"};
    }
    if (std::count(codings.begin(), codings.end(), "chunked") > 1) {
        return Refusal{http::status::bad_request, "the body is chunked more than once"};
    }
    // By now chunked is last and occurs once, so with more than one coding the first is a
    // different one, and it is the one to name: "gzip, chunked" is answered with 501 and names
    // gzip.
    if (codings.size() > 1) {
        return Refusal{http::status::not_implemented,
                       "the transfer coding " + codings.front() + " is not taken; only chunked is"};
    }
    return std::nullopt;
}

// An IPv4 client on a socket that serves IPv6 too appears as an IPv6 address with the IPv4 one
// inside. Addresses are brought to the plain IPv4 form before they are compared or counted, so
// that one client does not pass for two.
asio::ip::address unmapped(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

// Every line of a field, joined as one list.
std::string joinedField(const http::fields& fields, std::string_view name)
{
    // Two lines "gzip" and "br" become "gzip, br", in the order they were sent. A field that is
    // missing gives an empty string.
    std::string joined;
    const auto lines = fields.equal_range(beast::string_view(name.data(), name.size()));
    for (auto line = lines.first; line != lines.second; ++line) {
        joined += joined.empty() ? "" : ", ";
        joined += line->value();
    }
    return joined;
}

// The first line of a plain answer's body: why it was refused.
std::string reasonOf(const HttpResponse& response)
{
    // Pages and data are not quoted in the log: a body of another type gives no reason at all.
    if (!response.contentType.starts_with("text/plain")) {
        return {};
    }
    // With no newline, find gives npos and the minimum is 200, and substr stops at the end of a
    // shorter body. So the reason is at most 200 characters, whatever the body holds.
    return response.body.substr(0, std::min<std::size_t>(response.body.find('\n'), 200));
}

// Lets the server hold plain and TLS sessions in one set and stop them alike, although they are
// different instances of the Session template.
class Connection {
public:
    virtual ~Connection() = default;
    // The server stops: an idle connection closes now, a busy one after its answer.
    virtual void stop() = 0;
};

class Server;

// Every pending read, write or wait holds a shared_ptr to its session, so the session ends when
// its last handler is gone, and its destructor takes it out of the server's counts. A request goes
// through waitForRequest, readRequest, readBody, onRead and answer to onWritten, which waits for
// the next one or goes to finish. An event stream leaves this loop in answer and never comes back
// to it: its connection ends with it.
template <class Stream>
class Session final : public Connection, public std::enable_shared_from_this<Session<Stream>> {
public:
    // `counted` is the address its connection counts for (empty for a trusted
    // proxy's); one that came past a limit serves only requests with kept room.
    Session(Server& server, Stream stream, const asio::ip::address& peer, std::string counted,
            std::string keptRoomOnly);
    ~Session() override;

    // Apart from the constructor, because the handlers need shared_from_this, which works only
    // once a shared_ptr owns the session.
    void start();
    void stop() override;

    void queueEvent(const std::string& event);
    bool streaming() const { return streaming_; }
    bool returning() const { return returning_; }

private:
    enum class State { waiting, busy };

    // The TCP stream under TLS, or the stream itself without it. Time limits, cancel and close
    // belong to this layer, so the code above it is the same for both kinds.
    auto& socketStream() { return beast::get_lowest_layer(stream_); }
    void waitForRequest(std::chrono::milliseconds limit);
    void readRequest();
    void readBody();
    void refuseLarge(std::size_t limit);
    void onRead(beast::error_code error);
    HttpRequest requestOf(http::request<http::string_body>& message);
    void startEvents(std::function<void(std::shared_ptr<EventChannel>)> events, bool lapses);
    void watchEvents();
    void ping();
    void writeEvent();
    void endEvents();
    void lapse();
    void answer(HttpResponse response, bool keepAlive);
    void answerLater(std::function<void(AnswerLater)> later, bool keepAlive);
    void refuse(http::status status, const std::string& reason);
    void onWritten(beast::error_code error);
    void finish();
    void drain();

    Server& server_;
    Stream stream_;
    asio::ip::address peer_;
    // The key under which the connection was added; the destructor must give back the same one, so
    // it is never changed after construction.
    std::string counted_;
    std::string keptRoomOnly_;  // why only requests with kept room are served, when so
    bool keptRoom_ = false;     // the request has kept room
    // Starts as the peer and is worked out again for each request, since one connection from a
    // proxy can carry requests of several clients. Streams are counted under this name,
    // connections under counted_.
    std::string client_;
    bool fromLoopback_ = false;
    // Busy from the start of a TLS handshake or of a request's head until its answer is written.
    // stop() closes a waiting session but leaves a busy one to finish.
    State state_ = State::waiting;
    bool stopping_ = false;
    bool keepAlive_ = false;
    bool headOnly_ = false;
    unsigned requestVersion_ = 11;
    std::string method_;
    std::string path_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    // Holds bytes that nobody looks at. drain and watchEvents can share it because a session that
    // streams never reaches finish.
    std::array<char, kReadChunkBytes> drained_{};
    std::size_t drainedBytes_ = 0;
    bool streaming_ = false;
    // Whether takeStream was called with success for this stream, and so whether releaseStream is
    // owed when it ends. A stream with kept room is not counted.
    bool streamCounted_ = false;
    // True between a lapse and the end of its waiting time. It is never true together with
    // streaming_, which lapse clears first.
    bool returning_ = false;
    http::response<http::empty_body> streamHead_;
    // The front element is the one being written and must stay where it is until its write is
    // done; events are added at the back, which leaves the others in place.
    std::deque<std::string> events_;
    asio::steady_timer pings_;
    asio::steady_timer lapse_;
};

// The channel of one session's event stream; it does not keep the session.
template <class Stream>
class StreamChannel final : public EventChannel {
public:
    // With a weak pointer a handler may keep the channel as long as it likes: after the session's
    // end, send does nothing and isOpen is false.
    explicit StreamChannel(std::weak_ptr<Session<Stream>> session) : session_(std::move(session)) {}

    void send(const std::string& event) override
    {
        if (const auto session = session_.lock()) {
            session->queueEvent(event);
        }
    }
    bool isOpen() const override
    {
        const auto session = session_.lock();
        // A page whose stream has lapsed still counts as open here, so that it does not seem to
        // leave and come back at each lapse.
        return session && (session->streaming() || session->returning());
    }
    bool isReturning() const override
    {
        const auto session = session_.lock();
        return session && session->returning();
    }

private:
    std::weak_ptr<Session<Stream>> session_;
};

// One thread runs context_, and the sessions' handlers and the signals run on it, so the set of
// connections and the counts need no lock. Work that comes from another thread has to be posted to
// the context first, as answerLater does.
class Server final : public HttpServer {
public:
    Server(const ListenSettings& settings, RequestHandler& handler, ServerLog& log)
        : settings_(settings), handler_(handler), log_(log)
    {
    }

    std::string listen();
    int port() const override { return port_; }
    void run() override;

    RequestHandler& handler() { return handler_; }
    const TimeLimits& times() const { return settings_.times; }
    bool stopping() const { return stopping_; }
    void add(Connection* connection, const std::string& counted);
    void remove(Connection* connection, const std::string& counted);
    // Counts a stream for `client`; false when it has its most already.
    bool takeStream(const std::string& client);
    void releaseStream(const std::string& client);
    bool isTrustedProxy(const asio::ip::address& address) const;
    // The client a request comes from: the peer, or, from a trusted proxy,
    // the nearest address it forwarded that is no trusted proxy's.
    asio::ip::address clientOf(const asio::ip::address& peer, std::string_view forwardedFor) const;
    // Says what an answer was, when the administrator would want to know.
    void tell(const std::string& method, const std::string& path, const std::string& client, int status,
              const std::string& reason);

private:
    // What one address holds at the moment. An entry lives only while one of the two numbers is
    // above zero; forget removes it after that.
    struct Counts {
        std::size_t connections = 0;
        std::size_t streams = 0;
    };
    std::string useTls();
    void reloadTls();
    void accept();
    void onAccepted(beast::error_code error, tcp::socket socket);
    void startSession(tcp::socket socket, const asio::ip::address& peer, std::string counted,
                      std::string keptRoomOnly);
    void refuseConnection(tcp::socket socket, std::string_view reason);
    void forget(const std::string& address);
    void stop();

    ListenSettings settings_;
    RequestHandler& handler_;
    ServerLog& log_;
    // Kept in the form that unmapped gives, since isTrustedProxy compares with an address brought
    // to that form.
    std::vector<asio::ip::address> trusted_;
    asio::io_context context_{1};
    tcp::acceptor acceptor_{context_};
    asio::steady_timer acceptPause_{context_};
    asio::signal_set signals_{context_, SIGINT, SIGTERM};
    asio::signal_set reloads_{context_, SIGHUP};
    // Each TLS session keeps the context it began with: a new one is read on SIGHUP.
    std::shared_ptr<ssl::context> tls_;
    // Plain pointers that own nothing: a session adds itself in its constructor and removes itself
    // in its destructor, so each one here is alive.
    std::unordered_set<Connection*> connections_;
    std::unordered_map<std::string, Counts> counts_;
    int port_ = 0;
    bool stopping_ = false;
};

// The members are set in the order they are declared, so stream_ is ready when the two timers ask
// for its executor, and counted_ holds the moved string when it is given to add.
template <class Stream>
Session<Stream>::Session(Server& server, Stream stream, const asio::ip::address& peer, std::string counted,
                         std::string keptRoomOnly)
    : server_(server),
      stream_(std::move(stream)),
      peer_(peer),
      counted_(std::move(counted)),
      keptRoomOnly_(std::move(keptRoomOnly)),
      client_(peer.to_string()),
      fromLoopback_(peer.is_loopback()),
      pings_(stream_.get_executor()),
      lapse_(stream_.get_executor())
{
    server_.add(this, counted_);
}

template <class Stream>
Session<Stream>::~Session()
{
    server_.remove(this, counted_);
}

template <class Stream>
void Session<Stream>::start()
{
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        waitForRequest(server_.times().header);
    } else {
        // Busy during the handshake, so that stop() leaves it alone; the handler then looks at
        // stopping_ itself and closes.
        state_ = State::busy;
        socketStream().expires_after(server_.times().header);
        stream_.async_handshake(ssl::stream_base::server,
                                [self = this->shared_from_this()](beast::error_code error) {
                                    if (error || self->stopping_) {
                                        return self->socketStream().close();
                                    }
                                    self->waitForRequest(self->server_.times().header);
                                });
    }
}

// A request whose first bytes have reached the machine is in flight: it is
// read and answered. Only a connection with nothing sent is closed at once.
template <class Stream>
void Session<Stream>::stop()
{
    stopping_ = true;
    beast::error_code error;
    // Three cases, in this order: a lapsed stream has no socket left, just a timer that keeps the
    // session alive; a running stream has no answer to wait for and ends now; otherwise a session
    // that is waiting is closed if nothing has arrived. A busy session goes on, and answer() sees
    // stopping_ and does not keep the connection.
    if (returning_) {
        lapse_.cancel();
    } else if (streaming_) {
        endEvents();
    } else if (state_ == State::waiting && socketStream().socket().available(error) == 0) {
        socketStream().cancel();
    }
}

// Waits `limit` for the first bytes of a request; from then on its head and
// its body each have their own time.
template <class Stream>
void Session<Stream>::waitForRequest(std::chrono::milliseconds limit)
{
    state_ = State::waiting;
    // A client may send its next request before the last answer is out, and its bytes then came in
    // with the previous read. They are already here, so waiting on the socket for them could last
    // until the time limit.
    if (buffer_.size() > 0) {
        return readRequest();
    }
    socketStream().expires_after(limit);
    stream_.async_read_some(buffer_.prepare(kReadChunkBytes),
                            [self = this->shared_from_this()](beast::error_code error, std::size_t size) {
                                // On an error the size is 0, so nothing is added. The bytes stay
                                // in buffer_, where the parser finds them as the beginning of the
                                // head.
                                self->buffer_.commit(size);
                                if (error) {
                                    return self->socketStream().close();
                                }
                                self->readRequest();
                            });
}

// The head first, so that the body's limit can follow the target.
template <class Stream>
void Session<Stream>::readRequest()
{
    state_ = State::busy;
    // What the last request on this connection left is cleared first: a request that fails before
    // its head is read would otherwise be logged with the earlier method and path.
    headOnly_ = false;
    keptRoom_ = false;
    method_.clear();
    path_.clear();
    // A parser serves one message, so each request gets a new one. buffer_ is kept, since it may
    // hold the start of this request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimitBytes);
    // The widest limit for now, as the target is not known yet. A head that declares a larger
    // length fails here already, and onRead answers it.
    parser_->body_limit(kLargestBodyBytes);
    socketStream().expires_after(server_.times().header);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                                if (error) {
                                    return self->onRead(error);
                                }
                                self->readBody();
                            });
}

template <class Stream>
void Session<Stream>::readBody()
{
    const http::request_header<>& head = parser_->get().base();
    method_ = std::string(head.method_string());
    const std::string_view target = head.target();
    // Without the query, so that the log lines made from path_ do not contain it; the handler gets
    // the whole target.
    path_ = std::string(target.substr(0, target.find('?')));
    // Set before the checks below, so that their refusals too are logged with the client rather
    // than the proxy.
    client_ = unmapped(server_.clientOf(peer_, joinedField(head, "X-Forwarded-For"))).to_string();
    // The head is judged before any of the body is read. A refusal closes the connection, so what
    // follows the head is dropped and not parsed as the next request.
    if (const std::optional<Refusal> refusal = badHead(head)) {
        return refuse(refusal->status, refusal->reason);
    }
    // Decided from the target and the authorization alone, while the body is still unread. The
    // result also frees the request's event stream from the limit per address, in answer().
    keptRoom_ = server_.handler().hasKeptRoom(target, head[http::field::authorization]);
    if (!keptRoomOnly_.empty() && !keptRoom_) {
        return refuse(http::status::service_unavailable, keptRoomOnly_);
    }
    const std::size_t limit = server_.handler().bodyLimit(target);
    const boost::optional<std::uint64_t> length = parser_->content_length();
    // A declared length is compared here, so that a body too large is refused before it is read. A
    // chunked body declares none; the limit set on the parser catches it as it grows, and the
    // handler below gives the same refusal.
    if (length && *length > limit) {
        return refuseLarge(limit);
    }
    parser_->body_limit(limit);
    // A new time limit for the body, so that a slow head does not use up the body's share.
    socketStream().expires_after(server_.times().body);
    http::async_read(
        stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            if (error == http::error::body_limit) {
                return self->refuseLarge(self->server_.handler().bodyLimit(self->parser_->get().target()));
            }
            self->onRead(error);
        });
}

template <class Stream>
void Session<Stream>::refuseLarge(std::size_t limit)
{
    refuse(http::status::payload_too_large,
           "the request's body is larger than " + std::to_string(limit / 1024) + " KiB");
}

template <class Stream>
void Session<Stream>::onRead(beast::error_code error)
{
    // Reached from the reading of the head, where kLargestBodyBytes was the limit in force; the
    // target's own limit is dealt with in readBody.
    if (error == http::error::body_limit) {
        return refuseLarge(kLargestBodyBytes);
    }
    if (error == http::error::header_limit) {
        return refuse(http::status::request_header_fields_too_large,
                      "the request's header is larger than 8 KiB");
    }
    if (error == http::error::partial_message) {
        return refuse(http::status::bad_request, "the request was cut short");
    }
    // The parser's errors share one category, and bad_target merely serves to name it. The errors
    // with answers of their own were taken above, so the rest means malformed input and gets a
    // 400. end_of_stream is the client closing between requests, which needs no answer.
    if (error && error.category() == beast::error_code(http::error::bad_target).category() &&
        error != http::error::end_of_stream) {
        return refuse(http::status::bad_request, "not an HTTP request");
    }
    // Here are the time limit, a reset and the client's ordinary close: nobody is left to answer,
    // or no request was made.
    if (error) {
        return socketStream().close();
    }
    http::request<http::string_body>& message = parser_->get();
    // HEAD is answered as GET, without the body.
    headOnly_ = message.method() == http::verb::head;
    requestVersion_ = message.version();
    answer(server_.handler().handle(requestOf(message)), message.keep_alive());
}

template <class Stream>
HttpRequest Session<Stream>::requestOf(http::request<http::string_body>& message)
{
    HttpRequest request;
    request.method = headOnly_ ? "GET" : method_;
    request.target = std::string(message.target());
    request.authorization = std::string(message[http::field::authorization]);
    request.body = std::move(message.body());
    request.origin = std::string(message[http::field::origin]);
    const std::string_view forwardedHost = message["X-Forwarded-Host"];
    const std::string_view host = message[http::field::host];
    // The forwarded host is believed only from a trusted proxy; from another peer the field is
    // ignored. Of a list "a, b" the first item, a, is taken, the host the browser asked for.
    request.host = std::string(server_.isTrustedProxy(peer_) && !forwardedHost.empty()
                                   ? trimmed(forwardedHost.substr(0, forwardedHost.find(',')))
                                   : host);
    request.acceptEncoding = joinedField(message, "Accept-Encoding");
    request.ifNoneMatch = joinedField(message, "If-None-Match");
    request.peer = client_;
    beast::error_code ignored;
    // Follows the client worked out above, not the socket: behind a trusted proxy on this machine
    // the peer is loopback while the client usually is not.
    fromLoopback_ = asio::ip::make_address(client_, ignored).is_loopback();
    request.fromLoopback = fromLoopback_;
    // Tells about this connection alone: when a proxy takes TLS from the browser and passes plain
    // HTTP on, it is false.
    request.overTls = !std::is_same_v<Stream, beast::tcp_stream>;
    return request;
}

template <class Stream>
void Session<Stream>::answer(HttpResponse response, bool keepAlive)
{
    if (response.events && !server_.stopping() && !headOnly_) {
        // Must be settled before the stream starts, because endEvents, lapse and a failed write of
        // the head all go by it when they give the stream back.
        streamCounted_ = !keptRoom_;
        if (streamCounted_ && !server_.takeStream(client_)) {
            streamCounted_ = false;
            // refuse() comes back to answer() with a response that has no events, so it goes no
            // deeper than this one step.
            return refuse(http::status::service_unavailable, "too many pages open from this address");
        }
        return startEvents(std::move(response.events), response.lapses);
    }
    // A HEAD request, or one that comes while the server stops, gets the head of an event stream
    // but no stream. The connection closes, as it would after a real one.
    if (response.events) {
        response.contentType = "text/event-stream";
        keepAlive = false;
    }
    if (response.later) {
        return answerLater(std::move(response.later), keepAlive);
    }
    server_.tell(method_, path_, client_, response.status, reasonOf(response));
    // This is where a busy session learns of the stop: the answer goes out complete, says that the
    // connection closes, and onWritten goes to finish.
    keepAlive_ = keepAlive && !stopping_ && !server_.stopping();
    response_ = {};
    response_.version(11);
    response_.result(static_cast<unsigned>(response.status));
    if (!response.contentType.empty()) {
        response_.set(http::field::content_type, response.contentType);
    }
    response_.set(http::field::cache_control, "no-store");
    response_.set("X-Content-Type-Options", "nosniff");
    // set replaces a field of the same name, so the handler's headers win over the defaults above,
    // Cache-Control among them.
    for (const auto& [name, value] : response.headers) {
        response_.set(name, value);
    }
    response_.body() = std::move(response.body);
    response_.keep_alive(keepAlive_);
    // HTTP/1.0 keeps a connection only when the answer says so.
    if (keepAlive_ && requestVersion_ < 11) {
        response_.set(http::field::connection, "keep-alive");
    }
    // Before the body is cleared for HEAD, so that Content-Length tells what GET would send: a
    // page of 512 bytes is announced as 512 and none of it follows.
    response_.prepare_payload();
    if (headOnly_) {
        response_.body().clear();
    }
    socketStream().expires_after(server_.times().body);
    http::async_write(
        stream_, response_,
        [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->onWritten(error); });
}

// The answer is made on the server's thread when it comes; until then the
// session waits, and the server's stop waits for it too. The caller's thread
// (the upload queue's) hands its hold on the session over to the server's
// thread, so that the session always ends there: its end changes the
// server's connections, which only the server's thread touches.
template <class Stream>
void Session<Stream>::answerLater(std::function<void(AnswerLater)> later, bool keepAlive)
{
    // Counts as work for the context, so that run() does not return while the answer is being made
    // elsewhere and this session has no read, write or timer pending.
    const auto waiting = asio::prefer(stream_.get_executor(), asio::execution::outstanding_work.tracked);
    later([self = this->shared_from_this(), waiting, keepAlive](std::function<HttpResponse()> make) mutable {
        // The session is moved out of the callback, so the callback may be called once; a second
        // call would post a null session. make itself runs on the server's thread, just before the
        // answer is written.
        asio::post(waiting, [self = std::move(self), make = std::move(make), keepAlive] {
            self->answer(make(), keepAlive);
        });
    });
}

// The head of an event stream has no length: its body ends when the
// connection does.
template <class Stream>
void Session<Stream>::startEvents(std::function<void(std::shared_ptr<EventChannel>)> events, bool lapses)
{
    server_.tell(method_, path_, client_, 200, {});
    streamHead_ = {};
    streamHead_.version(11);
    streamHead_.result(http::status::ok);
    streamHead_.set(http::field::content_type, "text/event-stream");
    streamHead_.set(http::field::cache_control, "no-store");
    streamHead_.keep_alive(false);
    // The head has a time limit like any answer. The limit is lifted once the stream runs, since a
    // stream may be silent for longer than that without being broken.
    socketStream().expires_after(server_.times().body);
    http::async_write(stream_, streamHead_,
                      [self = this->shared_from_this(), events = std::move(events), lapses](
                          beast::error_code error, std::size_t) {
                          if (error) {
                              // The handler has not been given a channel yet, so the stream is
                              // given back here, and channelClosed is not called for it.
                              if (self->streamCounted_) {
                                  self->server_.releaseStream(self->client_);
                              }
                              return self->socketStream().close();
                          }
                          self->streaming_ = true;
                          self->socketStream().expires_never();
                          // A read is kept pending for as long as the stream lasts: it is how a
                          // client's leaving is noticed while there are no events to write.
                          self->watchEvents();
                          self->ping();
                          if (lapses) {
                              // Queued before the handler gets its channel, so that the browser
                              // knows how long to wait before any event of the handler's reaches
                              // it.
                              self->queueEvent(kRetryEvent);
                              self->lapse_.expires_after(self->server_.times().stream);
                              self->lapse_.async_wait([self](beast::error_code waited) {
                                  // The wait may have run out just before endEvents cancelled it
                                  // and then comes without an error, so streaming_ is looked at as
                                  // well.
                                  if (!waited && self->streaming_) {
                                      self->lapse();
                                  }
                              });
                          }
                          // Last, when the stream can already take events: the handler may send
                          // from within this call, and queueEvent would drop what came before
                          // streaming_ was set.
                          events(std::make_shared<StreamChannel<Stream>>(self));
                      });
}

// Whatever the client sends on an event stream is dropped; its end ends the stream.
template <class Stream>
void Session<Stream>::watchEvents()
{
    stream_.async_read_some(asio::buffer(drained_),
                            [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                                if (error) {
                                    return self->endEvents();
                                }
                                self->watchEvents();
                            });
}

template <class Stream>
void Session<Stream>::ping()
{
    // Set again after each ping, so pings come at this interval whether or not other events are
    // sent. Where a client is gone without a word, the writes are what brings the failure to
    // light.
    pings_.expires_after(kEventStreamPing);
    pings_.async_wait([self = this->shared_from_this()](beast::error_code error) {
        if (!error && self->streaming_) {
            self->queueEvent(": ping\n\n");
            self->ping();
        }
    });
}

template <class Stream>
void Session<Stream>::queueEvent(const std::string& event)
{
    if (!streaming_) {
        return;
    }
    // A client that reads nothing is let go before its events pile up.
    if (events_.size() >= kMostQueuedEvents) {
        return endEvents();
    }
    events_.push_back(event);
    // One event in the queue means that no write was running, so one is started here. With more,
    // the handler of the running write takes the next: two writes on one stream at a time would
    // mix their bytes.
    if (events_.size() == 1) {
        writeEvent();
    }
}

template <class Stream>
void Session<Stream>::writeEvent()
{
    asio::async_write(stream_, asio::buffer(events_.front()),
                      [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                          if (error) {
                              return self->endEvents();
                          }
                          // Not before now, as the write used the string's own memory. For the
                          // same reason endEvents leaves the queue as it is when it closes the
                          // socket.
                          self->events_.pop_front();
                          if (!self->events_.empty() && self->streaming_) {
                              self->writeEvent();
                          }
                      });
}

template <class Stream>
void Session<Stream>::endEvents()
{
    // A failed read, a failed write, a full queue and the server's stop can each end the same
    // stream. The first one does the work, so the stream is given back once and the handler told
    // once.
    if (!streaming_) {
        return;
    }
    streaming_ = false;
    // The waits hold the session; unless they are cancelled, it would stay counted among the
    // connections until they ran out.
    pings_.cancel();
    lapse_.cancel();
    socketStream().close();
    if (streamCounted_) {
        server_.releaseStream(client_);
    }
    server_.handler().channelClosed();
}

// The stream's time is over: it ends, and its page, which opens it again at
// once, is still counted as open for a moment.
template <class Stream>
void Session<Stream>::lapse()
{
    // Cleared before the socket closes: the pending read then fails and calls endEvents, which
    // must find nothing to do, or the stream would be given back twice.
    streaming_ = false;
    returning_ = true;
    pings_.cancel();
    socketStream().close();
    // Given back at once, so that the page's new stream does not meet the limit because of the old
    // one.
    if (streamCounted_) {
        server_.releaseStream(client_);
    }
    // The wait is never longer than a stream's own time: with streams of 2 seconds it is 2 and not
    // 5. The session, and with it the connection's count, lasts until the wait ends.
    lapse_.expires_after(std::min<std::chrono::milliseconds>(kReturnTime, server_.times().stream));
    lapse_.async_wait([self = this->shared_from_this()](beast::error_code error) {
        self->returning_ = false;
        // On a cancelled wait, which is how stop() ends it, the handler is not told.
        if (!error) {
            self->server_.handler().channelClosed();
        }
    });
}

template <class Stream>
void Session<Stream>::refuse(http::status status, const std::string& reason)
{
    HttpResponse response;
    response.status = static_cast<int>(status);
    response.body = reason + "\n";
    // Never keeps the connection: a refusal often comes with part of the request unread, and those
    // bytes must not be taken for a new request.
    answer(std::move(response), false);
}

template <class Stream>
void Session<Stream>::onWritten(beast::error_code error)
{
    if (error) {
        return socketStream().close();
    }
    if (!keepAlive_) {
        return finish();
    }
    waitForRequest(server_.times().idle);
}

// Ends the connection after an answer: what the client still sends is read and
// dropped for a moment, so that closing does not reset the answer away.
template <class Stream>
void Session<Stream>::finish()
{
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        beast::error_code ignored;
        // Only the sending side is closed, which tells the client that the answer is complete
        // while drain can go on reading.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        socketStream().expires_after(kDrainTime);
        drain();
    } else {
        // The TLS shutdown sends the closing message and waits for the client's. The time limit
        // ends that wait when the client does not reply.
        socketStream().expires_after(kDrainTime);
        stream_.async_shutdown(
            [self = this->shared_from_this()](beast::error_code) { self->socketStream().close(); });
    }
}

template <class Stream>
void Session<Stream>::drain()
{
    stream_.async_read_some(asio::buffer(drained_),
                            [self = this->shared_from_this()](beast::error_code error, std::size_t size) {
                                self->drainedBytes_ += size;
                                // Two bounds hold together: 64 KiB in all, which takes at least 64
                                // reads of 1 KiB, and the time set once in finish, which later
                                // reads do not renew.
                                if (error || self->drainedBytes_ >= kDrainBytes) {
                                    return self->socketStream().close();
                                }
                                self->drain();
                            });
}

void Server::add(Connection* connection, const std::string& counted)
{
    connections_.insert(connection);
    if (!counted.empty()) {
        ++counts_[counted].connections;
    }
}

void Server::remove(Connection* connection, const std::string& counted)
{
    // Called from the session's destructor, so the pointer serves as a key alone and must not be
    // used to reach the session.
    connections_.erase(connection);
    if (!counted.empty()) {
        --counts_[counted].connections;
        forget(counted);
    }
}

bool Server::takeStream(const std::string& client)
{
    // Looking the address up makes an entry if there is none, so a refusal has to call forget, or
    // an address refused with nothing open would leave an empty entry behind.
    Counts& counts = counts_[client];
    if (counts.streams >= settings_.limits.streamsPerAddress) {
        forget(client);
        return false;
    }
    ++counts.streams;
    return true;
}

void Server::releaseStream(const std::string& client)
{
    // Needs an earlier takeStream for the same client that gave true: the count is unsigned, and
    // one release too many would wrap it to a huge number and bar the address.
    --counts_[client].streams;
    forget(client);
}

// Keeps counts_ as small as the number of addresses in use; without it the map would grow with
// each address that ever connected.
void Server::forget(const std::string& address)
{
    const auto found = counts_.find(address);
    if (found != counts_.end() && found->second.connections == 0 && found->second.streams == 0) {
        counts_.erase(found);
    }
}

bool Server::isTrustedProxy(const asio::ip::address& address) const
{
    return std::find(trusted_.begin(), trusted_.end(), unmapped(address)) != trusted_.end();
}

asio::ip::address Server::clientOf(const asio::ip::address& peer, std::string_view forwardedFor) const
{
    asio::ip::address client = unmapped(peer);
    // Read from the right, the end that the nearest proxy wrote. With trusted proxies P and Q,
    // peer P and the list "A, B, Q": the client is P, then Q, then B, and there it stops, because
    // B is not trusted and what B says of A is only its claim.
    while (isTrustedProxy(client) && !trimmed(forwardedFor).empty()) {
        const std::size_t comma = forwardedFor.rfind(',');
        const std::string_view hop =
            trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
        forwardedFor = forwardedFor.substr(0, comma == std::string_view::npos ? 0 : comma);
        beast::error_code error;
        const asio::ip::address forwarded = asio::ip::make_address(std::string(hop), error);
        // An item that is no address, an empty one included, ends the walk, and the last address
        // understood stands as the client.
        if (error) {
            break;
        }
        client = unmapped(forwarded);
    }
    return client;
}

void Server::tell(const std::string& method, const std::string& path, const std::string& client, int status,
                  const std::string& reason)
{
    const std::string line = std::to_string(status) + " to " + method + " " + path + " from " + client +
                             (reason.empty() ? "" : ": " + reason);
    // A 429 is sorted here and not with the other 4xx below. It and 503 mean that a limit was met
    // and are warnings; other answers from 500 up are errors.
    if (status >= 500 || status == 429) {
        const LogPriority priority =
            status == 503 || status == 429 ? LogPriority::warning : LogPriority::error;
        // The second argument names the client for 429 alone: two clients that get the same 503
        // give the same text there, while the full line still says who asked for what.
        log_.trouble(priority, std::to_string(status) + " " + reason + (status == 429 ? " " + client : ""),
                     line);
    } else if (status >= 400 && status != 404) {
        log_.sayOnce(LogPriority::warning, std::to_string(status) + " " + client, "refused: " + line);
    } else if (log_.everyRequest()) {
        log_.say(LogPriority::info, line);
    }
}

// A context of the certificate and key, or why there is none.
std::string Server::useTls()
{
    // Built apart from tls_ and put in its place at the very end, so that a failure at any step
    // leaves the context in use untouched. reloadTls relies on this.
    auto tls = std::make_shared<ssl::context>(ssl::context::tls_server);
    tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    // TLS 1.2 with forward secrecy and AEAD only, and TLS 1.3, the server's
    // order first: what browsers of the last years all speak.
    SSL_CTX* native = tls->native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_set_cipher_list(native, kTls12Suites) != 1 ||
        SSL_CTX_set_ciphersuites(native, kTls13Suites) != 1) {
        return "the TLS library takes none of the suites the server offers";
    }
    beast::error_code error;
    tls->use_certificate_chain_file(settings_.tlsCertificate, error);
    if (error) {
        return "cannot use the certificate " + settings_.tlsCertificate + ": " + error.message();
    }
    tls->use_private_key_file(settings_.tlsKey, ssl::context::pem, error);
    if (error) {
        return "cannot use the key " + settings_.tlsKey + ": " + error.message();
    }
    // Possible only after both files are loaded. A pair that does not match is reported here, at
    // the start or the reload, rather than as a failed handshake for each client.
    if (SSL_CTX_check_private_key(native) != 1) {
        return "the key " + settings_.tlsKey + " is not the certificate's";
    }
    tls_ = std::move(tls);
    return {};
}

// A renewed certificate (SIGHUP) serves the connections that come after; the
// old one goes on when the new files cannot be used.
void Server::reloadTls()
{
    if (!tls_) {
        log_.say(LogPriority::notice, "SIGHUP: no certificate to read again (the server speaks HTTP)");
        return;
    }
    if (const std::string error = useTls(); !error.empty()) {
        log_.trouble(LogPriority::error, "certificate", error + "; the certificate read before serves on");
        return;
    }
    log_.say(LogPriority::notice, "read the certificate " + settings_.tlsCertificate + " again");
}

std::string Server::listen()
{
    // Before the first connection, since onAccepted asks isTrustedProxy about each peer. One bad
    // entry stops the server from starting and is named as it was written.
    for (const std::string& proxy : settings_.trustedProxies) {
        beast::error_code error;
        trusted_.push_back(unmapped(asio::ip::make_address(proxy, error)));
        if (error) {
            return "not an address of a proxy: " + proxy;
        }
    }
    if (!settings_.tlsCertificate.empty()) {
        if (std::string error = useTls(); !error.empty()) {
            return error;
        }
    }
    beast::error_code error;
    // Every address: IPv6 and IPv4 on one socket where the system has IPv6.
    const bool everywhere = settings_.address.empty();
    const asio::ip::address address = everywhere ? asio::ip::address(asio::ip::address_v6::any())
                                                 : asio::ip::make_address(settings_.address, error);
    if (error) {
        return "not an address to listen on: " + settings_.address;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(settings_.port));
    acceptor_.open(endpoint.protocol(), error);
    // A system without IPv6 fails at opening the socket, and IPv4 is tried then. An address that
    // was set gets no such second try.
    if (error && everywhere) {
        endpoint = tcp::endpoint(asio::ip::address_v4::any(), endpoint.port());
        acceptor_.open(endpoint.protocol(), error);
    }
    // The options must be set before bind to have an effect. Each step from here on runs only if
    // those before it went well, so the error reported is the first one.
    if (!error && endpoint.address().is_v6() && everywhere) {
        acceptor_.set_option(asio::ip::v6_only(false), error);
    }
    if (!error) {
        // Lets a restarted server bind its port while connections of the one before are still in
        // their closing wait.
        acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        acceptor_.bind(endpoint, error);
    }
    if (!error) {
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return "cannot listen on port " + std::to_string(settings_.port) + ": " + error.message();
    }
    // Read from the socket, not from the settings: with port 0 the system picks a free one, and
    // this is how the caller learns which.
    port_ = acceptor_.local_endpoint().port();
    return {};
}

void Server::run()
{
    signals_.async_wait([this](beast::error_code error, int) {
        if (!error) {
            stop();
        }
    });
    // A signal wait is good for one signal, so the handler sets the next one. It refers to this
    // local variable, which is sound because run() does not return before the context has run out
    // of work.
    std::function<void(beast::error_code, int)> reload = [this, &reload](beast::error_code error, int) {
        if (!error) {
            reloadTls();
            reloads_.async_wait(reload);
        }
    };
    reloads_.async_wait(reload);
    accept();
    // Returns when no work is left: after stop() has closed the acceptor and cancelled the waits,
    // and the last session and the last late answer are done.
    context_.run();
}

void Server::stop()
{
    // Before anything is closed: the aborted accept still calls onAccepted, which must see this
    // flag, or it would take the error for a passing one and start the pause.
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    acceptPause_.cancel();
    // This wait would otherwise stay pending for good and keep run() from returning.
    reloads_.cancel();
    // A connection removes itself when it ends, so stop a copy of the set.
    const std::vector<Connection*> open(connections_.begin(), connections_.end());
    for (Connection* connection : open) {
        connection->stop();
    }
}

void Server::accept()
{
    acceptor_.async_accept(
        [this](beast::error_code error, tcp::socket socket) { onAccepted(error, std::move(socket)); });
}

// Past the limits a connection is refused, but for the room kept: there it
// serves only requests with kept room (the teacher's).
void Server::onAccepted(beast::error_code error, tcp::socket socket)
{
    if (stopping_) {
        return;
    }
    if (error) {
        // Out of descriptors, for one: wait a moment rather than spin.
        acceptPause_.expires_after(kAcceptPause);
        acceptPause_.async_wait([this](beast::error_code waited) {
            if (!waited) {
                accept();
            }
        });
        return;
    }
    beast::error_code ignored;
    // unmapped before the proxy check and the counting, so that both see the same form as the
    // settings and the keys in counts_.
    const asio::ip::address peer = unmapped(socket.remote_endpoint(ignored).address());
    // An answer goes out whole at once, not held back for the client's ack.
    socket.set_option(tcp::no_delay(true), ignored);
    const ConnectionLimits& limits = settings_.limits;
    // An empty address means that this connection is not counted per address: all clients behind a
    // trusted proxy share its address and would use up one limit together. The total still counts
    // it.
    const std::string address = isTrustedProxy(peer) ? std::string() : peer.to_string();
    const auto counted = counts_.find(address);
    const std::size_t fromAddress =
        address.empty() || counted == counts_.end() ? 0 : counted->second.connections;
    const std::string from = " (from " + peer.to_string() + ")";
    // The sizes do not include the new connection yet. With most 100 and keptRoom 4, one that
    // finds 99 open is served in full, one that finds 100 to 103 serves requests with kept room
    // alone, and one that finds 104 is refused.
    if (connections_.size() >= limits.most + limits.keptRoom) {
        log_.trouble(LogPriority::warning, kTooManyClients,
                     std::string(kTooManyClients) + ", " + std::to_string(connections_.size()) +
                         ": a connection refused" + from);
        refuseConnection(std::move(socket), kTooManyClients);
    } else if (fromAddress >= limits.perAddress + limits.keptPerAddress) {
        log_.trouble(LogPriority::warning, "connections " + address,
                     std::string(kTooManyFromAddress) + ", " + std::to_string(fromAddress) +
                         ": a connection refused" + from);
        refuseConnection(std::move(socket), kTooManyFromAddress);
    } else {
        // An empty string means no restriction. Otherwise the text is both the sign that the
        // connection is in the kept room and the reason readBody gives when it refuses; when both
        // limits are passed, the total is named.
        const std::string keptRoomOnly = connections_.size() >= limits.most ? kTooManyClients
                                         : fromAddress >= limits.perAddress ? kTooManyFromAddress
                                                                            : "";
        startSession(std::move(socket), peer, address, keptRoomOnly);
    }
    // The next accept is set after this connection was added or refused, so each decision sees the
    // counts that the one before it left.
    accept();
}

void Server::startSession(tcp::socket socket, const asio::ip::address& peer, std::string counted,
                          std::string keptRoomOnly)
{
    // The temporary shared_ptr is gone after this statement; the handler that start() leaves
    // pending is what keeps the session alive.
    if (tls_) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        // A stream holds its own reference to the context it began with.
        std::make_shared<Session<TlsStream>>(*this, TlsStream(beast::tcp_stream(std::move(socket)), *tls_),
                                             peer, std::move(counted), std::move(keptRoomOnly))
            ->start();
    } else {
        std::make_shared<Session<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)), peer,
                                                     std::move(counted), std::move(keptRoomOnly))
            ->start();
    }
}

// Over a limit a client is told so in plain HTTP and the connection closed.
void Server::refuseConnection(tcp::socket socket, std::string_view reason)
{
    // With TLS the client expects a handshake, and plain text would be noise to it. The socket is
    // a local object here and closes on return, without a word.
    if (tls_) {
        return;
    }
    // Socket and text are shared with the handler, as both must last until the write is done and
    // this function returns long before that. The connection never enters connections_, so it
    // takes up none of the room it was refused.
    auto refused = std::make_shared<tcp::socket>(std::move(socket));
    auto text = std::make_shared<std::string>(refusalBeforeRequest(reason));
    asio::async_write(*refused, asio::buffer(*text), [refused, text](beast::error_code, std::size_t) {
        beast::error_code ignored;
        refused->shutdown(tcp::socket::shutdown_both, ignored);
    });
}

}  // namespace

OpenedServer openHttpServer(const ListenSettings& settings, RequestHandler& handler, ServerLog& log)
{
    // The settings are copied into the server, but handler and log are held by reference and must
    // outlive it.
    auto server = std::make_unique<Server>(settings, handler, log);
    std::string error = server->listen();
    if (!error.empty()) {
        // Either a server that listens already, with an empty error, or no server and the reason.
        // Connections are accepted only once run() is called.
        return {nullptr, std::move(error)};
    }
    return {std::move(server), {}};
}
