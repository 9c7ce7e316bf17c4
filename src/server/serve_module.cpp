// SPDX-License-Identifier: GPL-3.0-or-later
// The class server's module: what `quorvane serve` loads.
#include "server/serve.h"

extern "C" [[gnu::visibility("default")]] int quorvane_serve(const ServeOptions& options, std::ostream& out,
                                                             std::ostream& err)
{
    return runServe(options, out, err);
}
