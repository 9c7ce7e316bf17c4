#pragma once

#include <cerrno>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_interfaces.h"

// A file system in memory that records every call ("create NAME", "write
// HANDLE SIZE", "sync HANDLE", "close HANDLE") and fails on demand.
class FakeFileSystem final : public FileSystem {
public:
    // Failures to inject, as errno values; 0 means success.
    int createErrno = 0;
    int syncErrno = 0;
    int closeErrno = 0;
    // The disk takes this many bytes in all; then a write takes what still
    // fits and the next one fails with writeErrnoWhenFull, or takes nothing
    // (a short write) when that is 0.
    std::optional<std::size_t> capacityBytes;
    int writeErrnoWhenFull = 0;

    std::vector<std::string> calls;
    // The content of every file created, by disk name.
    std::map<std::string, std::string> files;
    // The handles not yet closed, with the name of their file.
    std::map<int, std::string> openHandles;

    int createFile(const std::string& diskName) override
    {
        calls.push_back("create " + diskName);
        if (createErrno != 0) {
            return -createErrno;
        }
        files[diskName].clear();
        const int handle = nextHandle_++;
        openHandles[handle] = diskName;
        return handle;
    }

    long writeBytes(int handle, const char* data, std::size_t size) override
    {
        calls.push_back("write " + std::to_string(handle) + " " + std::to_string(size));
        const auto found = openHandles.find(handle);
        if (found == openHandles.end()) {
            return -EBADF;
        }
        std::size_t taken = size;
        if (capacityBytes) {
            const std::size_t room = *capacityBytes > writtenBytes_ ? *capacityBytes - writtenBytes_ : 0;
            if (room == 0 && size > 0 && writeErrnoWhenFull != 0) {
                return -writeErrnoWhenFull;
            }
            taken = size < room ? size : room;
        }
        files[found->second].append(data, taken);
        writtenBytes_ += taken;
        return static_cast<long>(taken);
    }

    int syncFile(int handle) override
    {
        calls.push_back("sync " + std::to_string(handle));
        if (openHandles.count(handle) == 0) {
            return -EBADF;
        }
        return syncErrno != 0 ? -syncErrno : 0;
    }

    // Like close(2), the handle is gone even when closing fails.
    int closeFile(int handle) override
    {
        calls.push_back("close " + std::to_string(handle));
        if (openHandles.erase(handle) == 0) {
            return -EBADF;
        }
        return closeErrno != 0 ? -closeErrno : 0;
    }

private:
    int nextHandle_ = 3;
    std::size_t writtenBytes_ = 0;
};
