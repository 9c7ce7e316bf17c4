// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "server/serve.h"

// Loads the class server's module, found beside the program in a build tree
// or in the library folder of its installation, and serves with it; a module
// that cannot be loaded is the server failing to start.
int serveWithModule(const ServeOptions& options, std::ostream& out, std::ostream& err);
