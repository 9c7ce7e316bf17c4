// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host_interfaces.h"

// A folder in memory that records every call ("look NAME", "create NAME",
// "write HANDLE SIZE", "close HANDLE", "discard HANDLE", "keep NAME") and
// fails on demand. It may hold files from before; a file written takes its
// name only when it is closed without a failure, as on a real disk. A file
// that keeps what its name holds is refused then when the name is held; one
// that keeps the earlier file puts what it replaces in `earlier`.
class FakeFileSystem final : public FileSystem {
public:
    // Failures to inject, as errno values; 0 means success.
    int createErrno = 0;
    int syncErrno = 0;    // syncing the file when it is closed
    int renameErrno = 0;  // putting it in place of its name
    // The disk takes this many bytes in all; then a write takes what still
    // fits and the next one fails with writeErrnoWhenFull, or takes nothing
    // (a short write) when that is 0.
    std::optional<std::size_t> capacityBytes;
    int writeErrnoWhenFull = 0;
    // Names whose bytes cannot be read.
    std::set<std::string> unreadable;
    // Called with the name of a file as it is closed, before it takes the
    // name: another writer may take the name there.
    std::function<void(const std::string& diskName)> beforePutInPlace;

    std::vector<std::string> calls;
    // What the folder holds, by disk name.
    std::map<std::string, std::string> files;
    // The files being written, by handle.
    struct Pending {
        std::string name;
        std::string bytes;
        Existing existing = Existing::replace;
    };
    std::map<int, Pending> openHandles;
    // What keepLostFile was handed.
    std::vector<LostFile> lost;
    // The files replaced by files that keep the earlier one, in order.
    std::vector<std::string> earlier;

    std::optional<std::string> fileContents(const std::string& diskName) override
    {
        calls.push_back("look " + diskName);
        const auto found = files.find(diskName);
        if (found == files.end()) {
            return std::nullopt;
        }
        return unreadable.count(diskName) != 0 ? std::string() : found->second;
    }

    OpenedFile createFile(const std::string& diskName, Existing existing) override
    {
        calls.push_back("create " + diskName);
        if (createErrno != 0) {
            return {-1, createErrno};
        }
        if (existing == Existing::keep && files.count(diskName) != 0) {
            return {-1, EEXIST};
        }
        const int handle = nextHandle_++;
        openHandles[handle] = {diskName, "", existing};
        return {handle, 0};
    }

    WrittenBytes writeBytes(int handle, std::string_view bytes) override
    {
        calls.push_back("write " + std::to_string(handle) + " " + std::to_string(bytes.size()));
        const auto found = openHandles.find(handle);
        if (found == openHandles.end()) {
            return {0, EBADF};
        }
        std::size_t taken = bytes.size();
        if (capacityBytes) {
            const std::size_t room = *capacityBytes > writtenBytes_ ? *capacityBytes - writtenBytes_ : 0;
            if (room == 0 && !bytes.empty() && writeErrnoWhenFull != 0) {
                return {0, writeErrnoWhenFull};
            }
            taken = bytes.size() < room ? bytes.size() : room;
        }
        found->second.bytes.append(bytes.substr(0, taken));
        writtenBytes_ += taken;
        return {taken, 0};
    }

    // Like a real disk, the file is gone from the folder's view unless it was
    // put in place whole.
    FileResult closeFile(int handle) override
    {
        calls.push_back("close " + std::to_string(handle));
        const auto found = openHandles.find(handle);
        if (found == openHandles.end()) {
            return {EBADF};
        }
        const Pending file = found->second;
        openHandles.erase(found);
        if (beforePutInPlace) {
            beforePutInPlace(file.name);
        }
        if (syncErrno != 0) {
            return {syncErrno};
        }
        if (renameErrno != 0) {
            return {renameErrno};
        }
        const auto held = files.find(file.name);
        if (file.existing == Existing::keep && held != files.end()) {
            return {EEXIST};
        }
        if (file.existing == Existing::keepEarlier && held != files.end()) {
            earlier.push_back(held->second);
        }
        files[file.name] = file.bytes;
        return {};
    }

    void discardFile(int handle) override
    {
        calls.push_back("discard " + std::to_string(handle));
        openHandles.erase(handle);
    }

    void keepLostFile(const LostFile& file) override
    {
        calls.push_back("keep " + file.diskName);
        lost.push_back(file);
    }

private:
    int nextHandle_ = 3;
    std::size_t writtenBytes_ = 0;
};
