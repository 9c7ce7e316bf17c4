// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/folder_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file_bytes.h"
#include "host/replace_file.h"
#include "lesson/class_texts.h"
#include "report/score_folder.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "score_file/score_file_parser.h"

namespace {

// A temporary file's name: "." and the final name, then its own part and ".tmp".
constexpr std::string_view kTemporaryEnd = ".tmp";
// The lesson's own names are shorter: a name this long was numbered.
constexpr std::size_t kNumberedNameLength = kLongestScoreFileName;

std::string joined(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// What the folder holds under a name, as the name rule looks at it.
std::optional<std::string> held(const std::string& path)
{
    if (!exists(path)) {
        return std::nullopt;
    }
    std::string bytes;
    if (!readScoreFileBytes(path, bytes).empty()) {
        return std::string();
    }
    return bytes;
}

// Line 1's first item: the name the file was written under.
std::string firstItem(std::string_view scoreFile)
{
    std::string_view item = scoreFile.substr(0, std::min(scoreFile.find(kLineEnd), kZoneWidth));
    return std::string(item.substr(0, item.find_last_not_of(' ') + 1));
}

// The name the lesson gave the file: the first item without the number that a
// numbered name carries.
std::string lessonsName(std::string_view scoreFile)
{
    std::string name = firstItem(scoreFile);
    const std::size_t digit = name.size() - kScoreFileExtension.size() - 1;
    if (name.size() == kNumberedNameLength && name[digit] >= '1' && name[digit] <= '9') {
        name.erase(digit, 1);
    }
    return name;
}

int makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

// "ABARDOX 2026-12-24 10-05-27.QV7" for ABARDOX.QV7 written then; from the
// second copy on " (2)" and so on before the extension.
std::string earlierName(const std::string& name, const ScoreRecord& record, int copy)
{
    const std::string& date = record.date;  // MM-DD-YYYY
    std::string time = record.time;
    std::replace(time.begin(), time.end(), ':', '-');
    std::ostringstream earlier;
    earlier << name.substr(0, name.size() - kScoreFileExtension.size()) << ' ' << date.substr(6, 4) << '-'
            << date.substr(0, 2) << '-' << date.substr(3, 2) << ' ' << time;
    if (copy > 1) {
        earlier << " (" << copy << ')';
    }
    earlier << kScoreFileExtension;
    return earlier.str();
}

KeptScore failure(int error)
{
    return {KeptScore::Outcome::failed, {}, std::strerror(error)};
}

// Puts the bytes into earlier/ under the first free copy of the name of its
// date and time, or finds them there already.
KeptScore keepEarlier(const std::string& folder, const std::string& name, const ScoreRecord& record,
                      std::string_view bytes)
{
    const std::string earlier = joined(folder, kEarlierFolder);
    if (const int error = makeFolder(earlier)) {
        return failure(error);
    }
    for (int copy = 1;; ++copy) {
        const std::string leaf = earlierName(name, record, copy);
        const std::string shown = std::string(kEarlierFolder) + "/" + leaf;
        const std::optional<std::string> there = held(joined(earlier, leaf));
        if (there == bytes) {
            return {KeptScore::Outcome::alreadyKept, shown, {}};
        }
        if (there) {
            continue;
        }
        const FileResult written = replaceFile(earlier, leaf, bytes, Existing::keep);
        if (!written) {
            return failure(written.error);
        }
        return {KeptScore::Outcome::keptEarlier, shown, {}};
    }
}

// Links the replaced file into earlier/, so that it is reachable at every
// moment: under its name until the new file is renamed over it. A link that a
// stop between the two steps left is the move done already.
int moveToEarlier(const std::string& folder, const std::string& name, const ScoreRecord& record,
                  const std::string& bytes)
{
    const std::string earlier = joined(folder, kEarlierFolder);
    if (const int error = makeFolder(earlier)) {
        return error;
    }
    for (int copy = 1;; ++copy) {
        const std::string target = joined(earlier, earlierName(name, record, copy));
        if (::link(joined(folder, name).c_str(), target.c_str()) == 0) {
            return syncFolder(earlier).error;
        }
        if (errno != EEXIST) {
            return errno;
        }
        if (held(target) == bytes) {
            return 0;
        }
    }
}

bool isTemporaryName(std::string_view name)
{
    return name.size() > 1 && name[0] == '.' && name.ends_with(kTemporaryEnd);
}

void removeTemporaries(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryName(entry->d_name)) {
            ::unlink(joined(folder, entry->d_name).c_str());
        }
    }
    ::closedir(listing);
}

}  // namespace

std::string FolderStore::open()
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        return "cannot make the folder " + folder_ + ": " + error.message();
    }
    if (::access(folder_.c_str(), W_OK | X_OK) != 0) {
        return "cannot write in the folder " + folder_ + ": " + std::strerror(errno);
    }
    removeTemporaries(folder_);
    removeTemporaries(joined(folder_, kEarlierFolder));
    return {};
}

KeptScore FolderStore::keep(std::string_view scoreFile)
{
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    const std::optional<std::string> student = namesAndSectionsOf(scoreFile);
    if (!parsed.record || !student) {
        return {KeptScore::Outcome::failed, {}, parsed.problem};
    }
    const std::string wanted = diskFileName(lessonsName(scoreFile));
    const std::optional<ScoreFileChoice> choice = chooseScoreFileName(
        wanted, *student, [&](const std::string& name) { return held(joined(folder_, name)); });
    if (!choice) {
        return keepEarlier(folder_, wanted, *parsed.record, scoreFile);
    }
    // Line 1 names the file where it is, when that is not the name it was sent with.
    const std::string& name = choice->diskName;
    const std::string bytes = diskFileName(firstItem(scoreFile)) == name
                                  ? std::string(scoreFile)
                                  : withFileName(scoreFile, name).value_or(std::string());
    if (bytes.empty()) {
        return {KeptScore::Outcome::failed, {}, "line 1 cannot carry the name " + name};
    }
    if (choice->replacesEarlier) {
        const std::optional<std::string> earlier = held(joined(folder_, name));
        if (earlier == bytes) {
            return {KeptScore::Outcome::alreadyKept, name, {}};
        }
        const ParsedScoreFile replaced = parseScoreFile(*earlier);
        if (const int error = moveToEarlier(folder_, name, *replaced.record, *earlier)) {
            return failure(error);
        }
    }
    if (const FileResult written = replaceFile(folder_, name, bytes); !written) {
        return failure(written.error);
    }
    return {KeptScore::Outcome::stored, name, {}};
}

FolderScan FolderStore::latest()
{
    return scanFolder(folder_);
}

FolderScan FolderStore::earlier()
{
    FolderScan scan = scanFolder(joined(folder_, kEarlierFolder));
    const std::string prefix = std::string(kEarlierFolder) + "/";
    for (ScoreFileRow& row : scan.rows) {
        row.fileName = prefix + row.fileName;
    }
    for (SkippedFile& file : scan.skipped) {
        file.fileName = prefix + file.fileName;
    }
    // A class without replaced files has no earlier/ yet.
    scan.readable = scan.readable || !exists(joined(folder_, kEarlierFolder));
    return scan;
}

// Only a score file's name in the folder or in earlier/: never a path elsewhere.
std::optional<std::string> FolderStore::bytesOf(std::string_view name)
{
    const std::string prefix = std::string(kEarlierFolder) + "/";
    std::string_view leaf = name;
    if (leaf.starts_with(prefix)) {
        leaf.remove_prefix(prefix.size());
    }
    if (leaf.empty() || leaf[0] == '.' || leaf.find('/') != std::string_view::npos ||
        !isScoreFileName(std::string(leaf))) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = held(joined(folder_, name));
    return bytes && !bytes->empty() ? bytes : std::nullopt;
}

std::optional<std::string> FolderStore::texts()
{
    std::FILE* file = std::fopen(joined(folder_, kTextsFile).c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = readBytes(file, kLargestClassTextsBytes);
    std::fclose(file);
    return bytes;
}

int FolderStore::keepTexts(std::string_view bytes)
{
    return replaceFile(folder_, kTextsFile, bytes).error;
}
