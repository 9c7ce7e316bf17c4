// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/display_colours.h"
#include "platform/host_interfaces.h"
#include "platform/keyboard.h"

// A script has one command a line; blank lines and lines beginning with # are
// skipped, and command words and key names may be written in any case:
//   type TEXT                 one key for each character of TEXT
//   key NAME ...              the named keys (script_keys.h)
//   run DURATION              the program runs for DURATION (250ms, 2s, 1.5s)
//   wait [DURATION] TEXT      until TEXT stands within one row while the program
//                             is at rest (default 60s); a DURATION alone is refused
//   screen                    the 25 rows, each between two |
//   pixel X Y                 pixel X Y = C
//   snap [--exact] FILE       the picture the window would show as a PNG;
//                             with --exact, the framebuffer
//   snap --contrast high FILE the picture of the high-contrast view
//   clock YYYY-MM-DD HH:MM:SS.CC   the date and time from now on, 1900 to 2099
//   beeps                     beeps N, the tones started so far
//   expect ROW TEXT           row ROW reads TEXT, trailing blanks aside
// TEXT is the rest of the line after the single blank that follows the word or
// number before it, its own leading and trailing blanks included.
enum class CommandKind { Type, Key, Run, Wait, Screen, Pixel, Snap, Clock, Beeps, Expect };

inline constexpr std::int64_t kDefaultWaitUs = 60'000'000;

// One command of a script, checked and ready to run.
struct Command {
    CommandKind kind = CommandKind::Screen;
    int line = 0;
    std::string source;                      // the line as written, for reports
    std::vector<Key> keys;                   // type, key
    std::int64_t durationUs = 0;             // run, wait
    std::string text;                        // wait, expect: code page 437 codes, as read from the screen
    std::string fileName;                    // snap
    bool exact = false;                      // snap: the framebuffer, not the picture shown
    Contrast contrast = Contrast::faithful;  // snap: the view of the picture shown
    int row = 0;                             // expect
    int xPx = 0;                             // pixel
    int yPx = 0;
    CalendarTime moment;  // clock
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<Command> commands;
    std::optional<ScriptError> error;  // set when the script cannot run at all
};

// Checks every line of a script before anything runs; stops at the first error.
ParsedScript parseScript(std::string_view script);

// Program time written as 250ms, 2s or 1.5s.
std::optional<std::int64_t> parseDurationUs(std::string_view text);
// YYYY-MM-DD HH:MM:SS.CC (the hundredths may be left out).
std::optional<CalendarTime> parseMoment(std::string_view text);
