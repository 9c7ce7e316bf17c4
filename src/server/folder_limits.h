// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The most that the class's folder holds, earlier/ with it: its score files and
// their bytes. A class keeps a few thousand files a year; the limits stop a
// flood from filling the disk, and a file past them is refused with the reason.
struct FolderLimits {
    std::size_t files = 1'000'000;
    std::uint64_t bytes = std::uint64_t{1} << 30;
};
