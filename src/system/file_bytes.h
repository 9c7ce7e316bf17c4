// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

// The bytes of an open file from where it stands to its end, read no further
// than the first read that passes `limit` bytes. Empty, with errno set, when a
// read fails.
std::optional<std::string> readBytes(std::FILE* file,
                                     std::size_t limit = std::numeric_limits<std::size_t>::max());

// Whether a symbolic link as the last part of a path is followed.
enum class Links { followed, refused };

// What reading a regular file gave: its bytes, or why there are none.
struct RegularFileBytes {
    std::optional<std::string> bytes;
    int error = 0;            // the errno of what failed; EISDIR for a directory
    bool notRegular = false;  // a FIFO, a device, a socket, or a refused link
};

// The bytes of a regular file, read no further than the first read that
// passes `limit` bytes: the one reader of a whole file by its name, for the
// hosts, the report and the class server. Anything else of the name is never
// opened, and a file swapped for a named pipe in between does not hang the
// program (it is opened without waiting and checked again).
RegularFileBytes readRegularFile(const std::string& path, std::size_t limit, Links links);
