// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/program_folder.h"

#include <system_error>

// Follows Linux's /proc/self/exe link; a failed read gives an empty path, not an exception.
std::filesystem::path programFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}
