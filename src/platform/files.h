// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_interfaces.h"

// Where a file goes instead when another took its name while it was written:
// the name, what becomes of a file there, and its bytes as they read there.
struct OtherPlace {
    std::string name;
    Existing existing = Existing::keep;
    std::string bytes;
};

// Asked, with the file's bytes, each time its name was taken; nothing gives
// the file up (EEXIST).
using NameTaken = std::function<std::optional<OtherPlace>(std::string_view bytes)>;

struct OutputFile {
    int fileNumber = 0;
    std::string fileName;
    int lineLength = 0;
    int handle = -1;
    // Every byte written to it, for keeping elsewhere should the disk fail.
    std::string bytes;
    // The errno of the disk's first failure; from then on the file is written
    // here only.
    int failure = 0;
    NameTaken nameTaken;
};

// The run-time error code for an errno value of the file system.
int errorCodeOfErrno(int error);

// The open output files. Every operation returns 0, or the run-time error code
// that the caller reports. A file that the disk fails stays open and takes
// the rest of its bytes here, so that none are lost: its failure is returned
// when it happens, and again when the file is closed, which hands it on as
// lost (takeLostFiles).
class OutputFiles {
public:
    explicit OutputFiles(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

    // A file that keeps what its name holds (Existing::keep) and has
    // `nameTaken` is written again where it says when its name is taken.
    [[nodiscard]] int openOutput(std::string_view name, int fileNumber, Existing existing = Existing::replace,
                                 NameTaken nameTaken = {});
    [[nodiscard]] int writeText(int fileNumber, std::string_view text);
    [[nodiscard]] int nextZone(int fileNumber);
    [[nodiscard]] int endRecord(int fileNumber);
    [[nodiscard]] int closeFile(int fileNumber);
    // Closes every open file; returns the first error met, after trying all.
    [[nodiscard]] int closeAll();

    const OutputFile* find(int fileNumber) const;
    // The files closed after the disk failed them, each once.
    [[nodiscard]] std::vector<LostFile> takeLostFiles();

private:
    [[nodiscard]] int writeAll(int handle, std::string_view bytes);
    [[nodiscard]] int write(OutputFile& file, std::string_view bytes);
    [[nodiscard]] int fail(OutputFile& file, int error);
    [[nodiscard]] FileResult putInPlace(OutputFile& file);
    [[nodiscard]] FileResult writeElsewhere(OutputFile& file, OtherPlace place);

    FileSystem& fileSystem_;
    std::map<int, OutputFile> open_;
    std::vector<LostFile> lost_;
};
