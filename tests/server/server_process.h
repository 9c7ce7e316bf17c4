// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

// The real `quorvane serve` on a free loopback port, stopped when it goes.
// What it says on standard error goes to FOLDER.log.
class ServerProcess {
public:
    // `binary` is the program to run, by default the one this build made.
    explicit ServerProcess(const std::string& folder, const std::vector<std::string>& options = {},
                           const std::string& binary = QUORVANE_BINARY);
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    const std::string& teacherKey() const { return key_; }
    const std::string& printed() const { return printed_; }
    // What it has said on standard error so far.
    std::string logged() const;

    // Sends the signal and waits for the end; returns the exit status, or 128
    // and the signal's number when one ended it.
    int stop(int signal);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string key_;
    std::string printed_;
    std::string log_;
};

struct HttpAnswer {
    int status = 0;  // 0: the connection closed without an answer
    std::string head;
    std::string body;
};

// Sends the bytes of a whole request on a new connection and reads the answer
// until the server closes it (requests carry "Connection: close").
HttpAnswer askServer(int port, const std::string& request, const char* from = "127.0.0.1");
// A request with the given method, target, body and extra header lines.
std::string requestOf(const std::string& method, const std::string& target, const std::string& body = {},
                      const std::string& headers = {});
HttpAnswer answerOf(const std::string& raw);

// Sends all the bytes on an open connection.
void sendAll(int socket, const std::string& bytes);
// Reads one answer, its body by its Content-Length, on a connection kept open.
HttpAnswer readOneAnswer(int socket);

// Opens a connection to the server on the loopback, from the loopback
// address `from` (127.0.0.2 ... act as other clients); -1 on failure.
int connectTo(int port, const char* from = "127.0.0.1");
// Reads until `text` has come, the peer closes or `seconds` pass without a byte.
std::string readUntil(int socket, const std::string& text, int seconds);
// Reads until the peer closes or `seconds` pass without a byte.
std::string readUntilClosed(int socket, int seconds);

// What a command of the program prints on standard output and standard error.
struct CommandOutput {
    int status = 0;
    std::string out;
    std::string err;
};
CommandOutput runProgram(const std::vector<std::string>& args);

void writeFile(const std::string& path, const std::string& bytes);
// The folder `name` under server_folders/ in the current one, empty.
std::string freshServerFolder(const std::string& name);

// Every file under the folder, by its path from the folder, with its bytes.
std::map<std::string, std::string> folderContents(const std::string& folder);
std::string readFile(const std::string& path);
