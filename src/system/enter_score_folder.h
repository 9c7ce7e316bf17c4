// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The folder a lesson started from the desktop menu runs in, inside the home
// folder, so that its score files are kept together.
inline constexpr char kScoreFolderName[] = "QUORVANE";

// The score folder's full path, or an empty text when no home folder is known.
std::string scoreFolderPath();

// Makes the score folder when it is missing and makes it the current
// directory. Returns an empty text, or why it could not.
std::string enterScoreFolder();
