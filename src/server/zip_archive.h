// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

struct ArchivedFile {
    std::string name;  // UTF-8; "/" separates folders
    std::string bytes;
};

// A zip archive of the files as they are (stored, not compressed): score
// files are small, and every unzip tool reads stored entries. Past 65 535
// entries or 4 GiB it has the ZIP64 records.
std::string zipArchive(const std::vector<ArchivedFile>& files);
