// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/file_results.h"

// The ways a file can take a name that nothing holds, in one step that no
// other writer can come between, best first. A file system that refuses a way
// (a network share may) is asked the next one.
enum class TakeWay {
    renameWithoutReplace,  // a rename that refuses a name that is held
    linkThenUnlink,        // a second name made by a hard link, then the first removed
    exclusiveCopy,         // the name created exclusively, the bytes copied into it
};

// Moves the file at path `from` to path `to` unless `to` is held: EEXIST then,
// and `from` is left as it was. Tries the ways from `first` on. By an
// exclusive copy the name holds the file only in part until it is copied.
FileResult takeName(const std::string& from, const std::string& to,
                    TakeWay first = TakeWay::renameWithoutReplace);

// Puts the file at `from` in the place of `to`. Where the file system can, in
// one step that leaves the file `to` held at that moment under `from`
// (`swapped`); elsewhere `to` is replaced and `from` is gone. ENOENT when `to`
// is gone.
FileResult replaceName(const std::string& from, const std::string& to, bool& swapped);
