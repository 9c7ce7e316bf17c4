#pragma once

#include <cstddef>
#include <string>

#include "platform/host_interfaces.h"

// Creates and writes real files in the current directory. Failures are minus
// their errno value, which the platform turns into run-time error codes.
class PosixFileSystem final : public FileSystem {
public:
    int createFile(const std::string& diskName) override;
    long writeBytes(int handle, const char* data, std::size_t size) override;
    int syncFile(int handle) override;
    int closeFile(int handle) override;
};
