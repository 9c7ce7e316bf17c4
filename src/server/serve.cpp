// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/serve.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "host/class_texts_file.h"
#include "host/file_bytes.h"
#include "host/local_time.h"
#include "host/program_folder.h"
#include "report/report_text.h"
#include "server/class_server.h"
#include "server/folder_store.h"
#include "server/http_server.h"
#include "server/qr_code.h"
#include "server/teacher_key.h"

namespace {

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
    if (::getifaddrs(&interfaces) != 0) {
        return found;
    }
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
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
        hosts.push_back(options.listen.find(':') == std::string::npos ? options.listen
                                                                      : "[" + options.listen + "]");
    } else {
        hosts = reachableAddresses();
    }
    if (hosts.empty()) {
        hosts.emplace_back("127.0.0.1");
    }
    return hosts;
}

// The web edition: beside the program in a build tree, else where it is installed.
std::optional<std::string> studentsPage()
{
    for (const std::filesystem::path& page :
         {programFolder() / "../web/quorvane.html", std::filesystem::path(QUORVANE_INSTALLED_PAGE)}) {
        if (std::FILE* file = std::fopen(page.c_str(), "rb")) {
            std::optional<std::string> bytes = readBytes(file);
            std::fclose(file);
            return bytes;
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::optional<std::string> bytes = file ? readBytes(file) : std::nullopt;
    if (file) {
        std::fclose(file);
    }
    const int error = bytes ? store.keepTexts(*bytes) : errno;
    if (error != 0) {
        err << "quorvane: cannot keep the texts of " << path << ": " << std::strerror(error) << "\n";
        return false;
    }
    return true;
}

}  // namespace

int runServe(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    // A closed standard output or a client gone must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    FolderStore store(options.folder, options.limits);
    if (const std::string error = store.open(); !error.empty()) {
        err << "quorvane: " << error << "\n";
        return kServeFailed;
    }
    const TeacherKey key = teacherKeyOf(options.folder);
    if (key.key.empty()) {
        err << "quorvane: " << key.error << "\n";
        return kServeFailed;
    }
    if (!options.texts.empty() && !tookTexts(options.texts, store, err)) {
        return kServeBadTexts;
    }
    std::optional<std::string> page = studentsPage();
    if (!page) {
        err << "quorvane: the web edition (quorvane.html) is not installed beside this program; the "
               "students' "
               "address answers that it is missing\n";
    }
    ClassServer classServer(store, key.key, std::move(page), printableFileName(options.folder), [] {
        const CalendarTime now = localCalendarTime(wallClockUs());
        return ReportTime{now.year, now.month, now.day, now.hour, now.minute};
    });
    const ListenSettings settings{options.listen, options.port, options.tlsCertificate, options.tlsKey};
    OpenedServer opened = openHttpServer(settings, classServer);
    if (!opened.server) {
        err << "quorvane: " << opened.error << "\n";
        return kServeFailed;
    }
    const char* scheme = options.tlsCertificate.empty() ? "http://" : "https://";
    const int port = opened.server->port();
    const std::vector<std::string> hosts = studentAddresses(options);
    for (const std::string& host : hosts) {
        out << "students: " << scheme << host << ':' << port << "/\n";
    }
    out << "teacher: " << scheme << hosts.front() << ':' << port << "/teacher#" << key.key << "\n";
    std::ostringstream first;
    first << scheme << hosts.front() << ':' << port << '/';
    out << qrCodeText(first.str()) << std::flush;
    opened.server->run();
    return 0;
}
