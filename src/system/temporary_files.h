// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The name a file is written under beside its own `name` until it is whole:
// ".ABARDOX.QV7.69706e44-1234-0.tmp", from this start of this computer (so
// that a folder shared by several computers tells their processes apart), the
// process and the attempt.
std::string temporaryFileName(const std::string& name, int attempt);

// Whether `entry` of a folder is a temporary file that a process of this
// computer, since it started, left when it was killed: its process is gone.
// A name without the computer's start (".ABARDOX.QV7.1234-0.tmp") is taken
// to be this computer's.
bool isLeftTemporary(const std::string& entry);

// Removes the left temporary files of `folder`; never one of a live process.
void removeLeftTemporaries(const std::string& folder);
