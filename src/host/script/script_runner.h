// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "lesson/lesson_state.h"

class FileSystem;
class Machine;

// The program a script drives: runs on the machine until it ends and returns
// the exit status.
using ScriptProgram = std::function<int(Machine&)>;

// Runs a script against the program headless, printing what its commands
// print to `out` and failures to `err`. Returns the exit status: 1 when a
// command failed, 2 when the script cannot run; else the program's own when it
// ended, as the window would, or 0 when the script ran out first.
int runScriptText(std::string_view script, std::ostream& out, std::ostream& err, const ScriptProgram& program,
                  FileSystem& files);

// `quorvane --script FILE`: the lesson driven by the script in FILE ("-" for
// standard input), with the class's own texts, score files in the current
// directory.
int runScript(const std::string& path, const ClassTexts& classTexts);
