// SPDX-License-Identifier: GPL-3.0-or-later
// The class server under load, on the loopback only: CLIENTS simulated pages
// (30 by default) each upload distinct score files over one kept-open
// connection, UPLOADS in all (100 000 by default); prints the time from
// request to answer (median, p99, worst), the uploads a second and the
// server's memory at the start and every tenth of the run, and the CPU time
// it used. ATTACK runs meanwhile from another loopback address than the
// uploads' (127.0.0.2): `slowloris` (slowhttptest, 1000 connections sending
// their heads a line at a time from 127.0.0.1) or `streams` (520 pages'
// streams held from 127.0.0.9); `none` by default.
//   class_server QUORVANE_BINARY FOLDER [CLIENTS] [UPLOADS] [ATTACK]
// FOLDER must not exist; it is left with the files for a look.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// A login of six letters and digits for upload n: every file its own name.
std::string loginOf(long n)
{
    static constexpr char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string login;
    for (int k = 0; k < 6; ++k) {
        login += kSymbols[n % 36];
        n /= 36;
    }
    return login;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// The CPU time the process has used, user and system, in seconds.
std::pair<double, double> cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped) {
        fields >> field;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    const auto ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return {user / ticks, system / ticks};
}

// Starts the attack; returns what ends it.
std::function<void()> startAttack(const std::string& attack, int port, const std::string& folder)
{
    if (attack == "slowloris") {
        const std::string pidFile = folder + ".attack";
        const std::string command =
            "slowhttptest -c 1000 -H -i 5 -r 200 -x 24 -p 3 -l 3600 -u http://127.0.0.1:" +
            std::to_string(port) + "/ >/dev/null 2>&1 & echo $! >'" + pidFile + "'";
        std::system(command.c_str());
        std::this_thread::sleep_for(std::chrono::seconds(5));  // its connections made
        return [pidFile] {
            std::ifstream pid(pidFile);
            long tool = 0;
            pid >> tool;
            if (tool > 0) {
                ::kill(static_cast<pid_t>(tool), SIGTERM);
            }
        };
    }
    std::vector<int> held;
    if (attack == "streams") {
        for (int k = 0; k < 520; ++k) {
            held.push_back(connectTo(port, "127.0.0.9"));
            sendAll(held.back(), "GET /pages HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
    }
    return [held] {
        for (const int socket : held) {
            ::close(socket);
        }
    };
}

double percentile(std::vector<double>& sorted, double share)
{
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::filesystem::exists(argv[2])) {
        std::fprintf(stderr,
                     "usage: class_server QUORVANE_BINARY FOLDER [CLIENTS] [UPLOADS] "
                     "[none|slowloris|streams] (FOLDER new)\n");
        return 2;
    }
    const int clients = argc > 3 ? std::atoi(argv[3]) : 30;
    const long uploads = argc > 4 ? std::atol(argv[4]) : 100000;
    const std::string attack = argc > 5 ? argv[5] : "none";
    ServerProcess server(argv[2], {}, argv[1]);
    const std::function<void()> endAttack = startAttack(attack, server.port(), argv[2]);
    std::atomic<long> next{0};
    std::atomic<long> failed{0};
    std::mutex lock;
    std::vector<double> latenciesMs;
    latenciesMs.reserve(static_cast<std::size_t>(uploads));
    std::vector<std::pair<long, long>> memory = {{0, residentKib(server.pid())}};  // uploads done, KiB
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&] {
            int socket = connectTo(server.port(), "127.0.0.2");
            std::vector<double> mine;
            for (long n = next++; n < uploads; n = next++) {
                const std::string file =
                    scoreFileOf(loginOf(n), std::string("OP") + static_cast<char>('A' + n % 6));
                const std::string request = "POST /scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                            std::to_string(file.size()) + "\r\n\r\n" + file;
                const auto sent = Clock::now();
                sendAll(socket, request);
                const HttpAnswer answer = readOneAnswer(socket);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (answer.status != 201) {
                    ++failed;
                    ::close(socket);
                    socket = connectTo(server.port(), "127.0.0.2");
                }
                if ((n + 1) % (uploads / 10) == 0) {
                    const std::lock_guard guard(lock);
                    memory.emplace_back(n + 1, residentKib(server.pid()));
                }
            }
            ::close(socket);
            const std::lock_guard guard(lock);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    endAttack();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::sort(memory.begin(), memory.end());
    std::printf("attack: %s\n", attack.c_str());
    std::printf("%d clients, %ld uploads in %.1f s: %.0f uploads/s, %ld not answered 201\n", clients, uploads,
                seconds, static_cast<double>(uploads) / seconds, failed.load());
    std::printf("request to answer: median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.99), latenciesMs.back());
    const auto [user, system] = cpuSeconds(server.pid());
    std::printf("server CPU: %.1f s user, %.1f s system, %.0f us an upload\n", user, system,
                (user + system) * 1e6 / static_cast<double>(uploads));
    for (const auto& [done, kib] : memory) {
        std::printf("server memory after %ld uploads: %ld KiB\n", done, kib);
    }
    return server.stop(SIGTERM) == 0 && failed == 0 ? 0 : 1;
}
