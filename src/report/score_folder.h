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

// The bytes of a regular file, by the system's reader of whole files: anything
// else (a directory, a device, a FIFO) is never opened for reading. Returns the
// reason when the file cannot be taken, a file larger than `largest` among them.
std::string readSmallFile(const std::string& path, std::size_t largest, std::string& bytes);
// The same for a score file: at most kLargestReadScoreFileBytes.
std::string readScoreFileBytes(const std::string& path, std::string& bytes);

// Every score file of the folder, not recursive, in the order of their names.
FolderScan scanFolder(const std::string& folder);

// Where a folder of score files keeps the files that later lessons replaced,
// "earlier/NAME YYYY-MM-DD HH-MM-SS.QV7".
inline constexpr char kEarlierFolder[] = "earlier";
// The score files of the folder's earlier/, each named "earlier/..."; readable
// when there is no earlier/ (a class without replaced files).
FolderScan scanEarlierFolder(const std::string& folder);
// The files of both scans, those of `earlier` after those of `latest`; an
// earlier/ that cannot be read is a skipped entry "earlier/".
FolderScan joinedScans(FolderScan latest, FolderScan earlier);
// Every lesson of a class: the folder's score files and those of its earlier/.
FolderScan scanClassFolder(const std::string& folder);
// True for a file named "earlier/...".
bool isEarlierFile(const std::string& fileName);
