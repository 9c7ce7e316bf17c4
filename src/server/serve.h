// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "server/folder_limits.h"

// The class server cannot start: its folder, key, port or TLS files.
inline constexpr int kServeFailed = 1;
// The texts file given is not fit for the lesson.
inline constexpr int kServeBadTexts = 2;

struct ServeOptions {
    std::string folder;
    int port = 8080;
    std::string listen;  // empty: every address
    std::string texts;   // a texts file to serve from the start, when given
    std::string page;    // the web edition to serve, when not the one found
    std::string tlsCertificate;
    std::string tlsKey;
    FolderLimits limits;
    std::vector<std::string> trustedProxies;
    std::string classCode;       // empty: uploads need none
    std::string log = "notice";  // "warning", "notice" or "info"
    // The time limits, in seconds.
    double idleTime = 30;
    double headerTime = 10;
    double bodyTime = 10;
    double streamTime = 60;
    // Only prints the teacher's address, key and all, from the folder's key.
    bool teacherAddress = false;
};

// `quorvane serve`: prints the students' and the teacher's addresses and the
// QR code of the first, serves until SIGINT or SIGTERM, returns the exit status.
// The teacher's key is printed only to a terminal, never to a log.
int runServe(const ServeOptions& options, std::ostream& out, std::ostream& err);

// The server is a module of its own, which the program loads for `serve` only:
// the window's start does not load the server's libraries. This is the one
// function the module gives.
inline constexpr char kServeModule[] = "quorvane-serve.so";
inline constexpr char kServeEntry[] = "quorvane_serve";
extern "C" int quorvane_serve(const ServeOptions& options, std::ostream& out, std::ostream& err);
