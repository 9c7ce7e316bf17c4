// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "host/display_colours.h"
#include "host/screen_follower.h"
#include "host/screen_text.h"
#include "host/script/png_writer.h"
#include "host/script/script_clock.h"
#include "host/script/script_parser.h"
#include "host/silent_tones.h"
#include "lesson/lesson.h"
#include "platform/machine.h"
#include "score_file/code_page.h"
#include "score_file/plain_text.h"
#include "system/file_bytes.h"
#include "system/posix_file_system.h"

namespace {

constexpr std::uint64_t kUnread = ~std::uint64_t{0};

// Thrown from the pacer when the script has run out while the program runs.
struct ScriptFinished {};

// Thrown when a command fails; the run reports it and ends with status 1.
struct ScriptFailure {
    std::string reason;
};

std::string quoted(std::string_view text)
{
    std::string result(1, '"');
    result += text;
    result += '"';
    return result;
}

std::string durationText(std::int64_t us)
{
    if (us % 1'000'000 == 0) {
        return std::to_string(us / 1'000'000) + "s";
    }
    if (us % 1000 == 0) {
        return std::to_string(us / 1000) + "ms";
    }
    return std::to_string(us) + "us";
}

// Drives the program from the pacer: at each step boundary the command that
// holds the script (a run or a wait) is tested, and once it is met the script
// goes on up to the next one.
class ScriptRun final : public Pacer {
public:
    ScriptRun(const std::vector<Command>& commands, std::ostream& out, std::ostream& err, ScriptClock& clock)
        : commands_(commands), out_(out), err_(err), clock_(clock)
    {
        const auto snapsPicture = [](const Command& c) { return c.kind == CommandKind::Snap && !c.exact; };
        if (std::any_of(commands.begin(), commands.end(), snapsPicture)) {
            follower_.emplace();
        }
    }

    int run(Machine& pc, const ScriptProgram& program)
    {
        try {
            settlePicture(pc);
            if (!advance(pc, Boundary::step)) {
                return 0;
            }
            int status = 0;
            try {
                status = program(pc);
            } catch (const ScriptFinished&) {
                return 0;
            }
            out_ << "ended with status " << status << '\n';
            ended_ = true;
            settlePicture(pc);
            const Command& held = commands_[next_];
            if (held.kind == CommandKind::Wait && !screenShows(pc.screen(), held.text)) {
                fail("the program ended before " + quoted(utf8FromCodes(held.text)) + " appeared");
            }
            ++next_;
            advance(pc, Boundary::step);
            return status;
        } catch (const ScriptFailure& failure) {
            report(pc, failure);
            return 1;
        }
    }

    void reached(MachineView& pc, Boundary boundary) override
    {
        if (follower_) {
            follower_->follow(pc, boundary);
        }
        if (!holds(pc, boundary)) {
            skipRest(pc, boundary);
            return;
        }
        ++next_;
        if (!advance(pc, boundary)) {
            throw ScriptFinished{};
        }
    }

private:
    // While the program rests, the run or wait that holds the script is decided
    // no sooner than at its time limit: the passes up to it are skipped, as the
    // window sleeps through them. A script that follows the picture runs them,
    // since the blended picture follows every pass.
    void skipRest(MachineView& pc, Boundary boundary)
    {
        if (!follower_ && atRest(boundary)) {
            pc.skipRest(startUs_ + commands_[next_].durationUs - 1);
        }
    }

    // Carries out the commands from next_ on; true when a run or wait that is
    // not met yet holds the script, false when the script has run out.
    bool advance(MachineView& pc, Boundary boundary)
    {
        for (; next_ < commands_.size(); ++next_) {
            const Command& command = commands_[next_];
            if (command.kind == CommandKind::Run || command.kind == CommandKind::Wait) {
                requireProgram();
                startUs_ = pc.nowUs();
                checkedGeneration_ = kUnread;
                if (!holds(pc, boundary)) {
                    return true;
                }
            } else {
                execute(pc, command);
            }
        }
        return false;
    }

    // A run holds once its time has passed; a wait at the first moment its
    // text stands on the screen while the program is at rest, as a person
    // would see it before typing.
    bool holds(const MachineView& pc, Boundary boundary)
    {
        const Command& command = commands_[next_];
        const std::int64_t ranUs = pc.nowUs() - startUs_;
        if (command.kind == CommandKind::Run) {
            return ranUs >= command.durationUs;
        }
        const std::uint64_t generation = pc.screen().generation();
        if (atRest(boundary) && generation != checkedGeneration_) {
            checkedGeneration_ = generation;
            if (screenShows(pc.screen(), command.text)) {
                return true;
            }
        }
        if (ranUs >= command.durationUs) {
            fail(quoted(utf8FromCodes(command.text)) + " has not appeared after " +
                 durationText(command.durationUs));
        }
        return false;
    }

    void execute(MachineView& pc, const Command& command)
    {
        const Screen& screen = pc.screen();
        switch (command.kind) {
            case CommandKind::Type:
            case CommandKind::Key:
                requireProgram();
                for (const Key& key : command.keys) {
                    pc.pressKey(key);
                }
                if (follower_) {
                    follower_->keyPressed(pc.nowUs());
                }
                break;
            case CommandKind::Screen:
                out_ << screenDump(screen);
                break;
            case CommandKind::Pixel:
                out_ << "pixel " << command.xPx << ' ' << command.yPx << " = "
                     << static_cast<int>(screen.framebuffer().at(command.xPx, command.yPx)) << '\n';
                break;
            case CommandKind::Snap:
                snap(pc, command);
                break;
            case CommandKind::Clock:
                clock_.set(command.moment, pc.nowUs());
                break;
            case CommandKind::Beeps:
                out_ << "beeps " << pc.beepCount() << '\n';
                break;
            case CommandKind::Expect:
                expect(pc, command);
                break;
            case CommandKind::Run:
            case CommandKind::Wait:
                break;
        }
    }

    // The picture as the window shows it, were a frame due now, in the view
    // asked for; or with --exact the framebuffer.
    void snap(const MachineView& pc, const Command& command)
    {
        const Screen& screen = pc.screen();
        const std::string error =
            command.exact ? writePng(command.fileName, screen.framebuffer(), displayColours(screen.state()))
                          : writePng(command.fileName, follower_->pictureAt(pc, command.contrast));
        if (!error.empty()) {
            fail("cannot write " + quoted(command.fileName) + ": " + error);
        }
    }

    // At the start and after the end, as the window holds it: the screen as it stands.
    void settlePicture(const MachineView& pc)
    {
        if (follower_) {
            follower_->settle(pc);
        }
    }

    static void expect(const MachineView& pc, const Command& command)
    {
        const std::string row = rowCodes(pc.screen(), command.row);
        if (withoutTrailingBlanks(row) != withoutTrailingBlanks(command.text)) {
            fail("row " + std::to_string(command.row) + " reads " +
                 quoted(utf8OfRow(withoutTrailingBlanks(row))));
        }
    }

    void requireProgram() const
    {
        if (ended_) {
            fail("the program has ended");
        }
    }

    [[noreturn]] static void fail(std::string reason) { throw ScriptFailure{std::move(reason)}; }

    void report(const MachineView& pc, const ScriptFailure& failure)
    {
        out_.flush();
        const Command& command = commands_[next_];
        err_ << "line " << command.line << ": " << command.source << '\n'
             << failure.reason << '\n'
             << screenDump(pc.screen());
        err_.flush();
    }

    const std::vector<Command>& commands_;
    std::ostream& out_;
    std::ostream& err_;
    ScriptClock& clock_;
    // Following the picture costs time: only a script that snaps it does.
    std::optional<ScreenFollower> follower_;
    std::size_t next_ = 0;
    std::int64_t startUs_ = 0;
    std::uint64_t checkedGeneration_ = kUnread;
    bool ended_ = false;
};

// The whole script, from the file or, for "-", from standard input.
std::optional<std::string> readScript(const std::string& path)
{
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> script = readBytes(file);
    const int error = errno;
    if (file != stdin) {
        std::fclose(file);
    }
    errno = error;
    return script;
}

}  // namespace

int runScriptText(std::string_view script, std::ostream& out, std::ostream& err, const ScriptProgram& program,
                  FileSystem& files)
{
    const ParsedScript parsed = parseScript(script);
    if (parsed.error) {
        err << "line " << parsed.error->line << ": " << parsed.error->message << '\n';
        return 2;
    }
    ScriptClock clock;
    SilentTones tones;
    ScriptRun run(parsed.commands, out, err, clock);
    Machine machine(MachineHost{run, clock, tones, files});
    return run.run(machine, program);
}

int runScript(const std::string& path, const ClassTexts& classTexts)
{
    const std::optional<std::string> script = readScript(path);
    if (!script) {
        std::cerr << "quorvane: cannot read the script \"" << path << "\": " << std::strerror(errno) << '\n';
        return 2;
    }
    PosixFileSystem files;
    return runScriptText(
        *script, std::cout, std::cerr, [&classTexts](Machine& pc) { return runProgram(pc, classTexts); },
        files);
}
