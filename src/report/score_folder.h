// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "score_file/score_file_parser.h"

struct ScoreFileRow {
    std::string fileName;  // as the folder lists it
    ScoreRecord record;
};

struct SkippedFile {
    std::string fileName;
    std::string reason;
};

struct FolderScan {
    bool readable = false;
    std::string error;  // why the folder could not be read
    std::vector<ScoreFileRow> rows;
    std::vector<SkippedFile> skipped;
};

// The path of a file in a folder; the name alone for no folder.
std::string joinedPath(const std::string& folder, const std::string& name);

// True for a name ending in ".QV7" in any case.
bool isScoreFileName(const std::string& name);

// Reads at most kLargestReadScoreFileBytes + 1 bytes of a regular file; anything
// else (a directory, a device, a FIFO) is never opened for reading. Returns the
// reason when the file cannot be taken.
std::string readScoreFileBytes(const std::string& path, std::string& bytes);

// Every score file of the folder, not recursive, in the order of their names.
FolderScan scanFolder(const std::string& folder);
