// SPDX-License-Identifier: GPL-3.0-or-later
// The script language of --script on any text: parseScript either refuses
// the script at one line, with no command kept, or yields commands whose
// values the runner can use as they are; the same text always parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/script/script_parser.h"
#include "platform/screen.h"

namespace {

// Feeds the input to the script parser and aborts on the first broken rule, which the fuzzing
// engine reports as a crash. The lines are counted first, since the line numbers in errors and
// commands are held against that count. After one parse is checked, the same bytes are parsed
// again and the two results compared. Last, they go to the duration and moment parsers directly.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Each field is held to its own range only: day 31 passes in every month, while second 60 fails.
// Both clock commands and the result of parseMoment go through here.
void checkMoment(const CalendarTime& t)
{
    check(t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    check(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59);
    check(t.hundredths >= 0 && t.hundredths <= 99);
}

bool sameCommands(const ParsedScript& a, const ParsedScript& b)
{
    if (a.commands.size() != b.commands.size() || a.error.has_value() != b.error.has_value()) {
        // Leaving here on unequal counts keeps b.commands[i] in range below, and on unequal errors
        // makes it sound to read b.error once a.error is set.
        return false;
    }
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        const Command& x = a.commands[i];
        const Command& y = b.commands[i];
        if (x.kind != y.kind || x.line != y.line || x.keys != y.keys || x.durationUs != y.durationUs ||
            x.text != y.text || x.row != y.row || x.xPx != y.xPx || x.yPx != y.yPx) {
            return false;
        }
    }
    return !a.error || (a.error->line == b.error->line && a.error->message == b.error->message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    // A newline closes a line but does not open another: "a\nb" counts 2, "a\n" counts 1, and an
    // empty script 0, for which any reported error fails the check.
    for (std::size_t at = 0; at < script.size(); ++lines) {
        const std::size_t end = script.find('\n', at);
        at = end == std::string_view::npos ? script.size() : end + 1;
    }

    const ParsedScript parsed = parseScript(script);
    if (parsed.error) {
        check(parsed.commands.empty());
        check(parsed.error->line >= 1 && parsed.error->line <= lines);
        check(!parsed.error->message.empty());
    }
    int lastLine = 0;
    for (const Command& command : parsed.commands) {
        // Strictly rising numbers mean that one line yields at most one command.
        check(command.line > lastLine && command.line <= lines);
        lastLine = command.line;
        switch (command.kind) {
            case CommandKind::Type:
                for (const Key& key : command.keys) {
                    // Typed text holds characters only; scan codes are accepted under Key, which
                    // also must have at least one key.
                    check(!key.empty() && !key.isScan());
                }
                break;
            case CommandKind::Key:
                check(!command.keys.empty());
                for (const Key& key : command.keys) {
                    check(!key.empty());
                }
                break;
            case CommandKind::Run:
                check(command.durationUs >= 0);
                break;
            case CommandKind::Wait:
                check(command.durationUs >= 0 && !command.text.empty());
                break;
            case CommandKind::Pixel:
                check(command.xPx >= 0 && command.xPx < kScreenWidthPx && command.yPx >= 0 &&
                      command.yPx < kScreenHeightPx);
                break;
            case CommandKind::Snap:
                check(!command.fileName.empty());
                break;
            case CommandKind::Clock:
                checkMoment(command.moment);
                break;
            case CommandKind::Expect:
                // Rows count from 1, unlike the pixel coordinates above, which count from 0.
                check(command.row >= 1 && command.row <= kTextRows);
                break;
            case CommandKind::Screen:
            case CommandKind::Beeps:
                break;
        }
    }
    check(sameCommands(parsed, parseScript(script)));

    // The whole input serves as one value here, so these parsers are reached without a valid
    // command around it. A refusal is an empty optional and passes.
    if (const auto us = parseDurationUs(script)) {
        check(*us >= 0);
    }
    if (const auto moment = parseMoment(script)) {
        checkMoment(*moment);
    }
    return 0;
}
