// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/folder_store.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>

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
// Files of one round written at once: the disk syncs files written side by
// side together, where one after another each waits for its own sync.
constexpr std::size_t kWritingThreads = 8;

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

std::string earlierName(const std::string& name, const ScoreRecord& record, int copy)
{
    return earlierFileName(name, record.date, record.time, copy);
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
// stop between the two steps left is the move done already. The caller syncs
// earlier/ before the new file takes the name.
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
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
        if (held(target) == bytes) {
            return 0;
        }
    }
}

// Whether the name rule may give a file of this lesson's name one that another
// file of the round takes.
bool mayMeet(const std::string& wanted, const std::set<std::string>& taken)
{
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        if (taken.count(numberedFileName(wanted, number)) != 0) {
            return true;
        }
    }
    return false;
}

// Runs work(0) to work(count - 1), up to kWritingThreads of them at once.
void atOnce(std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (count == 1) {
        return work(0);
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < std::min(count, kWritingThreads); ++thread) {
        threads.emplace_back([&] {
            for (std::size_t item = next++; item < count; item = next++) {
                work(item);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// One file of a round on its way to its name.
struct Write {
    std::size_t file;  // its place in the group
    std::string bytes;
    std::unique_ptr<PendingFile> pending;
    int error = 0;
};

// Makes and writes the files one after another, syncs them side by side, and
// renames them one after another: the folder takes one change at a time (its
// lock is not fought over), and the disk syncs the files together. The folder
// itself is left to sync.
void writeSideBySide(std::vector<Write>& writes)
{
    for (Write& write : writes) {
        if (write.error == 0) {
            write.error = write.pending->create().error;
        }
        if (write.error == 0) {
            write.error = write.pending->writeWhole(write.bytes).error;
        }
    }
    atOnce(writes.size(), [&](std::size_t write) {
        if (writes[write].error == 0) {
            writes[write].error = writes[write].pending->sync().error;
        }
    });
    for (Write& write : writes) {
        if (write.error == 0) {
            write.error = write.pending->putInPlace(FolderSync::byCaller).error;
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

// What a round does with one file.
struct Placement {
    enum class Next {
        laterRound,  // a file of this round may take its name: placed after it
        answered,    // `kept` is the answer: a failure, or a file kept in earlier/
        found,       // `kept` is the answer: the same bytes hold the name
        write,       // `bytes` go under kept.name
    };
    Next next = Next::answered;
    KeptScore kept;
    std::string bytes;
    bool movedEarlier = false;  // the file it replaces is linked into earlier/
};

Placement answered(KeptScore kept)
{
    return {Placement::Next::answered, std::move(kept), {}, false};
}

// Decides where one file goes, by the name rule, as if the files that took the
// names of `taken` were kept before it.
Placement place(const std::string& folder, std::string_view scoreFile, const std::set<std::string>& taken)
{
    using Next = Placement::Next;
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    const std::optional<std::string> student = namesAndSectionsOf(scoreFile);
    if (!parsed.record || !student) {
        return answered({KeptScore::Outcome::failed, {}, parsed.problem});
    }
    const std::string wanted = diskFileName(lessonsName(scoreFile));
    if (mayMeet(wanted, taken)) {
        return {Next::laterRound, {}, {}, false};
    }
    const std::optional<ScoreFileChoice> choice = chooseScoreFileName(
        wanted, *student, [&](const std::string& name) { return held(joined(folder, name)); });
    if (!choice) {
        return answered(keepEarlier(folder, wanted, *parsed.record, scoreFile));
    }
    // Line 1 names the file where it is, when that is not the name it was sent with.
    const std::string& name = choice->diskName;
    std::string bytes = diskFileName(firstItem(scoreFile)) == name
                            ? std::string(scoreFile)
                            : withFileName(scoreFile, name).value_or(std::string());
    if (bytes.empty()) {
        return answered({KeptScore::Outcome::failed, {}, "line 1 cannot carry the name " + name});
    }
    if (!choice->replacesEarlier) {
        return {Next::write, {KeptScore::Outcome::stored, name, {}}, std::move(bytes), false};
    }
    const std::optional<std::string> earlier = held(joined(folder, name));
    if (earlier == bytes) {
        return {Next::found, {KeptScore::Outcome::alreadyKept, name, {}}, {}, false};
    }
    const ParsedScoreFile replaced = parseScoreFile(*earlier);
    if (const int error = moveToEarlier(folder, name, *replaced.record, *earlier)) {
        return answered(failure(error));
    }
    return {Next::write, {KeptScore::Outcome::stored, name, {}}, std::move(bytes), true};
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

std::vector<KeptScore> FolderStore::writeAll(const std::vector<std::string>& scoreFiles)
{
    std::vector<KeptScore> kept(scoreFiles.size());
    std::vector<std::size_t> waiting(scoreFiles.size());
    for (std::size_t file = 0; file < waiting.size(); ++file) {
        waiting[file] = file;
    }
    while (!waiting.empty()) {
        waiting = writeRound(scoreFiles, waiting, kept);
    }
    return kept;
}

// Places the waiting files one after another, then writes those placed at
// once; returns the files left for a later round.
std::vector<std::size_t> FolderStore::writeRound(const std::vector<std::string>& scoreFiles,
                                                 const std::vector<std::size_t>& waiting,
                                                 std::vector<KeptScore>& kept)
{
    std::set<std::string> taken;
    std::vector<std::size_t> later;
    std::vector<Write> writes;
    bool movedEarlier = false;
    for (const std::size_t file : waiting) {
        Placement placement = place(folder_, scoreFiles[file], taken);
        if (placement.next == Placement::Next::laterRound) {
            later.push_back(file);
            continue;
        }
        kept[file] = std::move(placement.kept);
        if (placement.next == Placement::Next::answered) {
            continue;
        }
        taken.insert(kept[file].name);
        if (placement.next == Placement::Next::write) {
            writes.push_back({file, std::move(placement.bytes),
                              std::make_unique<PendingFile>(folder_, kept[file].name, Existing::replace)});
            movedEarlier = movedEarlier || placement.movedEarlier;
        }
    }
    // A replaced file is in earlier/ on the disk before the new one takes its name.
    const int earlierError = movedEarlier ? syncFolder_(joined(folder_, kEarlierFolder)).error : 0;
    for (Write& write : writes) {
        write.error = earlierError;
    }
    writeSideBySide(writes);
    for (const Write& write : writes) {
        if (write.error != 0) {
            kept[write.file] = failure(write.error);
        }
    }
    return later;
}

// A file written, or found already there, is on the disk once the folder is
// synced: the same bytes again may be those of an answer whose sync failed.
void FolderStore::syncKept(std::vector<KeptScore>& kept)
{
    const auto waitsForSync = [](const KeptScore& file) {
        return file.outcome == KeptScore::Outcome::stored || file.outcome == KeptScore::Outcome::alreadyKept;
    };
    if (std::none_of(kept.begin(), kept.end(), waitsForSync)) {
        return;
    }
    if (const FileResult synced = syncFolder_(folder_); !synced) {
        for (KeptScore& file : kept) {
            if (waitsForSync(file)) {
                file = failure(synced.error);
            }
        }
    }
}

FolderScan FolderStore::latest()
{
    return scanFolder(folder_);
}

FolderScan FolderStore::earlier()
{
    return scanEarlierFolder(folder_);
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

std::optional<RosterFile> FolderStore::roster()
{
    const std::string path = joined(folder_, kRosterFileName);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return std::nullopt;
    }
    return readRosterFile(path, kRosterFileName);
}
