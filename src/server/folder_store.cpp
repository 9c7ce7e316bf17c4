#include "server/folder_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "report/score_file_parser.h"
#include "report/score_folder.h"

namespace {

constexpr std::size_t kNameColumns = 14;
constexpr int kNumberedNames = 9;
constexpr char kExtension[] = ".QV7";
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string joined(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string lineOneName(std::string_view scoreFile)
{
    std::string_view item = scoreFile.substr(0, std::min(scoreFile.find("\r\n"), kNameColumns));
    item = item.substr(0, item.find_last_not_of(' ') + 1);
    return std::string(item);
}

std::string numberedName(const std::string& name, int number)
{
    if (number == 0) {
        return name;
    }
    return name.substr(0, name.size() - 4) + std::to_string(number) + name.substr(name.size() - 4);
}

// Line 1 with `name` as its first item; the zones stay where they are.
std::string withNameOnLineOne(std::string_view scoreFile, const std::string& name)
{
    std::string renamed = name;
    renamed.resize(kNameColumns, ' ');
    return renamed + std::string(scoreFile.substr(kNameColumns));
}

// Line 1 from the names and sections on: the same student writes the same.
std::string_view studentOf(std::string_view scoreFile)
{
    constexpr std::size_t kNamesAt = 42;
    const std::string_view line = scoreFile.substr(0, scoreFile.find("\r\n"));
    const std::size_t scores = line.rfind("OVERALL SCORES FOR ");
    return line.size() < kNamesAt || scores == std::string_view::npos || scores < kNamesAt
               ? std::string_view{}
               : line.substr(kNamesAt, scores - kNamesAt);
}

std::optional<std::string> fileBytes(const std::string& path)
{
    std::string bytes;
    if (!readScoreFileBytes(path, bytes).empty()) {
        return std::nullopt;
    }
    return bytes;
}

int syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

int writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Writes a temporary file beside the final one, syncs it, renames it over the
// final name and syncs the folder: the old file stays whole until the new one is.
int replaceFile(const std::string& folder, const std::string& name, std::string_view bytes)
{
    std::string temporary = joined(folder, "." + name + ".XXXXXX" + std::string(kTemporaryEnd));
    const int descriptor = ::mkostemps(temporary.data(), static_cast<int>(kTemporaryEnd.size()), O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int error = ::fchmod(descriptor, 0644) == 0 ? writeAll(descriptor, bytes) : errno;
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), joined(folder, name).c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    return syncFolder(folder);
}

int makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

// "ABARDOX 2026-12-24 10-05-27.QV7" for a file of ABARDOX.QV7 written then.
std::string earlierName(const std::string& name, const ScoreRecord& record, int copy)
{
    const std::string& date = record.date;  // MM-DD-YYYY
    std::string time = record.time;
    std::replace(time.begin(), time.end(), ':', '-');
    std::string stem = name.substr(0, name.size() - 4) + " " + date.substr(6, 4) + "-" + date.substr(0, 2) +
                       "-" + date.substr(3, 2) + " " + time;
    if (copy > 1) {
        stem += " (" + std::to_string(copy) + ")";
    }
    return stem + kExtension;
}

KeptScore failure(int error)
{
    return {KeptScore::Outcome::failed, {}, std::strerror(error)};
}

}  // namespace

namespace {

bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// Which of the ten names of `base` the student's file takes: the one that holds
// this student's earlier file, else the first free one; none when all ten hold
// other files.
struct NameChoice {
    std::optional<int> number;
    std::optional<std::string> earlierBytes;  // this student's file under that name
    std::optional<ScoreRecord> earlierRecord;
};

NameChoice chooseName(const std::string& folder, const std::string& base, std::string_view scoreFile)
{
    NameChoice choice;
    for (int number = 0; number <= kNumberedNames; ++number) {
        const std::string path = joined(folder, numberedName(base, number));
        if (!exists(path)) {
            if (!choice.number) {
                choice.number = number;
            }
            continue;
        }
        std::optional<std::string> bytes = fileBytes(path);
        if (!bytes) {
            continue;
        }
        if (bytes->size() < kNameColumns || studentOf(*bytes) != studentOf(scoreFile)) {
            continue;
        }
        ParsedScoreFile other = parseScoreFile(withNameOnLineOne(*bytes, base));
        if (other.record) {
            return {number, std::move(bytes), std::move(other.record)};
        }
    }
    return choice;
}

// Puts the bytes into earlier/ under the first free copy of the name of its
// date and time, or finds them there already.
KeptScore keepEarlier(const std::string& folder, const std::string& base, const ScoreRecord& record,
                      std::string_view bytes)
{
    const std::string earlier = joined(folder, kEarlierFolder);
    if (const int error = makeFolder(earlier)) {
        return failure(error);
    }
    for (int copy = 1;; ++copy) {
        const std::string name = earlierName(base, record, copy);
        const std::string shown = std::string(kEarlierFolder) + "/" + name;
        if (!exists(joined(earlier, name))) {
            if (const int error = replaceFile(earlier, name, bytes)) {
                return failure(error);
            }
            return {KeptScore::Outcome::keptEarlier, shown, {}};
        }
        if (fileBytes(joined(earlier, name)) == bytes) {
            return {KeptScore::Outcome::alreadyKept, shown, {}};
        }
    }
}

// Links the replaced file into earlier/, so that it is reachable at every
// moment: under its name until the new file is renamed over it.
int moveToEarlier(const std::string& folder, const std::string& name, const ScoreRecord& record)
{
    const std::string earlier = joined(folder, kEarlierFolder);
    if (const int error = makeFolder(earlier)) {
        return error;
    }
    for (int copy = 1;; ++copy) {
        const std::string target = joined(earlier, earlierName(name, record, copy));
        if (::link(joined(folder, name).c_str(), target.c_str()) == 0) {
            return syncFolder(earlier);
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
}

}  // namespace

KeptScore FolderStore::keep(std::string_view scoreFile)
{
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    if (!parsed.record) {
        return {KeptScore::Outcome::failed, {}, parsed.problem};
    }
    const std::string base = diskFileName(lineOneName(scoreFile));
    const NameChoice choice = chooseName(folder_, base, scoreFile);
    if (!choice.number) {
        return keepEarlier(folder_, base, *parsed.record, scoreFile);
    }
    const std::string name = numberedName(base, *choice.number);
    const std::string bytes =
        *choice.number == 0 ? std::string(scoreFile) : withNameOnLineOne(scoreFile, name);
    if (choice.earlierBytes == bytes) {
        return {KeptScore::Outcome::alreadyKept, name, {}};
    }
    if (choice.earlierRecord) {
        if (const int error = moveToEarlier(folder_, name, *choice.earlierRecord)) {
            return failure(error);
        }
    }
    if (const int error = replaceFile(folder_, name, bytes)) {
        return failure(error);
    }
    return {KeptScore::Outcome::stored, name, {}};
}

namespace {

// A temporary file's name: "." and the final name, then its own part and ".tmp".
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
    if (leaf.substr(0, prefix.size()) == prefix) {
        leaf.remove_prefix(prefix.size());
    }
    if (leaf.empty() || leaf[0] == '.' || leaf.find('/') != std::string_view::npos ||
        !isScoreFileName(std::string(leaf))) {
        return std::nullopt;
    }
    return fileBytes(joined(folder_, std::string(name)));
}
