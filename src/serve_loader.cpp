// SPDX-License-Identifier: GPL-3.0-or-later
#include "serve_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "system/program_folder.h"

namespace {

// Looks for the server's module beside the program first, then in the installed folder, loads it
// and calls its entry point; a failed look counts as not found.
std::filesystem::path moduleFolder()
{
    const std::filesystem::path beside = programFolder();
    std::error_code error;
    if (std::filesystem::exists(beside / kServeModule, error)) {
        return beside;
    }
    return beside / QUORVANE_INSTALLED_MODULE_FOLDER;
}

}  // namespace

int serveWithModule(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    const std::filesystem::path module = moduleFolder() / kServeModule;
    // Never closed: the server's threads and statics live until the program ends.
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // After a failed dlopen, dlsym is not called, so dlerror still reports the loading error.
    void* entry = loaded != nullptr ? dlsym(loaded, kServeEntry) : nullptr;
    if (entry == nullptr) {
        err << "quorvane: the class server cannot be loaded: " << dlerror() << "\n";
        return kServeFailed;
    }
    // The cast takes its type from the declaration of quorvane_serve, so module and program must
    // be built with the same one.
    return reinterpret_cast<decltype(&quorvane_serve)>(entry)(options, out, err);
}
