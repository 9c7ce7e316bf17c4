// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_results.h"

// The seams through which the emulated PC reaches its host: time, the wall
// clock, the speaker and the file system. Hosts implement them; tests fake them.

class MachineView;

// The kinds of step boundary. At all but `step` the program is at rest: it
// waits for a key or for time to pass, and the screen stands as a person
// would see it.
enum class Boundary {
    step,       // a check of the traps between two steps of the lesson
    emptyPoll,  // the check of the traps right after a key poll that found no key
    lineEntry,  // a line entry waiting for its next key
    pause,      // an iteration of pause
    toneWait,   // waiting for room in the tone queue, or for the last tones
};

constexpr bool atRest(Boundary boundary)
{
    return boundary != Boundary::step;
}

// Told at every step boundary of the program, with what a host sees of the
// machine (machine_view.h) and the kind of boundary. The host decides there
// what time means: a real-time pacer sleeps until the wall clock catches up
// and takes the window's events; a scripted one runs its script. A pacer may
// press keys and request a close; it may also end the run by throwing a type
// of its own, which the lesson and the machine let pass untouched.
class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void reached(MachineView& pc, Boundary boundary) = 0;
};

struct CalendarTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

class HostClock {
public:
    virtual ~HostClock() = default;
    virtual CalendarTime now(std::int64_t programUs) = 0;
};

// Receives each tone as it is queued; the program-time queue itself lives in
// the platform, so a host only plays (or ignores) what it is given.
class ToneSink {
public:
    virtual ~ToneSink() = default;
    virtual void toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs) = 0;
    virtual void silence() = 0;
};

// A file that the disk refused, to be kept elsewhere: its name, why, the
// bytes it should have held, and when.
struct LostFile {
    std::string diskName;
    int error = 0;  // the errno of the disk's first failure
    std::string bytes;
    CalendarTime time;
};

// The one seam where output files are created and written, and where the
// lesson looks at what a name of the current folder holds. A file is written
// beside its name and takes the name only when it is closed whole, so a
// failure leaves what the name held untouched.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Nothing when the folder holds nothing of that name; otherwise its bytes,
    // empty when they cannot be read (a directory, a link, a large file).
    virtual std::optional<std::string> fileContents(const std::string& diskName) = 0;
    virtual OpenedFile createFile(const std::string& diskName, Existing existing) = 0;
    virtual WrittenBytes writeBytes(int handle, std::string_view bytes) = 0;
    // Syncs the file and puts it in its place, the folder synced after it. The
    // handle is gone afterwards, and on a failure so is all it had written. A
    // file that keeps what its name holds takes the name only while nothing
    // holds it, atomically: EEXIST when another file has it by then.
    virtual FileResult closeFile(int handle) = 0;
    // Drops a file that failed: nothing of it reaches its name.
    virtual void discardFile(int handle) = 0;
    // Keeps a refused file's bytes where it can, and says where.
    virtual void keepLostFile(const LostFile& file) = 0;
};
