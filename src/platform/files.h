#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/host_interfaces.h"

struct OutputFile {
    int fileNumber = 0;
    std::string fileName;
    int lineLength = 0;
    int handle = -1;
};

// The run-time error code for an errno value of the file system.
int errorCodeOfErrno(int error);

// The open output files. Every operation returns 0, or the run-time error code
// that the caller reports.
class OutputFiles {
public:
    explicit OutputFiles(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

    int openOutput(std::string_view name, int fileNumber);
    int writeText(int fileNumber, std::string_view text);
    int nextZone(int fileNumber);
    int endRecord(int fileNumber);
    int closeFile(int fileNumber);
    // Closes every open file; returns the first error met, after trying all.
    int closeAll();

    const OutputFile* find(int fileNumber) const;

private:
    int write(OutputFile& file, std::string_view bytes);

    FileSystem& fileSystem_;
    std::map<int, OutputFile> open_;
};
