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
#include <functional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_bytes.h"
#include "system/replace_file.h"
#include "lesson/class_texts.h"
#include "report/score_folder.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "score_file/score_file_parser.h"

namespace {

// A temporary file's name: "." and the final name, then its own part and ".tmp".
constexpr std::string_view kTemporaryEnd = ".tmp";
// Files of one round written at once: the disk syncs files written side by
// side together, where one after another each waits for its own sync.
constexpr std::size_t kWritingThreads = 8;
// Names tried in earlier/ for one file, when another program takes the next
// copy meanwhile; then the file is refused.
constexpr int kEarlierNameTries = 64;
// Rounds a file may go to because another program took its free name meanwhile.
constexpr int kNameTakenTries = 3;
// The last copies of a name in earlier/ whose bytes are read the first time
// it is met, where the retry of one would be.
constexpr int kCopiesLookedAt = 8;
// The gallop over copy numbers stays within an int.
constexpr int kMostCopyStep = 1 << 29;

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
std::optional<std::string> fileContents(const std::string& path)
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

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

KeptScore failure(int error)
{
    return {isDiskFull(error) ? KeptScore::Outcome::noRoom : KeptScore::Outcome::failed,
            {},
            std::strerror(error)};
}

KeptScore failure(std::string why)
{
    return {KeptScore::Outcome::failed, {}, std::move(why)};
}

// A failure to reach earlier/, said as what it means.
KeptScore earlierFailure(int error)
{
    if (error == ENOTDIR) {
        return failure(std::string(kEarlierFolder) +
                       " in the class's folder is not a folder, so no older file can be kept there");
    }
    if (error == EEXIST) {
        return failure("no free name in " + std::string(kEarlierFolder));
    }
    return failure(error);
}

std::string shownEarlier(std::string_view leaf)
{
    return std::string(kEarlierFolder) + "/" + std::string(leaf);
}

std::size_t hashOf(std::string_view bytes)
{
    return std::hash<std::string_view>{}(bytes);
}

// Line 1's date (MM-DD-YYYY) and time as one text that sorts as they do.
std::string lessonTime(const ScoreRecord& record)
{
    return record.date.substr(6, 4) + record.date.substr(0, 2) + record.date.substr(3, 2) + record.time;
}

// Runs work(0) to work(count - 1), up to kWritingThreads of them at once.
void runOnWritingThreads(std::size_t count, const std::function<void(std::size_t)>& work)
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
struct RoundFile {
    std::size_t file;  // its place in the group
    std::string_view bytes;
    std::unique_ptr<PendingFile> pending;
    int error = 0;
    // What it adds to the folder's count.
    long long files = 0;
    long long byteCount = 0;
};

// Makes and writes the files one after another, syncs them side by side, and
// renames them one after another: the folder takes one change at a time (its
// lock is not fought over), and the disk syncs the files together. The folder
// itself is left to sync.
void writeSideBySide(std::vector<RoundFile>& writes)
{
    for (RoundFile& write : writes) {
        if (write.error == 0) {
            write.error = write.pending->create().error;
        }
        if (write.error == 0) {
            write.error = write.pending->writeWhole(write.bytes).error;
        }
    }
    runOnWritingThreads(writes.size(), [&](std::size_t write) {
        if (writes[write].error == 0) {
            writes[write].error = writes[write].pending->sync().error;
        }
    });
    for (RoundFile& write : writes) {
        if (write.error == 0) {
            write.error = write.pending->putInPlace(FolderSync::byCaller).error;
        }
    }
}

bool isTemporaryName(std::string_view name)
{
    return name.size() > 1 && name[0] == '.' && name.ends_with(kTemporaryEnd);
}

// Removes the temporary files a cut write left, and counts the score files
// and their bytes.
void tidyAndCount(const std::string& folder, std::size_t& files, std::uint64_t& bytes)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status {};
        if (isTemporaryName(entry->d_name)) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        } else if (isScoreFileName(entry->d_name) &&
                   ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(status.st_mode)) {
            ++files;
            bytes += static_cast<std::uint64_t>(status.st_size);
        }
    }
    ::closedir(listing);
}

}  // namespace

// What a round does with one file.
struct FolderPlacement {
    enum class Next {
        laterRound,    // a file of this round may take its name: placed after it
        outcomeKnown,  // `kept` is the answer: a failure, or a file kept in earlier/
        found,         // `kept` is the answer: the same bytes hold the name
        write,         // the file goes under kept.name
    };
    Next next = Next::outcomeKnown;
    KeptScore kept;
    std::string student;        // its names and sections
    bool movedEarlier = false;  // the file it replaces is linked into earlier/
    long long files = 0;        // what writing it adds to the folder's count
    long long byteCount = 0;
};

namespace {

FolderPlacement withOutcome(KeptScore kept)
{
    return {FolderPlacement::Next::outcomeKnown, std::move(kept), {}, false, 0, 0};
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
    files_ = 0;
    bytes_ = 0;
    earlierCopies_.clear();
    tidyAndCount(folder_, files_, bytes_);
    tidyAndCount(earlierFolder(), files_, bytes_);
    return {};
}

std::string FolderStore::earlierFolder() const
{
    return joined(folder_, kEarlierFolder);
}

// 0 once earlier/ is a folder; ENOTDIR when something else has its name.
int FolderStore::makeEarlierFolder() const
{
    const std::string path = earlierFolder();
    if (::mkdir(path.c_str(), 0755) == 0) {
        return 0;
    }
    if (errno != EEXIST) {
        return errno;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// A student's score file under the name, as the name rule looks at it: a file
// that is no student's (a lesson ended on its title screen, a damaged file)
// reads as one that cannot be read, so that no student takes it for its own.
std::optional<std::string> FolderStore::studentsFile(const std::string& name) const
{
    std::optional<std::string> bytes = fileContents(joined(folder_, name));
    if (bytes && !parseScoreFile(*bytes).record) {
        bytes->clear();
    }
    return bytes;
}

// Why a file of `bytes` more does not fit the folder's limits; empty when it does.
std::string FolderStore::noRoomFor(std::size_t bytes) const
{
    if (files_ + 1 > limits_.files) {
        return "the class's folder holds " + std::to_string(files_) + " files, the most it takes";
    }
    if (bytes_ + bytes > limits_.bytes) {
        return "the class's folder holds " + std::to_string(bytes_) + " bytes of files, the most it takes";
    }
    return {};
}

void FolderStore::counted(long long files, long long bytes)
{
    files_ = static_cast<std::size_t>(static_cast<long long>(files_) + files);
    bytes_ = static_cast<std::uint64_t>(static_cast<long long>(bytes_) + bytes);
}

// The highest copy in earlier/ from `known` on (one that is there, or 0).
// Copies are made one after another, so a gallop over their numbers and a
// halving find it in a few looks, however many there are.
int FolderStore::highestCopy(const std::string& name, const ScoreRecord& record, int known, int& error) const
{
    const auto isThere = [&](int copy) {
        const std::string path =
            joined(earlierFolder(), earlierFileName(name, record.date, record.time, copy));
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0) {
            return true;
        }
        error = errno == ENOENT ? error : errno;
        return false;
    };
    int low = known;
    int step = 1;
    while (step < kMostCopyStep && isThere(low + step)) {
        low += step;
        step *= 2;
    }
    int high = low + step;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (isThere(middle) ? low : high) = middle;
    }
    return low;
}

// Found on the disk the first time (the highest copy, and the bytes of the
// last few, where a retry's would be): after that, naming the next copy or
// finding the same bytes costs the same whatever earlier/ holds.
FolderStore::EarlierCopies* FolderStore::copiesOf(const std::string& name, const ScoreRecord& record,
                                                  int& error)
{
    const std::string first = earlierFileName(name, record.date, record.time, 1);
    if (const auto found = earlierCopies_.find(first); found != earlierCopies_.end()) {
        return &found->second;
    }
    EarlierCopies copies;
    copies.highest = highestCopy(name, record, 0, error);
    if (error != 0) {
        return nullptr;
    }
    for (int copy = std::max(1, copies.highest - kCopiesLookedAt + 1); copy <= copies.highest; ++copy) {
        std::string bytes;
        const std::string path =
            joined(earlierFolder(), earlierFileName(name, record.date, record.time, copy));
        if (readScoreFileBytes(path, bytes).empty()) {
            copies.copyOfBytes.emplace(hashOf(bytes), copy);
        }
    }
    return &earlierCopies_.emplace(first, std::move(copies)).first->second;
}

// The name in earlier/ that holds these bytes of the lesson, if one does.
std::optional<std::string> FolderStore::earlierCopyOf(const std::string& name, const ScoreRecord& record,
                                                      std::string_view bytes, int& error)
{
    const EarlierCopies* copies = copiesOf(name, record, error);
    if (copies == nullptr) {
        return std::nullopt;
    }
    const auto found = copies->copyOfBytes.find(hashOf(bytes));
    if (found == copies->copyOfBytes.end()) {
        return std::nullopt;
    }
    std::string leaf = earlierFileName(name, record.date, record.time, found->second);
    if (fileContents(joined(earlierFolder(), leaf)) != bytes) {
        return std::nullopt;
    }
    return leaf;
}

// Makes earlier/ when it is missing and looks there for the bytes of the
// lesson; 0, or the errno.
int FolderStore::lookInEarlier(const std::string& name, const ScoreRecord& record, std::string_view bytes,
                               std::optional<std::string>& there)
{
    int error = makeEarlierFolder();
    if (error == 0) {
        there = earlierCopyOf(name, record, bytes, error);
    }
    return error;
}

// Puts the bytes in earlier/ under the next copy of the name of its date and
// time, by `put` given that name (0, EEXIST when another program took it
// meanwhile, or the errno of its failure); the name it took, or empty with `error` set.
std::optional<std::string> FolderStore::putEarlier(const std::string& name, const ScoreRecord& record,
                                                   std::string_view bytes, const EarlierPut& put, int& error)
{
    EarlierCopies* copies = copiesOf(name, record, error);
    for (int tries = 0; copies != nullptr && tries < kEarlierNameTries; ++tries) {
        const int copy = copies->highest + 1;
        std::string leaf = earlierFileName(name, record.date, record.time, copy);
        error = put(leaf);
        if (error == EEXIST) {
            error = 0;
            copies->highest = highestCopy(name, record, copy, error);
            if (error != 0) {
                return std::nullopt;
            }
            continue;
        }
        if (error != 0) {
            return std::nullopt;
        }
        copies->highest = copy;
        copies->copyOfBytes.emplace(hashOf(bytes), copy);
        counted(1, static_cast<long long>(bytes.size()));
        return leaf;
    }
    error = error != 0 ? error : EEXIST;
    return std::nullopt;
}

// Puts the bytes into earlier/, or finds them there already.
KeptScore FolderStore::keepEarlier(const std::string& name, const ScoreRecord& record, std::string_view bytes,
                                   KeptScore::Outcome outcome)
{
    std::optional<std::string> there;
    if (const int error = lookInEarlier(name, record, bytes, there)) {
        return earlierFailure(error);
    }
    if (there) {
        return {KeptScore::Outcome::alreadyKept, shownEarlier(*there), {}};
    }
    if (std::string full = noRoomFor(bytes.size()); !full.empty()) {
        return {KeptScore::Outcome::noRoom, {}, std::move(full)};
    }
    int error = 0;
    const std::optional<std::string> leaf = putEarlier(
        name, record, bytes,
        [&](const std::string& leaf) {
            return replaceFile(earlierFolder(), leaf, bytes, Existing::keep).error;
        },
        error);
    return leaf ? KeptScore{outcome, shownEarlier(*leaf), {}} : earlierFailure(error);
}

// Links the replaced file into earlier/, so that it is reachable at every
// moment: under its name until the new file is renamed over it. A link that a
// stop between the two steps left is the move done already. The caller syncs
// earlier/ before the new file takes the name. Empty when done.
std::optional<KeptScore> FolderStore::moveToEarlier(const std::string& name, const ScoreRecord& record,
                                                    const std::string& bytes)
{
    std::optional<std::string> there;
    if (const int error = lookInEarlier(name, record, bytes, there)) {
        return earlierFailure(error);
    }
    if (there) {
        return std::nullopt;
    }
    int error = 0;
    const std::string from = joined(folder_, name);
    const std::optional<std::string> leaf = putEarlier(
        name, record, bytes,
        [&](const std::string& leaf) {
            return ::link(from.c_str(), joined(earlierFolder(), leaf).c_str()) == 0 ? 0 : errno;
        },
        error);
    return leaf ? std::nullopt : std::optional<KeptScore>(earlierFailure(error));
}

// Decides where one file goes, by the name rule for the student on its line
// 1, as if the files that took the names of `taken` were kept before it. The
// file is kept as it was sent: its line 1 is the student's, whatever name the
// device kept it under.
FolderPlacement FolderStore::placementOf(std::string_view scoreFile, const RoundNames& taken)
{
    using Next = FolderPlacement::Next;
    const ParsedScoreFile parsed = parseScoreFile(scoreFile);
    if (!parsed.record) {
        return withOutcome(failure(parsed.problem));
    }
    const ScoreRecord& record = *parsed.record;
    const std::string student = record.login + record.section;
    std::string wanted = scoreFileName(record.section, record.login);
    // A name that starts with a dot is hidden, and never served: "_" takes the
    // dot's place, or stands before the extension alone.
    if (wanted == kScoreFileExtension) {
        wanted = "_" + wanted;
    } else if (wanted.starts_with('.')) {
        wanted[0] = '_';
    }
    bool meetsItself = false;
    const std::optional<ScoreFileChoice> choice =
        chooseScoreFileName(wanted, student, [&](const std::string& name) -> std::optional<std::string> {
            const auto round = taken.find(name);
            if (round == taken.end()) {
                return studentsFile(name);
            }
            // Another student's file of this round holds it; this student's own
            // must be on the disk before this one is placed.
            meetsItself = meetsItself || round->second == student;
            return std::string();
        });
    if (meetsItself) {
        return {Next::laterRound, {}, {}, false, 0, 0};
    }
    if (!choice) {
        return withOutcome(
            keepEarlier(diskFileName(wanted), record, scoreFile, KeptScore::Outcome::foundNoName));
    }
    const std::string& name = choice->diskName;
    const auto size = static_cast<long long>(scoreFile.size());
    if (!choice->replacesEarlier) {
        if (std::string full = noRoomFor(scoreFile.size()); !full.empty()) {
            return withOutcome({KeptScore::Outcome::noRoom, {}, std::move(full)});
        }
        return {Next::write, {KeptScore::Outcome::stored, name, {}}, student, false, 1, size};
    }
    const std::optional<std::string> latest = studentsFile(name);
    const ParsedScoreFile replaced = parseScoreFile(latest.value_or(std::string()));
    if (latest == scoreFile) {
        return {Next::found, {KeptScore::Outcome::alreadyKept, name, {}}, student, false, 0, 0};
    }
    if (!replaced.record) {
        return withOutcome(failure(name + " changed while it was read"));
    }
    // The latest is the lesson of the latest date and time; of two at the same
    // moment, the one that came last.
    const std::string sent = lessonTime(record);
    const std::string kept = lessonTime(*replaced.record);
    if (sent < kept) {
        return withOutcome(keepEarlier(name, record, scoreFile, KeptScore::Outcome::storedEarlier));
    }
    int error = 0;
    if (sent == kept) {
        if (const std::optional<std::string> there = earlierCopyOf(name, record, scoreFile, error)) {
            return withOutcome({KeptScore::Outcome::alreadyKept, shownEarlier(*there), {}});
        }
    }
    if (std::string full = noRoomFor(scoreFile.size()); !full.empty()) {
        return withOutcome({KeptScore::Outcome::noRoom, {}, std::move(full)});
    }
    if (std::optional<KeptScore> failed = moveToEarlier(name, *replaced.record, *latest)) {
        return withOutcome(std::move(*failed));
    }
    const long long grows = size - static_cast<long long>(latest->size());
    return {Next::write, {KeptScore::Outcome::stored, name, {}}, student, true, 0, grows};
}

std::vector<KeptScore> FolderStore::writeAll(const std::vector<std::string>& scoreFiles)
{
    std::vector<KeptScore> kept(scoreFiles.size());
    std::vector<std::size_t> waiting(scoreFiles.size());
    for (std::size_t file = 0; file < waiting.size(); ++file) {
        waiting[file] = file;
    }
    std::vector<int> takenMeanwhile(scoreFiles.size());
    while (!waiting.empty()) {
        waiting = writeRound(scoreFiles, waiting, kept, takenMeanwhile);
    }
    return kept;
}

// Places the waiting files one after another, then writes those placed at
// once; returns the files left for a later round.
std::vector<std::size_t> FolderStore::writeRound(const std::vector<std::string>& scoreFiles,
                                                 const std::vector<std::size_t>& waiting,
                                                 std::vector<KeptScore>& kept,
                                                 std::vector<int>& takenMeanwhile)
{
    RoundNames taken;
    std::vector<std::size_t> later;
    std::vector<RoundFile> writes;
    bool movedEarlier = false;
    for (const std::size_t file : waiting) {
        FolderPlacement placement = placementOf(scoreFiles[file], taken);
        if (placement.next == FolderPlacement::Next::laterRound) {
            later.push_back(file);
            continue;
        }
        kept[file] = std::move(placement.kept);
        if (placement.next == FolderPlacement::Next::outcomeKnown) {
            continue;
        }
        taken.emplace(kept[file].name, std::move(placement.student));
        if (placement.next == FolderPlacement::Next::write) {
            // A free name is taken only while it is free: another program may take it meanwhile.
            const Existing existing = placement.movedEarlier ? Existing::replace : Existing::keep;
            writes.push_back({file, scoreFiles[file],
                              std::make_unique<PendingFile>(folder_, kept[file].name, existing), 0,
                              placement.files, placement.byteCount});
            counted(placement.files, placement.byteCount);
            movedEarlier = movedEarlier || placement.movedEarlier;
        }
    }
    // A replaced file is in earlier/ on the disk before the new one takes its name.
    const int earlierError = movedEarlier ? syncFolder_(earlierFolder()).error : 0;
    for (RoundFile& write : writes) {
        write.error = earlierError;
    }
    writeSideBySide(writes);
    for (const RoundFile& write : writes) {
        if (write.error != 0) {
            counted(-write.files, -write.byteCount);
        }
        // A free name taken by another program meanwhile: the next round finds another.
        if (write.error == EEXIST && ++takenMeanwhile[write.file] < kNameTakenTries) {
            later.push_back(write.file);
        } else if (write.error != 0) {
            kept[write.file] = failure(write.error);
        }
    }
    std::sort(later.begin(), later.end());
    return later;
}

// A file written, or found already there, is on the disk once the folder is
// synced: the same bytes again may be those of an answer whose sync failed,
// and a file kept in earlier/ may have made earlier/ itself.
void FolderStore::syncKept(std::vector<KeptScore>& kept)
{
    const auto waitsForSync = [](const KeptScore& file) {
        return file.outcome != KeptScore::Outcome::noRoom && file.outcome != KeptScore::Outcome::failed;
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
    std::optional<std::string> bytes = fileContents(joined(folder_, name));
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
