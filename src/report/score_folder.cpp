// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/score_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "system/file_bytes.h"

namespace {

// Turns a folder of score files into a FolderScan: a row for each file that parses, and a name
// with a reason for each that does not. scanClassFolder scans the folder and its earlier/
// separately, then joins the two. Each file goes through readScoreFileBytes and then
// parseScoreFile, where an empty reason means success, so one bad file never stops the scan. A
// folder that cannot be opened or listed leaves readable false, with the system's message in
// error.
std::string systemError(int error)
{
    return std::strerror(error);
}

}  // namespace

std::string joinedPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isScoreFileName(const std::string& name)
{
    constexpr char kExtension[] = ".qv7";
    if (name.size() < 4) {
        return false;
    }
    // The four last characters are folded by hand, so only A-Z change case and no locale plays a
    // part: "X.Qv7" passes, and so does ".qv7" alone.
    for (std::size_t k = 0; k < 4; ++k) {
        const char c = name[name.size() - 4 + k];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kExtension[k]) {
            return false;
        }
    }
    return true;
}

std::string readScoreFileBytes(const std::string& path, std::string& bytes)
{
    return readSmallFile(path, kLargestReadScoreFileBytes, bytes);
}

std::string readSmallFile(const std::string& path, std::size_t largest, std::string& bytes)
{
    // scanFolder passes the same buffer for file after file; clearing it first means a refused
    // file leaves it empty, not filled with the file before.
    bytes.clear();
    RegularFileBytes read = readRegularFile(path, largest, Links::followed);
    if (read.notRegular) {
        return "not a regular file";
    }
    if (read.error == EISDIR) {
        return "a directory";
    }
    if (!read.bytes) {
        return "cannot read: " + systemError(read.error);
    }
    // A file over the limit is refused whole, not cut short. For score files the limit is 64 *
    // 1024 bytes, so the message says 64 KiB.
    if (read.bytes->size() > largest) {
        return "larger than " + std::to_string(largest / 1024) + " KiB";
    }
    bytes = std::move(*read.bytes);
    return {};
}

FolderScan scanFolder(const std::string& folder)
{
    FolderScan scan;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        scan.error = systemError(errno);
        return scan;
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it must be zero before each call.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        if (isScoreFileName(name)) {
            names.push_back(name);
        }
    }
    // Kept before closedir, which may set errno itself.
    const int listError = errno;
    ::closedir(directory);
    if (listError != 0) {
        scan.error = systemError(listError);
        return scan;
    }
    scan.readable = true;
    // readdir gives names in no set order; sorting makes rows and skipped come out the same on
    // every scan.
    std::sort(names.begin(), names.end());
    std::string bytes;
    for (const std::string& name : names) {
        std::string reason = readScoreFileBytes(joinedPath(folder, name), bytes);
        if (reason.empty()) {
            ParsedScoreFile parsed = parseScoreFile(bytes);
            if (parsed.record) {
                scan.rows.push_back({name, std::move(*parsed.record)});
                continue;
            }
            reason = std::move(parsed.problem);
        }
        scan.skipped.push_back({name, std::move(reason)});
    }
    return scan;
}

FolderScan scanEarlierFolder(const std::string& folder)
{
    const std::string earlier = joinedPath(folder, kEarlierFolder);
    FolderScan scan = scanFolder(earlier);
    const std::string prefix = std::string(kEarlierFolder) + "/";
    for (ScoreFileRow& row : scan.rows) {
        row.fileName.insert(0, prefix);
    }
    for (SkippedFile& file : scan.skipped) {
        file.fileName.insert(0, prefix);
    }
    struct stat info {};
    // A missing earlier/ counts as readable with no rows, though error keeps its text. lstat looks
    // at the entry itself, so a link that leads nowhere is still there and stays unreadable.
    scan.readable = scan.readable || (::lstat(earlier.c_str(), &info) != 0 && errno == ENOENT);
    return scan;
}

FolderScan joinedScans(FolderScan latest, FolderScan earlier)
{
    // Only the trouble of earlier/ is turned into a skipped entry; readable and error of the
    // result are those of `latest`.
    if (!earlier.readable) {
        latest.skipped.push_back(
            {std::string(kEarlierFolder) + "/", "cannot read the folder: " + earlier.error});
    }
    std::move(earlier.rows.begin(), earlier.rows.end(), std::back_inserter(latest.rows));
    std::move(earlier.skipped.begin(), earlier.skipped.end(), std::back_inserter(latest.skipped));
    return latest;
}

FolderScan scanClassFolder(const std::string& folder)
{
    return joinedScans(scanFolder(folder), scanEarlierFolder(folder));
}

bool isEarlierFile(const std::string& fileName)
{
    return fileName.starts_with(std::string(kEarlierFolder) + "/");
}
