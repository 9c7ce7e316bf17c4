// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// What the file system seam answers. A failure is the errno value that the
// run-time error code is made from; none of these may be ignored.
struct [[nodiscard]] FileResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// A file begun: its handle, or the failure.
struct [[nodiscard]] OpenedFile {
    int handle = -1;
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// How many bytes a write took (a short write takes fewer), or the failure.
struct [[nodiscard]] WrittenBytes {
    std::size_t count = 0;
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// What becomes of a file that already has the name a new file is to take.
enum class Existing {
    replace,      // the new file takes its place
    keep,         // it stays; the new file is refused (EEXIST), also when it came while the file was written
    keepEarlier,  // the new file takes its place, and the file it replaces is kept in the folder's earlier/
};
