// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/web/browser_pacer.h"
#include "platform/host_interfaces.h"
#include "system/posix_file_system.h"

// The browser's local date and time, or the moment a test gave the page.
class BrowserClock final : public HostClock {
public:
    CalendarTime now(std::int64_t programUs) override;
};

// Tones for the page's Web Audio, timed by the wall clock in program time.
class BrowserTones final : public ToneSink {
public:
    explicit BrowserTones(const BrowserPacer& pacer) : pacer_(pacer) {}

    void toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs) override;
    void silence() override;

private:
    const BrowserPacer& pacer_;
};

// Files are written into the in-memory file system as on a disk; a file that
// was closed without an error is then kept in the browser (and offered as a
// download) at once.
class KeptFileSystem final : public FileSystem {
public:
    std::optional<std::string> fileContents(const std::string& diskName) override;
    OpenedFile createFile(const std::string& diskName, Existing existing) override;
    WrittenBytes writeBytes(int handle, std::string_view bytes) override;
    FileResult closeFile(int handle) override;
    void discardFile(int handle) override;
    void keepLostFile(const LostFile& file) override;

private:
    struct Pending {
        std::string diskName;
        Existing existing = Existing::replace;
    };

    PosixFileSystem disk_;
    std::map<int, Pending> pending_;
};
