// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the body of an upload, into a class's folder in one of the
// states a real one is found in (the input's first byte picks it): the class
// server either refuses them and changes nothing, or keeps exactly those bytes
// as one file inside its folder (with the file it replaces moved to earlier/),
// or finds them there already; no name it keeps starts with a dot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "server/class_server.h"
#include "server/folder_store.h"
#include "server/score_files.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // path from the folder -> bytes; "/" for a folder

// Syncing costs nothing in memory, where the system has such a folder.
fs::path scratchFolder()
{
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("quorvane-upload-fuzz-" + std::to_string(::getpid()));
}

Files withTenNamesTaken()
{
    Files files;
    for (int number = 0; number < 10; ++number) {
        files[number == 0 ? "ABARDOX.QV7" : "ABARDOX" + std::to_string(number) + ".QV7"] =
            scoreFileOf("BARDOX.9");
    }
    return files;
}

// What a class's folder may hold when an upload comes.
const Files kFolderStates[] = {
    {},
    {{".QV7", titleScreenFileOf()}, {"_.QV7", titleScreenFileOf()}},
    withTenNamesTaken(),
    {{"ABARDOX.QV7", scoreFileOf("BARDOX.0", "OPA", "10:05:27", 50)}, {"earlier", "notes"}},
    {{"ABARDOX.QV7", "my notes\n"}, {"ABARDOX1.QV7", "/"}, {"texts.txt", "Title: x\n"}},
};

void make(const fs::path& folder, const Files& files)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        if (bytes == "/") {
            fs::create_directory(folder / name);
        } else {
            std::ofstream(folder / name, std::ios::binary) << bytes;
        }
    }
}

Files contents(const fs::path& folder)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes = "/";
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        files[entry.path().lexically_relative(folder).string()] = std::move(bytes);
    }
    return files;
}

bool holds(const Files& files, const std::string& bytes)
{
    for (const auto& [name, held] : files) {
        if (held == bytes) {
            return true;
        }
    }
    return false;
}

// A kept file: one new file of the body's bytes; or a name that now holds them
// and whose bytes before are a new file in earlier/. earlier/ may be new.
bool keptOnce(const Files& before, Files after, const std::string& body)
{
    if (before.count("earlier") == 0) {
        after.erase("earlier");
    }
    std::string added;
    std::string changed;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end()) {
            if (!added.empty()) {
                return false;
            }
            added = name;
        } else if (was->second != bytes) {
            if (!changed.empty() || bytes != body) {
                return false;
            }
            changed = name;
        }
    }
    if (after.size() != before.size() + 1 || added.empty() ||
        fs::path(added).filename().string().starts_with('.')) {
        return false;
    }
    return changed.empty() ? after[added] == body
                           : added.starts_with("earlier/") && after[added] == before.at(changed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path scratch = scratchFolder();
    const fs::path folder = scratch / "class";
    static FolderStore store(folder.string());
    static ClassServer server(store, "0123456789abcdef0123456789abcdef", std::nullopt, "fuzz",
                              [] { return ReportTime{}; });
    const std::size_t state = size == 0 ? 0 : data[0] % std::size(kFolderStates);
    make(folder, kFolderStates[state]);
    if (!store.open().empty()) {
        std::abort();
    }
    const Files before = contents(folder);

    HttpRequest request;
    request.method = "POST";
    request.target = "/scores";
    if (size > 0) {
        request.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    request.peer = "127.0.0.1";
    request.fromLoopback = true;
    HttpResponse response = server.handle(request, {});
    if (response.later) {
        std::promise<std::function<HttpResponse()>> answer;
        response.later([&](std::function<HttpResponse()> make) { answer.set_value(std::move(make)); });
        response = answer.get_future().get()();
    }

    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        if (entry.path() != folder && !entry.path().string().starts_with(folder.string() + "/")) {
            std::abort();  // something outside the class's folder
        }
    }
    const Files after = contents(folder);
    const bool unchanged = after == before;
    switch (response.status) {
        case 201:
            if (!response.body.starts_with("{\"name\":\"") || !keptOnce(before, after, request.body)) {
                std::abort();
            }
            break;
        case 200:
            if (!unchanged || !holds(after, request.body)) {
                std::abort();
            }
            break;
        case 500:
            // Only a file that must move into earlier/, which is a plain file.
            if (state != 3 || !unchanged) {
                std::abort();
            }
            break;
        case 400:
        case 413:
            if (!unchanged) {
                std::abort();
            }
            break;
        default:
            std::abort();
    }
    return 0;
}
