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
