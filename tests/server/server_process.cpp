// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/server_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the real server as a child process, learns its port and key from what it prints, and
// gives tests blocking sockets to talk to it. One request goes from requestOf to askServer, which
// connects, sends, reads to the end and has answerOf take the answer apart; connectTo, sendAll,
// readUntil and readOneAnswer serve connections that stay open. runProgram runs the other commands
// through the shell and collects their output. The limit below is for each wait for more bytes,
// not for a whole start or answer.
constexpr int kStartSeconds = 60;

// The next line the child prints, or empty at its end.
std::string readLine(int pipe)
{
    std::string line;
    char character = 0;
    while (true) {
        pollfd waiting{pipe, POLLIN, 0};
        // The time starts anew for each byte. A timeout, the end of the pipe and an error all
        // return what has come so far, so an empty result can also be a blank line; the
        // constructor stops reading at either.
        if (::poll(&waiting, 1, kStartSeconds * 1000) <= 0 || ::read(pipe, &character, 1) != 1) {
            return line;
        }
        if (character == '\n') {
            return line;
        }
        line += character;
    }
}

}  // namespace

ServerProcess::ServerProcess(const std::string& folder, const std::vector<std::string>& options,
                             const std::string& binary)
{
    std::vector<std::string> args = {binary, "serve", folder, "--port", "0", "--listen", "127.0.0.1"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int output[2] = {-1, -1};
    if (::pipe(output) != 0) {
        throw std::runtime_error("no pipe");
    }
    log_ = folder + ".log";
    const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(log, STDERR_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(log);
    for (std::string line = readLine(output[0]); !line.empty(); line = readLine(output[0])) {
        printed_ += line + "\n";
        const std::string teacher = "teacher: ";
        const std::string host = "://127.0.0.1:";
        if (line.starts_with(teacher) && line.find(host) != std::string::npos) {
            port_ = std::stoi(line.substr(line.find(host) + host.size()));
            key_ = readFile(folder + "/.teacher-key");
            key_ = key_.substr(0, key_.find('\n'));
            break;
        }
    }
    // The QR code follows; the pipe stays open so that printing never blocks.
    std::thread([pipe = output[0]] {
        char drained[256];
        while (::read(pipe, drained, sizeof drained) > 0) {
        }
        ::close(pipe);
    }).detach();
    if (port_ == 0) {
        throw std::runtime_error("the server did not start: " + printed_);
    }
}

ServerProcess::~ServerProcess()
{
    // After stop() the pid is -1, and kill with -1 would signal every process it may reach.
    if (pid_ > 0) {
        stop(SIGKILL);
    }
}

int ServerProcess::stop(int signal)
{
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once waited for, the number may be given to another process, so it is forgotten.
    pid_ = -1;
    // An end by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::logged() const
{
    return readFile(log_);
}

int connectTo(int port, const char* from)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // Bound only when asked: the system's own choice reuses ports more freely.
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        (source.sin_addr.s_addr != htonl(INADDR_LOOPBACK) &&
         ::bind(socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0)) {
        ::close(socket);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

std::string readUntil(int socket, const std::string& text, int seconds)
{
    std::string read;
    char character = 0;
    // Reading byte by byte stops right behind the text, so what follows stays in the socket for
    // the next call.
    while (read.find(text) == std::string::npos) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, seconds * 1000) <= 0 || ::recv(socket, &character, 1, 0) != 1) {
            return read;
        }
        read += character;
    }
    return read;
}

std::string readUntilClosed(int socket, int seconds)
{
    std::string read;
    char buffer[4096];
    while (true) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, seconds * 1000) <= 0) {
            return read;
        }
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        // Zero is the peer's close and a negative number an error; both end the reading with what
        // has come.
        if (got <= 0) {
            return read;
        }
        read.append(buffer, static_cast<std::size_t>(got));
    }
}

HttpAnswer answerOf(const std::string& raw)
{
    HttpAnswer answer;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || headEnd == std::string::npos) {
        return answer;
    }
    // "HTTP/1.1 " has nine characters, so "HTTP/1.1 201 Created" gives 201.
    answer.status = std::stoi(raw.substr(9, 3));
    answer.head = raw.substr(0, headEnd);
    answer.body = raw.substr(headEnd + 4);
    return answer;
}

void sendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes. MSG_NOSIGNAL makes a closed peer an error here
        // instead of a SIGPIPE that would end the test program.
        const ssize_t written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

HttpAnswer readOneAnswer(int socket)
{
    std::string raw;
    char character = 0;
    // Single bytes again, so that nothing of a following answer on the same connection is taken.
    while (!raw.ends_with("\r\n\r\n") && ::recv(socket, &character, 1, 0) == 1) {
        raw += character;
    }
    const std::string field = "Content-Length: ";
    const std::size_t at = raw.find(field);
    // Without the field the body counts as empty.
    std::size_t length = at == std::string::npos ? 0 : std::stoul(raw.substr(at + field.size()));
    while (length > 0 && ::recv(socket, &character, 1, 0) == 1) {
        raw += character;
        --length;
    }
    return answerOf(raw);
}

HttpAnswer askServer(int port, const std::string& request, const char* from)
{
    const int socket = connectTo(port, from);
    if (socket < 0) {
        return {};
    }
    sendAll(socket, request);
    // Nothing more comes: a request cut short is seen as cut at once.
    ::shutdown(socket, SHUT_WR);
    const std::string raw = readUntilClosed(socket, kStartSeconds);
    ::close(socket);
    return answerOf(raw);
}

std::string requestOf(const std::string& method, const std::string& target, const std::string& body,
                      const std::string& headers)
{
    std::string request =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
    // A POST states its length even when it is 0. The extra headers go in as they are, so each
    // must bring its own line break.
    if (method == "POST" || !body.empty()) {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return request + "\r\n" + body;
}

std::string freshServerFolder(const std::string& name)
{
    const std::string folder = (std::filesystem::current_path() / "server_folders" / name).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).string();
        // Folders get an entry too, so a comparison also notices an empty one.
        contents[path] = entry.is_regular_file() ? readFile(entry.path().string()) : "(folder)";
    }
    return contents;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The unnamed stream closes at the end of the statement, so the file can be read on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

CommandOutput runProgram(const std::vector<std::string>& args)
{
    // The process id keeps test programs that run at the same time apart.
    const std::string folder =
        std::filesystem::temp_directory_path() / ("quorvane-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string command = QUORVANE_BINARY;
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    command += " >" + folder + "/out 2>" + folder + "/err";
    CommandOutput output;
    const int status = std::system(command.c_str());
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    output.out = readFile(folder + "/out");
    output.err = readFile(folder + "/err");
    std::filesystem::remove_all(folder);
    return output;
}
