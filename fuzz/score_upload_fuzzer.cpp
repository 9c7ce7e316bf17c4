// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the body of an upload: the class server either refuses them and
// keeps nothing, or keeps exactly those bytes as one file inside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <unistd.h>

#include "server/class_server.h"
#include "server/folder_store.h"

namespace {

namespace fs = std::filesystem;

// Syncing costs nothing in memory, where the system has such a folder.
fs::path scratchFolder()
{
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("quorvane-upload-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder / "class");
    return folder;
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path scratch = scratchFolder();
    const fs::path folder = scratch / "class";
    static FolderStore store(folder.string());
    static ClassServer server(store, "0123456789abcdef0123456789abcdef", std::nullopt, "fuzz",
                              [] { return ReportTime{}; });
    HttpRequest request;
    request.method = "POST";
    request.target = "/scores";
    request.body.assign(reinterpret_cast<const char*>(data), size);
    request.peer = "127.0.0.1";
    request.fromLoopback = true;
    HttpResponse response = server.handle(request, {});
    if (response.later) {
        std::promise<std::function<HttpResponse()>> answer;
        response.later([&](std::function<HttpResponse()> make) { answer.set_value(std::move(make)); });
        response = answer.get_future().get()();
    }

    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        files += entry.is_regular_file() ? 1 : 0;
        if (entry.is_regular_file() && entry.path().parent_path() != folder) {
            std::abort();  // a file outside the class's folder
        }
    }
    if (response.status == 201) {
        const std::string prefix = "{\"name\":\"";
        if (files != 1 || !response.body.starts_with(prefix)) {
            std::abort();
        }
        const fs::path stored = *fs::directory_iterator(folder);
        if (bytesOf(stored) != request.body) {
            std::abort();
        }
        fs::remove(stored);
    } else if ((response.status != 400 && response.status != 413) || files != 0) {
        std::abort();
    }
    return 0;
}
