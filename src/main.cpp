// SPDX-License-Identifier: GPL-3.0-or-later
// The program: reads the command line and runs what it asks for: the lesson in
// a window (the default), the lesson driven by a script, the check of a texts
// file or the class report.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/class_texts_file.h"
#include "host/script/script_runner.h"
#include "host/sdl/window_host.h"
#include "platform/format.h"
#include "platform/run_time_errors.h"
#include "report/report.h"
#include "report/escaped_text.h"
#include "report/roster.h"
#include "serve_loader.h"
#include "standard_output.h"
#include "system/enter_score_folder.h"
#include "system/local_time.h"
#include "system/unsaved_scores.h"

namespace {

// Turns the command line into one deferred action and an exit status. The options are bound by
// reference to plain structs, which the parse fills; a command's callback then only replaces the
// stored action, which starts out as the lesson in a window. Before the parse, the older option
// forms are rewritten as commands, and after it leftover or misplaced arguments are refused, so
// the action runs only on a command line that passed these checks. The structs, the action and the
// parser share references, so they must live until the action has returned. What was printed is
// checked last and can turn a success into a failure.
constexpr int kUsageStatus = 2;
constexpr int kFailedStatus = 1;  // no score folder, or the output could not be written
// The message in scaleCheck and the help of --scale spell this limit out as 16, so the three
// change together.
constexpr int kLargestScale = 16;

constexpr char kLicence[] =
    "Licence: GPL-3.0-or-later, the GNU General Public License, version 3 or any\n"
    "later version. The program comes with no warranty. The licence's full text:\n"
    "/usr/share/common-licenses/GPL-3 on Debian, https://www.gnu.org/licenses/gpl-3.0.html";

// What the command line asks for: the window unless a command's callback
// replaces it.
using Run = std::function<int()>;

// A command of its own: its options go into an Options that is handed to
// `carryOut` when the command is given.
template <typename Options>
Options& addCommand(CLI::App& command, Run& run, int (*carryOut)(const Options&))
{
    // The callback holds a share of the options and hands another to the stored action, so the
    // reference returned here stays good for binding options after this function ends. The
    // callback runs inside the parse and only stores the action; carryOut itself runs later, once
    // leftovers have been checked. `run` is captured by reference and must outlive the parse.
    auto options = std::make_shared<Options>();
    command.callback([options, &run, carryOut] { run = [options, carryOut] { return carryOut(*options); }; });
    return *options;
}

// An option that holds one file name.
template <typename Setting>
CLI::Option* addFileOption(CLI::App& command, const std::string& name, Setting& setting,
                           const std::string& description)
{
    // The parse writes straight into `setting`. The option is returned so that a caller can tie it
    // to another one, as addServe does with the certificate and its key.
    return command.add_option(name, setting, description)->type_name("FILE");
}

// The options of the lesson, in the window and with a script.
struct LessonOptions {
    // Stays empty when --texts is not given, which runLesson takes as a lesson without texts of
    // the class's own.
    std::optional<std::string> texts;
    bool scoreFolder = false;
};

// Called for the program itself and for the script command, each with its own struct. As both then
// know --texts, leftOverProblem can answer that the option belongs after the command's name.
void addLessonOptions(CLI::App& command, LessonOptions& options)
{
    addFileOption(command, "--texts", options.texts,
                  "the class's own texts, from the texts file FILE, in the slots 8 to 10 of the menu");
    command.add_flag(
        "--score-folder", options.scoreFolder,
        "run in the folder ~/QUORVANE (made when missing), so that the score files go there (the "
        "desktop menu does this)");
}

// Reads the class's texts, enters the score folder when asked, and runs the
// lesson on a host.
int runLesson(const LessonOptions& options, const std::function<int(const ClassTexts&)>& host)
{
    ClassTexts classTexts;
    // The texts are read before the score folder is entered, so a relative file name still counts
    // from the folder the program was started in. A file that cannot be loaded ends the run with
    // status 2 before that folder is touched.
    if (options.texts) {
        std::optional<ClassTexts> loaded = loadClassTexts(*options.texts, std::cerr);
        if (!loaded) {
            return kUsageStatus;
        }
        classTexts = std::move(*loaded);
    }
    if (options.scoreFolder) {
        // An empty string means the folder was entered; otherwise it is the reason, and the lesson
        // does not start, since its score files would go to the wrong place.
        const std::string error = enterScoreFolder();
        if (!error.empty()) {
            std::fprintf(stderr, "quorvane: %s\n", error.c_str());
            return kFailedStatus;
        }
    }
    return host(classTexts);
}

// quorvane [OPTIONS]: the lesson in a window.
struct WindowCommand {
    WindowHostOptions host;
    LessonOptions lesson;
};

int runWindow(const WindowCommand& command)
{
    // Capturing by reference is enough here, because runLesson calls the host before it returns.
    return runLesson(command.lesson,
                     [&command](const ClassTexts& texts) { return runInWindow(command.host, texts); });
}

// A CLI11 validator answers with an empty string to accept and with the error text to refuse: 16
// passes, 17 gives "a whole number from 1 to 16, not 17". The empty description keeps CLI11 from
// adding to the type name, which the help and messageOf print as plain N.
CLI::Validator scaleCheck()
{
    return {[](const std::string& text) -> std::string {
                const std::optional<int> value = decimalNumber(text, 2);
                if (!value || *value < 1 || *value > kLargestScale) {
                    return "a whole number from 1 to 16, not " + text;
                }
                return {};
            },
            ""};
}

// The one list of the words --contrast takes, used both to check the value and to convert it. The
// comparison is exact, so "High" is refused.
std::optional<Contrast> contrastOf(std::string_view view)
{
    if (view == "high") {
        return Contrast::high;
    }
    if (view == "faithful") {
        return Contrast::faithful;
    }
    return std::nullopt;
}

CLI::Validator contrastCheck()
{
    return {[](const std::string& text) -> std::string {
                return contrastOf(text) ? "" : "high or faithful, not " + text;
            },
            ""};
}

// The options write into `command`, which run() keeps until the window has closed.
void addWindowOptions(CLI::App& app, WindowCommand& command)
{
    WindowOptions& window = command.host.window;
    app.add_flag("--fullscreen", window.fullscreen, "start in fullscreen (F11 or Alt+Enter toggles it)");
    // With N = 3 the window is 960 by 720 pixels.
    app.add_option("--scale", window.scale,
                   "a window of N x 320 by N x 240 pixels, N from 1 to 16 (default: the largest that fits on "
                   "the desktop)")
        ->type_name("N")
        ->check(scaleCheck());
    app.add_flag("--square-pixels", window.squarePixels,
                 "show the 320 x 200 pixels square instead of at 4:3");
    app.add_flag("--mute", command.host.mute, "no sound");
    // value() cannot fail here: CLI11 runs the check on the text before it calls this function,
    // and the check refuses the words for which contrastOf has no answer.
    Contrast& contrast = command.host.contrast;
    app.add_option_function<std::string>(
           "--contrast", [&contrast](const std::string& view) { contrast = contrastOf(view).value(); },
           "high: white text on black and a bright box cursor; faithful (the default): the PC's own colours "
           "(F12 switches between them)")
        ->type_name("high|faithful")
        ->check(contrastCheck());
    addLessonOptions(app, command.lesson);
}

// quorvane script FILE: the lesson driven by a script.
struct ScriptCommand {
    std::string file;
    LessonOptions lesson;
};

// The path is made absolute before runLesson changes the folder; afterwards a relative name would
// point somewhere else. "-" is left alone because it stands for standard input, and
// std::filesystem::absolute would make a file path of it.
int runScriptCommand(const ScriptCommand& command)
{
    // A script named from the folder the program was started in stays that
    // file in the score folder too.
    const std::string file = command.lesson.scoreFolder && command.file != "-"
                                 ? std::filesystem::absolute(command.file).string()
                                 : command.file;
    return runLesson(command.lesson, [&file](const ClassTexts& texts) { return runScript(file, texts); });
}

void addScript(CLI::App& app, Run& run)
{
    CLI::App& script = *app.add_subcommand(
        "script",
        "Runs the lesson without a window, driven by the script in FILE (\"-\" reads it from "
        "standard input).");
    // The command must be registered first, since the struct that FILE and the lesson's options
    // bind to is created there.
    ScriptCommand& command = addCommand(script, run, runScriptCommand);
    script.add_option("FILE", command.file, "the script")->required()->type_name("");
    addLessonOptions(script, command.lesson);
}

// quorvane check-texts FILE
struct CheckTextsCommand {
    std::string file;
};

int runCheckTexts(const CheckTextsCommand& command)
{
    return checkClassTexts(command.file, std::cout, std::cerr);
}

void addCheckTexts(CLI::App& app, Run& run)
{
    CLI::App& check = *app.add_subcommand(
        "check-texts", "Checks the texts file FILE and shows its texts as the student sees them; no lesson.");
    CheckTextsCommand& command = addCommand(check, run, runCheckTexts);
    check.add_option("FILE", command.file, "the texts file")->required()->type_name("");
}

// quorvane check-roster FILE
struct CheckRosterCommand {
    std::string file;
};

int runCheckRoster(const CheckRosterCommand& command)
{
    return checkRoster(command.file, std::cout, std::cerr);
}

void addCheckRoster(CLI::App& app, Run& run)
{
    CLI::App& check = *app.add_subcommand(
        "check-roster",
        "Checks the roster FILE and lists its students as the report matches them; no lesson.");
    CheckRosterCommand& command = addCommand(check, run, runCheckRoster);
    check.add_option("FILE", command.file, "the roster")->required()->type_name("");
}

// quorvane report [DIR]
int runReportCommand(const ReportOptions& options)
{
    // The clock is read once, so the date and the time handed to the report belong to the same
    // moment.
    const CalendarTime now = localCalendarTime(wallClockUs());
    const ReportSurroundings surroundings{
        {now.year, now.month, now.day, now.hour, now.minute}, scoreFolderPath(), unsavedScoresFolder()};
    return runReport(options, surroundings, std::cout, std::cerr);
}

void addReport(CLI::App& app, Run& run)
{
    CLI::App& report = *app.add_subcommand(
        "report",
        "Prints the class report: the table of every score file (*.QV7) in DIR, the current "
        "directory by default.");
    ReportOptions& options = addCommand(report, run, runReportCommand);
    report.add_option("DIR", options.folder, "the folder of score files")->type_name("");
    addFileOption(report, "--csv", options.csvFile, "also write the rows as CSV to FILE");
    addFileOption(report, "--html", options.htmlFile,
                  "also write a page with the table and the charts to FILE");
    addFileOption(
        report, "--progress-csv", options.progressCsvFile,
        "also write one line per student as CSV to FILE: the first and latest score and the change, the "
        "mean accuracy and its change, and who needs help");
    addFileOption(report, "--roster", options.rosterFile,
                  "the class's roster (default: roster.txt in DIR, when there is one)");
}

// quorvane serve FOLDER
int runServeCommand(const ServeOptions& options)
{
    return serveWithModule(options, std::cout, std::cerr);
}

void addServe(CLI::App& app, Run& run)
{
    CLI::App& serve = *app.add_subcommand(
        "serve",
        "Serves the web edition to the class's devices and keeps the score files they send in FOLDER "
        "(made when missing), until Ctrl+C.");
    ServeOptions& options = addCommand(serve, run, runServeCommand);
    serve.add_option("FOLDER", options.folder, "the class's folder of score files")
        ->required()
        ->type_name("");
    // Both ends of the range count, so 0 and 65535 pass and 65536 is refused. The emptied
    // description keeps the range out of the type name shown in the help.
    serve.add_option("--port", options.port, "the port, 8080 by default; 0 picks a free one")
        ->type_name("N")
        ->check(CLI::Range(0, 65535).description(""));
    serve.add_option("--listen", options.listen, "the one address to serve on (default: every address)")
        ->type_name("ADDRESS");
    addFileOption(serve, "--texts", options.texts,
                  "the class's own texts, from the texts file FILE, for every page (the teacher's page can "
                  "change them)");
    addFileOption(serve, "--page", options.page,
                  "serve the web edition in FILE (default: the one beside the program, or installed)");
    CLI::Option* certificate = addFileOption(serve, "--tls-cert", options.tlsCertificate,
                                             "serve HTTPS with the certificate (PEM) in FILE");
    CLI::Option* key =
        addFileOption(serve, "--tls-key", options.tlsKey, "the private key (PEM) of that certificate");
    // needs() works in one direction only, so it is called both ways: a certificate without a key
    // and a key without a certificate are each refused by the parse.
    certificate->needs(key);
    key->needs(certificate);
    serve
        .add_option("--most-files", options.limits.files,
                    "the most score files the folder holds, earlier/ with it, before an upload is refused "
                    "(507); 1000000 by default")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1'000'000'000}).description(""));
    // The transform rewrites the text to a plain number before it is stored. With false, K, M and
    // G are powers of 1024, so 2K becomes 2048 and 64M becomes 67108864.
    serve
        .add_option(
            "--most-bytes", options.limits.bytes,
            "the most bytes of score files the folder holds, in bytes or with K, M or G (1G by default)")
        ->type_name("SIZE")
        ->transform(CLI::AsSizeValue(false).description(""));
    // Each --trusted-proxy takes exactly one value, so a FOLDER that follows it is not swallowed
    // as a second address. TakeAll then keeps the values of repeated options together.
    serve
        .add_option("--trusted-proxy", options.trustedProxies,
                    "a reverse proxy at ADDRESS whose X-Forwarded-For names the client (may be given again)")
        ->type_name("ADDRESS")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    serve
        .add_option("--class-code", options.classCode,
                    "uploads need CODE, which the students' address and QR code carry")
        ->type_name("CODE");
    serve
        .add_option("--log", options.log,
                    "what goes to standard error: warning (refusals and trouble), notice (and the start and "
                    "stop; the default) or info (and every request)")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"warning", "notice", "info"}));
    // The check refuses zero and negative times. The values are doubles, so 0.5 is accepted.
    const auto seconds = [&serve](const std::string& name, double& value, const std::string& what) {
        serve.add_option(name, value, what)->type_name("SECONDS")->check(CLI::PositiveNumber.description(""));
    };
    seconds("--idle-time", options.idleTime, "how long a kept connection waits for its next request (30)");
    seconds("--header-time", options.headerTime, "how long a request's head may take to arrive (10)");
    seconds("--body-time", options.bodyTime, "how long a request's body may take after its head (10)");
    seconds("--stream-time", options.streamTime,
            "how long a page's stream lasts before the page opens it again; a page gone is then not counted "
            "(60)");
    serve.add_flag(
        "--teacher-address", options.teacherAddress,
        "only print the teacher's address, key and all, from FOLDER's key (with the --port, --listen "
        "and --tls-cert the server runs with)");
}

// The forms from before the commands, `--script FILE`, `--report [DIR] ...`
// and `--check-texts FILE`, are those commands, wherever they stand among the
// options.
constexpr std::pair<std::string_view, std::string_view> kOptionForms[] = {
    {"--script", "script"}, {"--report", "report"}, {"--check-texts", "check-texts"}};

// Holds either the arguments to parse or the reason to refuse them; asCommands leaves the
// arguments empty when it sets the error.
struct Arguments {
    std::vector<std::string> args;  // without the program's name
    std::string error;              // empty when they are good
};

// The command that `arg` gives in its option form, and the value it carries
// after an "=".
std::optional<std::pair<std::string_view, std::optional<std::string>>> optionForm(std::string_view arg)
{
    for (const auto& [option, command] : kOptionForms) {
        if (arg == option) {
            return std::pair{command, std::nullopt};
        }
        // The length is compared first, so the character after the option's name exists when it is
        // read. "--report=scores" gives the command report with the value "scores", "--script="
        // gives an empty value rather than none, and "--reports" matches nothing because an "s"
        // stands where the "=" should be.
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
            arg[option.size()] == '=') {
            return std::pair{command, std::string(arg.substr(option.size() + 1))};
        }
    }
    return std::nullopt;
}

// Brings an option form to the shape the parser knows, with the command's name in front. A line
// that already starts with a command is returned as it is, so an option form after it is left for
// leftOverProblem to judge.
Arguments asCommands(const CLI::App& app, std::vector<std::string> args)
{
    const auto named = [&args](const CLI::App* command) { return command->check_name(args.front()); };
    // The order matters: `named` reads the first argument, which an empty list does not have.
    if (args.empty() || !app.get_subcommands(named).empty()) {
        return {std::move(args), {}};
    }
    std::optional<std::size_t> given;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!optionForm(args[k])) {
            continue;
        }
        if (given) {
            // The names are cut at the "=" so that the two spellings compare equal: "--script=a
            // --script b" is reported as "--script given twice", and --script with --report as two
            // that do not go together.
            const std::string first = args[*given].substr(0, args[*given].find('='));
            const std::string second = args[k].substr(0, args[k].find('='));
            return {{}, first == second ? first + " given twice" : first + " does not go with " + second};
        }
        given = k;
    }
    if (!given) {
        return {std::move(args), {}};
    }
    // `given` is set only where optionForm found a match, so the result can be dereferenced. The
    // command's name points into kOptionForms and the value is a copy of its own, so both survive
    // the changes to `args` below.
    const auto [command, value] = *optionForm(args[*given]);
    if (value) {
        // A value after "=" takes the option's place as the command's argument: "--script=a.txt"
        // leaves "a.txt". Without one the option is dropped and whatever follows it serves as the
        // argument.
        args[*given] = *value;
    } else {
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(*given));
    }
    // Goes to the very front, so options that stood before the old form become the command's:
    // "--score-folder --script a.txt" turns into "script --score-folder a.txt".
    args.insert(args.begin(), std::string(command));
    return {std::move(args), {}};
}

// The command that was given, by the name a message calls it.
std::string commandName(const CLI::App* command)
{
    // Only the program itself has no parent, and without a command it opens the window.
    return command->get_parent() == nullptr ? "the window" : command->get_name();
}

// "a, b and c".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The first name is tested for before the last, so a single name gets no " and " in front.
        // An empty list gives an empty string, which leftOverProblem reads as an option nobody
        // has.
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    }
    return text;
}

// The commands that have an option of this name.
std::string ownersOf(const CLI::App& app, const std::string& name)
{
    std::vector<std::string> owners;
    if (app.get_option_no_throw(name) != nullptr) {
        owners.push_back(commandName(&app));
    }
    // An empty filter gives the registered commands; calling get_subcommands with no argument
    // would give just the parsed ones. For "--texts" the answer is "the window, script and serve".
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_option_no_throw(name) != nullptr) {
            owners.push_back(commandName(command));
        }
    }
    return listed(owners);
}

// The commands, by name.
std::string commandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        names.push_back(command->get_name());
    }
    return listed(names);
}

// Why the parsed command line cannot run: an argument that no option took, or
// an option of the window given with a command. Empty when it can.
std::string leftOverProblem(const CLI::App& app, const CLI::App* command)
{
    // The first leftover decides the message. `true` includes what was left over inside a command,
    // which is where unknown arguments after its name end up.
    for (const std::string& arg : app.remaining(true)) {
        // A lone "-" counts as a word, not an option. Without a command, a stray word is taken for
        // a mistyped command; the next test handles the same word after a command.
        if ((arg.size() < 2 || arg[0] != '-') && command == &app) {
            return "unknown command: " + arg + "; the commands are " + commandNames(app);
        }
        if (arg.size() < 2 || arg[0] != '-') {
            return "unexpected argument: " + arg;
        }
        // Cut at the "=", so "--scale=3" after report is looked up as "--scale" and answered with
        // "--scale is an option of the window, not of report".
        const std::string name = arg.substr(0, arg.find('='));
        const std::string owners = ownersOf(app, name);
        if (owners.empty()) {
            return "unknown option: " + name;
        }
        return name + " is an option of " + owners + ", not of " + commandName(command);
    }
    if (command == &app) {
        return {};
    }
    // Options placed before the command's name were accepted by the program's own parser, so they
    // are not among the leftovers and need this second look. "--texts t.txt script a.txt" gives
    // "--texts goes after script", while "--mute script a.txt" gives "--mute is an option of the
    // window, not of script".
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() > 0) {
            const std::string name = option->get_name();
            return command->get_option_no_throw(name) != nullptr
                       ? name + " goes after " + commandName(command)
                       : name + " is an option of " + ownersOf(app, name) + ", not of " +
                             commandName(command);
        }
    }
    return {};
}

// The usage line of the command and where to read more.
std::string usageOf(const CLI::Formatter& formatter, const CLI::App* command)
{
    const std::string name =
        command->get_parent() == nullptr ? "quorvane" : "quorvane " + command->get_name();
    return formatter.make_usage(command, name) + "See " + name + " --help.\n";
}

// CLI11's message, in the words of the rest of the command line where they differ.
std::string messageOf(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error)
{
    const std::string text = error.what();
    // CLI11 starts a message about an option with its name and a colon. A text that does not start
    // that way finds no option below and is passed on unchanged.
    const std::string name = text.substr(0, text.find(':'));
    const CLI::Option* option = command->get_option_no_throw(name);
    // The program's own options are tried second, since a faulty one may stand before the
    // command's name.
    if (option == nullptr) {
        option = app.get_option_no_throw(name);
    }
    if (error.get_name() != "ArgumentMismatch" || option == nullptr) {
        return text;
    }
    // Too many values and a missing value share one error class, and only the wording tells them
    // apart. A missing one reads "--scale wants a value: --scale N".
    if (text.find("At Most") != std::string::npos) {
        return name + " given twice";
    }
    return name + " wants a value: " + name + " " + option->get_type_name();
}

int refuse(const CLI::Formatter& formatter, const CLI::App* command, const std::string& problem)
{
    // The problem can quote arguments as they were typed, so it passes through printableFileName
    // before it is printed.
    std::cerr << "quorvane: " << printableFileName(problem) << '\n' << usageOf(formatter, command);
    return kUsageStatus;
}

// The command given, or the program itself for the window.
const CLI::App* givenCommand(const CLI::App& app)
{
    const std::vector<const CLI::App*> given =
        app.get_subcommands([](const CLI::App* c) { return c->parsed(); });
    // At most one command is allowed, so the first is the only one. This is also asked after a
    // failed parse, to choose whose usage to show.
    return given.empty() ? &app : given.front();
}

// What was printed has reached standard output, or the status says why not.
int withOutputChecked(StandardOutput& output, int status)
{
    // Gives 0 or an error number. A status that already reports a failure is kept; only a success
    // is turned into 1.
    const int error = output.finish();
    if (error == 0) {
        return status;
    }
    std::cerr << "quorvane: cannot write the standard output: " << std::strerror(error) << '\n';
    return status == 0 ? kFailedStatus : status;
}

int run(int argc, char** argv)
{
    StandardOutput output;
    CLI::App app("Opens the lesson in a window; the commands below do without one.", "quorvane");
    const auto formatter = std::make_shared<CLI::Formatter>();
    formatter->label("Usage", "usage");
    formatter->label("SUBCOMMAND", "COMMAND");
    formatter->label("REQUIRED", "");
    formatter->label("Positionals", "Arguments");
    formatter->column_width(24);
    // In CLI11 a command copies the formatter and the help flag from the program when it is added,
    // so both must be set before the add functions are called.
    app.formatter(formatter);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("-v,--version", std::string("quorvane ") + QUORVANE_VERSION + "\n" + kLicence,
                         "print the version and the licence and exit");
    // None is allowed too: that is the lesson in a window.
    app.require_subcommand(0, 1);
    app.allow_extras();  // refused below, with the command named
    app.footer(
        "The commands are also given as options, as in earlier versions: --script FILE, --check-texts FILE "
        "and "
        "--report [DIR].");

    WindowCommand window;
    addWindowOptions(app, window);
    // The default action. The add functions take it by reference, and the callback of a given
    // command overwrites it during the parse.
    Run chosen = [&window] { return runWindow(window); };
    addScript(app, chosen);
    addCheckTexts(app, chosen);
    addCheckRoster(app, chosen);
    addReport(app, chosen);
    addServe(app, chosen);
    for (CLI::App* command : app.get_subcommands({})) {
        command->allow_extras();  // refused below, with the command named
        command->group("Commands");
        // A command also inherits the footer, and the note about the older option forms belongs in
        // the program's help alone.
        command->footer("");
    }

    Arguments arguments = asCommands(app, std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.error.empty()) {
        return refuse(*formatter, &app, arguments.error);
    }
    std::reverse(arguments.args.begin(), arguments.args.end());  // CLI11 takes them from the back
    try {
        // Fills the option structs and may replace `chosen`, but carries out no command yet.
        app.parse(arguments.args);
    } catch (const CLI::Success& done) {
        // Help and version arrive as an exception. Success derives from ParseError, so it has to
        // be caught first or they would be refused as errors. app.exit prints the text before
        // withOutputChecked looks at the output, so help that could not be written ends with
        // status 1.
        return withOutputChecked(output, app.exit(done));
    } catch (const CLI::ParseError& error) {
        const CLI::App* command = givenCommand(app);
        return refuse(*formatter, command, messageOf(app, command, error));
    }
    const CLI::App* command = givenCommand(app);
    const std::string problem = leftOverProblem(app, command);
    if (!problem.empty()) {
        return refuse(*formatter, command, problem);
    }
    // The action runs while the argument is evaluated, so its output is complete when it is
    // checked.
    return withOutputChecked(output, chosen());
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write that passes it, as a full disk
    // does, instead of killing the program with its score unwritten.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // The locals of run() have been destroyed by the time this is printed, which gives back
        // the memory they held.
        std::fputs("Program too big to fit in memory\n", stderr);
        return kOutOfMemory;  // the run-time error code, as the exit status
    }
}
