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

int KeptFileSystem::createFile(const std::string& diskName)
{
    const int handle = disk_.createFile(diskName);
    if (handle >= 0) {
        names_[handle] = diskName;
    }
    return handle;
}

long KeptFileSystem::writeBytes(int handle, const char* data, std::size_t size)
{
    return disk_.writeBytes(handle, data, size);
}

int KeptFileSystem::syncFile(int handle)
{
    return disk_.syncFile(handle);
}

int KeptFileSystem::closeFile(int handle)
{
    const int result = disk_.closeFile(handle);
    const auto named = names_.find(handle);
    if (named == names_.end()) {
        return result;
    }
    const std::string name = named->second;
    names_.erase(named);
    if (result == 0) {
        std::ifstream file(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        qv_keep_file(name.c_str(), bytes.data(), bytes.size());
    }
    return result;
}
