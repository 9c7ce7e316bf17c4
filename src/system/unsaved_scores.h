// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/host_interfaces.h"

// Where a score that could not be written where it belongs is kept:
// $XDG_DATA_HOME/quorvane/unsaved, by default ~/.local/share/quorvane/unsaved.
// Empty when there is no home folder to put it in.
std::string unsavedScoresFolder();

// The current folder, as standard error names it.
std::string currentFolderShown();

// The name a lost score file is kept under: its own with the date and time
// added, "ABARDOX 2026-12-24 10-05-27.QV7", and " (2)" and so on after them
// for a further copy of the same second.
std::string unsavedFileName(const std::string& diskName, const CalendarTime& time, int copy = 1);

// Why the lost file could not be written, as standard error says it.
std::string lostFileReason(const LostFile& file);

// Keeps the lost file's bytes in `folder` (made when missing; a number is added
// to a name already there) and returns what standard error says: one line of
// what failed and where the score went; when it cannot be kept either, that
// line says so and the score's lines follow it.
[[nodiscard]] std::string keepUnsavedScore(const LostFile& file, const std::string& folder,
                                           const std::string& folderShown);
