// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/serve.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include "host/class_texts_file.h"
#include "report/escaped_text.h"
#include "server/class_server.h"
#include "server/folder_store.h"
#include "server/http_server.h"
#include "server/qr_code.h"
#include "server/server_log.h"
#include "server/teacher_key.h"
#include "system/file_bytes.h"
#include "system/local_time.h"
#include "system/program_folder.h"

namespace {

// The web edition and the texts file are read whole.
constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

// Empty and the two wildcard addresses tell the server where to listen but are nothing a student
// could open, so studentAddresses lists the machine's own addresses for them.
bool isEveryAddress(const std::string& address)
{
    return address.empty() || address == "0.0.0.0" || address == "::";
}

// An IPv6 address as an address's host writes it.
std::string bracketed(std::string_view address)
{
    std::string host(1, '[');
    host.append(address);
    host.push_back(']');
    return host;
}

// The range is fe80::/10: the first byte in full and the top two bits of the second. So fe80 to
// febf match, and fec0 does not, since 0xc0 & 0xc0 is 0xc0.
bool isLinkLocal(const in6_addr& address)
{
    return address.s6_addr[0] == 0xfe && (address.s6_addr[1] & 0xc0) == 0x80;
}

// The machine's addresses that another machine can reach: not the loopback,
// nor IPv6's link-local ones, which an address needs a zone for.
std::vector<std::string> reachableAddresses()
{
    std::vector<std::string> found;
    ifaddrs* interfaces = nullptr;
    // A failure is not reported: the empty list makes studentAddresses fall back to the loopback.
    if (::getifaddrs(&interfaces) != 0) {
        return found;
    }
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address is listed with a null pointer, which must be skipped
        // before its family is read.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127 &&
                ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) != nullptr) {
                found.emplace_back(text);
            }
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            // IPv4-mapped addresses are left out too, as an IPv4 address is found by the branch
            // above in its plain form.
            if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) && !isLinkLocal(v6->sin6_addr) &&
                !IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) &&
                ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) != nullptr) {
                found.push_back(bracketed(text));
            }
        }
    }
    ::freeifaddrs(interfaces);
    return found;
}

// Where students reach the server: the address it listens on, or every
// address of the machine; the loopback when there is no other.
std::vector<std::string> studentAddresses(const ServeOptions& options)
{
    std::vector<std::string> hosts;
    if (!isEveryAddress(options.listen)) {
        // A colon marks an IPv6 address, which needs brackets so that its colons are not taken for
        // the one before the port: "::1" becomes "[::1]".
        hosts.push_back(options.listen.find(':') == std::string::npos ? options.listen
                                                                      : "[" + options.listen + "]");
    } else {
        hosts = reachableAddresses();
    }
    // The list returned is never empty; runServe and printTeacherAddress rely on that when they
    // call front().
    if (hosts.empty()) {
        hosts.emplace_back("127.0.0.1");
    }
    return hosts;
}

// The web edition: the one given, else beside the program in a build tree,
// else where it is installed.
std::optional<std::string> studentsPage(const std::string& given)
{
    // A page that was given is the only candidate: when it cannot be read, the built-in places are
    // not tried, and runServe can report the failure.
    const std::vector<std::filesystem::path> pages =
        given.empty() ? std::vector<std::filesystem::path>{programFolder() / "../web/quorvane.html",
                                                           std::filesystem::path(QUORVANE_INSTALLED_PAGE)}
                      : std::vector<std::filesystem::path>{given};
    // The first candidate that can be read wins; why an earlier one failed is not passed on.
    for (const std::filesystem::path& page : pages) {
        RegularFileBytes read = readRegularFile(page, kWholeFile, Links::followed);
        if (read.bytes) {
            return std::move(read.bytes);
        }
    }
    return std::nullopt;
}

// The texts file given at the start, checked as --texts checks it, becomes the
// class's texts file.
bool tookTexts(const std::string& path, ScoreStore& store, std::ostream& err)
{
    if (!loadClassTexts(path, err)) {
        return false;
    }
    // The check above yields no bytes here, so the file is read again for the store to keep.
    const RegularFileBytes read = readRegularFile(path, kWholeFile, Links::followed);
    // Three outcomes become one errno: what keepTexts returns when the file was read, EINVAL when
    // it is not a regular file, otherwise the error of the read.
    const int error = read.bytes ? store.keepTexts(*read.bytes) : read.notRegular ? EINVAL : read.error;
    if (error != 0) {
        err << "quorvane: cannot keep the texts of " << path << ": " << std::strerror(error) << "\n";
        return false;
    }
    return true;
}

// A class's code goes in the students' address as it is.
bool isClassCode(const std::string& code)
{
    // The allowed characters need no percent-encoding in a query, which is why studentsAddress can
    // append the code unchanged. An empty code passes as well, since it holds no forbidden
    // character; it means that uploads need none.
    constexpr std::size_t kLongestCode = 64;
    return code.size() <= kLongestCode &&
           code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
               std::string::npos;
}

// `host` must already have its brackets if it is IPv6, as studentAddresses gives it. The result
// ends in '/', so callers append "teacher" or "?code=..." directly. A certificate in the options
// is what makes it https.
std::string addressOf(const ServeOptions& options, const std::string& host, int port)
{
    return (options.tlsCertificate.empty() ? "http://" : "https://") + host + ':' + std::to_string(port) +
           '/';
}

// Without a class code the address stays bare, with no empty "?code=" at its end. The same text
// goes into the printed line and the QR code.
std::string studentsAddress(const ServeOptions& options, const std::string& host, int port)
{
    return addressOf(options, host, port) + (options.classCode.empty() ? "" : "?code=" + options.classCode);
}

// The cast cuts off fractions of a millisecond: 2.5 seconds give 2500, but 0.0004 seconds give 0.
std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

ListenSettings listenSettings(const ServeOptions& options)
{
    ListenSettings settings;
    settings.address = options.listen;
    settings.port = options.port;
    settings.tlsCertificate = options.tlsCertificate;
    settings.tlsKey = options.tlsKey;
    settings.trustedProxies = options.trustedProxies;
    // These are filled by position, in the order idle, header, body, stream. All four have the
    // same type, so the compiler would not notice two of them swapped.
    settings.times = {milliseconds(options.idleTime), milliseconds(options.headerTime),
                      milliseconds(options.bodyTime), milliseconds(options.streamTime)};
    return settings;
}

// Any word other than "info" and "warning" gives notice, so a misspelt level is not refused here.
LogPriority mostSaid(const std::string& level)
{
    return level == "info"      ? LogPriority::info
           : level == "warning" ? LogPriority::warning
                                : LogPriority::notice;
}

// `serve --teacher-address FOLDER`: the teacher's address from the key the
// folder keeps, for the administrator of a server that runs as a service.
int printTeacherAddress(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    // keptTeacherKey only reads; teacherKeyOf would make a key where there is none, and this
    // command is to change nothing in the folder.
    const TeacherKey key = keptTeacherKey(options.folder);
    if (key.key.empty()) {
        err << "quorvane: " << key.error << "\n";
        return kServeFailed;
    }
    // No server is opened here, so the port is the one in the options, while runServe prints the
    // port its server reports. Of several addresses only the first is used.
    out << addressOf(options, studentAddresses(options).front(), options.port) << "teacher#" << key.key
        << "\n";
    return 0;
}

}  // namespace

int runServe(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    // This comes before anything is opened or printed, because the code is put into the addresses
    // without escaping.
    if (!isClassCode(options.classCode)) {
        err << "quorvane: a class's code is letters, digits, '-' and '_', up to 64\n";
        return kServeFailed;
    }
    // The command ends here, before the store is opened and a port is taken, so it does not start
    // a second server.
    if (options.teacherAddress) {
        return printTeacherAddress(options, out, err);
    }
    // A closed standard output or a client gone must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    ServerLog log(err, standardErrorIsJournal(), mostSaid(options.log));
    // The store is opened before the key is asked for: teacherKeyOf writes its file into this same
    // folder and does not create the folder itself.
    FolderStore store(options.folder, options.limits);
    if (const std::string error = store.open(); !error.empty()) {
        log.say(LogPriority::error, error);
        return kServeFailed;
    }
    const TeacherKey key = teacherKeyOf(options.folder);
    if (key.key.empty()) {
        log.say(LogPriority::error, key.error);
        return kServeFailed;
    }
    // The texts need the opened store, as tookTexts hands it the bytes. It has its own exit
    // status, so that a caller can tell this failure from the others.
    if (!options.texts.empty() && !tookTexts(options.texts, store, err)) {
        return kServeBadTexts;
    }
    std::optional<std::string> page = studentsPage(options.page);
    // A page asked for by name must be readable or the start fails. When only the usual places
    // were searched, the server starts without a page and warns.
    if (!page && !options.page.empty()) {
        log.say(LogPriority::error, "cannot read the web edition " + printableFileName(options.page));
        return kServeFailed;
    }
    if (!page) {
        log.say(LogPriority::warning,
                "the web edition (quorvane.html) is not installed beside this program; the students' address "
                "answers that it is missing");
    }
    // The page is moved from here, so `page` must not be used below. The function passed in gives
    // the local wall-clock time, cut to the minute, afresh at each call.
    ClassServer classServer(
        store, key.key, std::move(page), printableFileName(options.folder),
        [] {
            const CalendarTime now = localCalendarTime(wallClockUs());
            return ReportTime{now.year, now.month, now.day, now.hour, now.minute};
        },
        options.classCode);
    // Set before the HTTP server is opened, because ServerLog stores and reads its listener
    // without its lock. The listener holds a reference, so `classServer` must outlive the last
    // call to trouble.
    log.onTrouble([&classServer](const std::string& line) { classServer.heardOfTrouble(line); });
    OpenedServer opened = openHttpServer(listenSettings(options), classServer, log);
    if (!opened.server) {
        log.say(LogPriority::error, opened.error);
        return kServeFailed;
    }
    // The addresses carry the port of the opened server, so they can be printed only after it has
    // opened.
    const int port = opened.server->port();
    const std::vector<std::string> hosts = studentAddresses(options);
    for (const std::string& host : hosts) {
        out << "students: " << studentsAddress(options, host, port) << "\n";
    }
    // The key goes to a terminal only: a log (the journal) keeps what it is given.
    out << "teacher: " << addressOf(options, hosts.front(), port) << "teacher"
        << (::isatty(STDOUT_FILENO) == 1 ? "#" + key.key
                                         : " (its key: quorvane serve --teacher-address FOLDER)")
        << "\n";
    // The QR code holds the first address only, and colour codes are written only to a terminal.
    // The flush matters because run() does not return until the server stops: buffered addresses
    // would stay unseen while it serves.
    out << qrCodeText(studentsAddress(options, hosts.front(), port), ::isatty(STDOUT_FILENO) == 1)
        << std::flush;
    log.say(LogPriority::notice, "serving " + printableFileName(options.folder) + " on port " +
                                     std::to_string(port) +
                                     (options.tlsCertificate.empty() ? " (HTTP)" : " (HTTPS)"));
    // Blocks for as long as the server serves; the "stopped" line follows once it returns.
    opened.server->run();
    log.say(LogPriority::notice, "stopped");
    return 0;
}
