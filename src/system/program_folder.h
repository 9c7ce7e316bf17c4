// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// The folder the running program stands in, what it reaches from there: its
// web edition and its class server's module, in a build tree and installed.
// Empty when the system does not say.
std::filesystem::path programFolder();
