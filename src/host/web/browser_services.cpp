// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/browser_services.h"

#include <array>
#include <cerrno>

#include "host/web/page.h"
#include "system/unsaved_scores.h"

CalendarTime BrowserClock::now(std::int64_t)
{
    std::array<int, 7> fields{};
    qv_local_time(fields.data());
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

void BrowserTones::toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs)
{
    qv_tone(static_cast<double>(startUs - pacer_.wallUs()) / 1000, frequencyHz,
            static_cast<double>(durationUs) / 1000);
}

void BrowserTones::silence()
{
    qv_silence();
}

// What the browser keeps under the name (written by earlier lessons, here or
// in other tabs), else what this run wrote.
std::optional<std::string> KeptFileSystem::fileContents(const std::string& diskName)
{
    const int size = qv_kept_file_size(diskName.c_str());
    if (size < 0) {
        return disk_.fileContents(diskName);
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    qv_kept_file_bytes(diskName.c_str(), bytes.data(), size);
    return bytes;
}

OpenedFile KeptFileSystem::createFile(const std::string& diskName, Existing existing)
{
    if (existing == Existing::keep && qv_kept_file_size(diskName.c_str()) >= 0) {
        return {-1, EEXIST};
    }
    // The browser keeps one file of a name: the one replaced is not kept.
    const OpenedFile opened =
        disk_.createFile(diskName, existing == Existing::keepEarlier ? Existing::replace : existing);
    if (opened) {
        pending_[opened.handle] = {diskName, existing};
    }
    return opened;
}

WrittenBytes KeptFileSystem::writeBytes(int handle, std::string_view bytes)
{
    return disk_.writeBytes(handle, bytes);
}

// A file that must not replace one of its name is refused when the browser
// keeps one, as a disk refuses it when the folder holds one (at its creation,
// and again when it is put in place: another tab may have kept one since).
FileResult KeptFileSystem::closeFile(int handle)
{
    const auto found = pending_.find(handle);
    if (found == pending_.end()) {
        return disk_.closeFile(handle);
    }
    const Pending file = found->second;
    pending_.erase(found);
    if (file.existing == Existing::keep && qv_kept_file_size(file.diskName.c_str()) >= 0) {
        disk_.discardFile(handle);
        return {EEXIST};
    }
    const FileResult result = disk_.closeFile(handle);
    const std::string& name = file.diskName;
    if (result) {
        const std::string bytes = disk_.fileContents(name).value_or(std::string());
        qv_keep_file(name.c_str(), bytes.data(), bytes.size());
    }
    return result;
}

void KeptFileSystem::discardFile(int handle)
{
    pending_.erase(handle);
    disk_.discardFile(handle);
}

// A refused file is kept under its name with the date and time, as the
// native hosts keep it, never over a file of its own name.
// Under the first of its dated names that the browser keeps no file of.
void KeptFileSystem::keepLostFile(const LostFile& file)
{
    std::string kept = unsavedFileName(file.diskName, file.time);
    for (int copy = 2; qv_kept_file_size(kept.c_str()) >= 0; ++copy) {
        kept = unsavedFileName(file.diskName, file.time, copy);
    }
    qv_keep_lost_file(file.diskName.c_str(), lostFileReason(file).c_str(), kept.c_str(), file.bytes.data(),
                      file.bytes.size());
}
