#include "host/web/browser_services.h"

#include <array>
#include <fstream>
#include <iterator>

#include "host/web/page.h"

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

std::optional<std::string> KeptFileSystem::fileContents(const std::string& diskName)
{
    return disk_.fileContents(diskName);
}

OpenedFile KeptFileSystem::createFile(const std::string& diskName, Existing existing)
{
    const OpenedFile opened = disk_.createFile(diskName, existing);
    if (opened) {
        names_[opened.handle] = diskName;
    }
    return opened;
}

WrittenBytes KeptFileSystem::writeBytes(int handle, std::string_view bytes)
{
    return disk_.writeBytes(handle, bytes);
}

FileResult KeptFileSystem::closeFile(int handle)
{
    const FileResult result = disk_.closeFile(handle);
    const auto named = names_.find(handle);
    if (named == names_.end()) {
        return result;
    }
    const std::string name = named->second;
    names_.erase(named);
    if (result) {
        std::ifstream file(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        qv_keep_file(name.c_str(), bytes.data(), bytes.size());
    }
    return result;
}

void KeptFileSystem::discardFile(int handle)
{
    names_.erase(handle);
    disk_.discardFile(handle);
}

// The page keeps a refused file as it keeps every other, and offers it.
void KeptFileSystem::keepLostFile(const LostFile& file)
{
    qv_keep_file(file.diskName.c_str(), file.bytes.data(), file.bytes.size());
}
