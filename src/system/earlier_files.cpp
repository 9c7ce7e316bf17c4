// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/earlier_files.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "system/file_bytes.h"
#include "system/replace_file.h"
#include "system/take_name.h"

namespace {

// No score file comes near this; a larger file is no score file.
constexpr std::size_t kLargestKeptBytes = 64 * 1024;
// Names of earlier/ that other files hold before one is free.
constexpr int kNameTries = 1000;
constexpr std::string_view kDateShape = "00-00-0000";
constexpr std::string_view kTimeShape = "00:00:00";

// Whether `text` has the digits and separators of `shape` ("00-00-0000").
bool hasShape(std::string_view text, std::string_view shape)
{
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t k = 0; k < shape.size(); ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        if (shape[k] == '0' ? !digit : text[k] != shape[k]) {
            return false;
        }
    }
    return true;
}

// The date and time on line 1, zeros where the bytes carry none.
std::pair<std::string_view, std::string_view> momentOf(std::string_view bytes)
{
    const std::string_view date = bytes.substr(std::min(kDateAt, bytes.size()), kDateShape.size());
    const std::string_view time = bytes.substr(std::min(kTimeAt, bytes.size()), kTimeShape.size());
    if (hasShape(date, kDateShape) && hasShape(time, kTimeShape)) {
        return {date, time};
    }
    return {kDateShape, kTimeShape};
}

RegularFileBytes bytesAt(const std::string& path)
{
    return readRegularFile(path, kLargestKeptBytes, Links::refused);
}

}  // namespace

FileResult keepEarlierFile(const std::string& folder, const std::string& name, std::string_view bytes)
{
    const std::string earlier = folder + "/" + std::string(kEarlierFilesFolder);
    if (::mkdir(earlier.c_str(), 0777) != 0 && errno != EEXIST) {
        return {errno};
    }
    const auto [date, time] = momentOf(bytes);
    int copy = 1;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string leaf = earlierFileName(name, date, time, copy);
        const RegularFileBytes there = bytesAt(earlier + "/" + leaf);
        if (there.bytes && *there.bytes == bytes) {
            return {};
        }
        if (there.error != ENOENT) {
            ++copy;
            continue;
        }
        // Taken meanwhile: looked at again, it may hold these very bytes.
        const FileResult kept = replaceFile(earlier, leaf, bytes, Existing::keep);
        if (kept.error != EEXIST) {
            return kept;
        }
    }
    return {EEXIST};
}

FileResult replaceKeepingEarlier(const std::string& folder, const std::string& temporary,
                                 const std::string& name)
{
    const std::string path = folder + "/" + name;
    const std::string temporaryPath = folder + "/" + temporary;
    const RegularFileBytes older = bytesAt(path);
    if (older.error == ENOENT) {
        return takeName(temporaryPath, path);
    }
    if (!older.bytes) {
        return {older.error != 0 ? older.error : EACCES};
    }
    if (const FileResult kept = keepEarlierFile(folder, name, *older.bytes); !kept) {
        return kept;
    }
    bool swapped = false;
    const FileResult replaced = replaceName(temporaryPath, path, swapped);
    if (replaced.error == ENOENT) {
        return takeName(temporaryPath, path);
    }
    if (!replaced || !swapped) {
        return replaced;
    }
    // What the name held at that moment: another writer's file, when it is
    // not the one kept.
    const RegularFileBytes displaced = bytesAt(temporaryPath);
    if (displaced.bytes && *displaced.bytes != *older.bytes &&
        !keepEarlierFile(folder, name, *displaced.bytes)) {
        return {};  // left under the temporary name rather than lost
    }
    ::unlink(temporaryPath.c_str());
    return {};
}
