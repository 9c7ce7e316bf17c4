// The program: the lesson in a window, or driven by a script without one.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/class_texts_file.h"
#include "host/home_folder.h"
#include "host/local_time.h"
#include "host/script/script_runner.h"
#include "host/sdl/window_host.h"
#include "platform/format.h"
#include "platform/run_time_errors.h"
#include "report/report.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kNoScoreFolderStatus = 1;
constexpr int kLargestScale = 16;

constexpr char kUsage[] =
    "usage: quorvane [--fullscreen] [--scale N] [--square-pixels] [--mute]\n"
    "                [--contrast high] [--texts FILE] [--score-folder]\n"
    "       quorvane --script FILE [--texts FILE] [--score-folder]\n"
    "       quorvane --check-texts FILE\n"
    "       quorvane --report [DIR] [--csv FILE] [--html FILE] [--progress-csv FILE]\n"
    "\n"
    "Opens the lesson in a window.\n"
    "\n"
    "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles it)\n"
    "  --scale N         a window of N x 320 by N x 240 pixels, N from 1 to 16\n"
    "                    (default: the largest that fits on the desktop)\n"
    "  --square-pixels   show the 320 x 200 pixels square instead of at 4:3\n"
    "  --mute            no sound\n"
    "  --contrast high   white text on black and a bright box (F12 switches the\n"
    "                    view); --contrast faithful is the PC's own colours\n"
    "  --score-folder    run in the folder ~/QUORVANE (made when missing), so that\n"
    "                    the score files go there (the desktop menu does this)\n"
    "  --script FILE     run without a window, driven by the script in FILE\n"
    "                    (\"-\" reads it from standard input)\n"
    "  --texts FILE      the class's own texts, from the texts file FILE, in the\n"
    "                    slots 8 to 10 of the menu\n"
    "  --check-texts FILE\n"
    "                    check the texts file FILE and show its texts as the\n"
    "                    student sees them; no lesson\n"
    "  --report [DIR]    the class report of the score files in DIR (see\n"
    "                    quorvane --report --help)\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and the licence and exit\n";

constexpr char kLicence[] =
    "Licence: GPL-3.0-or-later, the GNU General Public License, version 3 or any\n"
    "later version. The program comes with no warranty. The licence's full text:\n"
    "/usr/share/common-licenses/GPL-3 on Debian, https://www.gnu.org/licenses/gpl-3.0.html\n";

struct Options {
    WindowHostOptions window;
    std::optional<std::string> script;
    std::optional<std::string> texts;
    bool scoreFolder = false;
    bool help = false;
    bool version = false;
};

struct Parsed {
    Options options;
    std::string error;  // empty when the command line is good
};

std::optional<int> scaleOf(std::string_view text)
{
    const std::optional<int> value = decimalNumber(text, 2);
    if (!value || *value < 1 || *value > kLargestScale) {
        return std::nullopt;
    }
    return value;
}

Parsed parse(int argc, char** argv)
{
    Parsed parsed;
    Options& options = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--fullscreen") {
            options.window.window.fullscreen = true;
        } else if (arg == "--square-pixels") {
            options.window.window.squarePixels = true;
        } else if (arg == "--mute") {
            options.window.mute = true;
        } else if (arg == "--contrast") {
            const std::string_view view = hasValue ? std::string_view(argv[++i]) : "";
            if (view != "high" && view != "faithful") {
                parsed.error = "--contrast takes high or faithful";
                return parsed;
            }
            options.window.contrast = view == "high" ? Contrast::high : Contrast::faithful;
        } else if (arg == "--score-folder") {
            options.scoreFolder = true;
        } else if (arg == "--scale") {
            const std::optional<int> scale = hasValue ? scaleOf(argv[++i]) : std::nullopt;
            if (!scale) {
                parsed.error = "--scale takes a whole number from 1 to 16";
                return parsed;
            }
            options.window.window.scale = *scale;
        } else if (arg == "--script") {
            if (!hasValue) {
                parsed.error = "--script takes the name of a script file";
                return parsed;
            }
            options.script = argv[++i];
        } else if (arg == "--texts") {
            if (!hasValue || options.texts) {
                parsed.error = "--texts takes the name of one texts file";
                return parsed;
            }
            options.texts = argv[++i];
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            parsed.error = "unknown option: " + std::string(arg);
            return parsed;
        }
    }
    return parsed;
}

int run(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--report") {
        const ReportSurroundings surroundings{localCalendarTime(wallClockUs()), scoreFolderPath()};
        return runReport(std::vector<std::string>(argv + 2, argv + argc), surroundings, std::cout, std::cerr);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--check-texts") {
        if (argc != 3) {
            std::fprintf(stderr, "quorvane: --check-texts takes the name of one texts file\n%s", kUsage);
            return kUsageStatus;
        }
        return checkClassTexts(argv[2], std::cout, std::cerr);
    }
    const Parsed parsed = parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quorvane: %s\n%s", parsed.error.c_str(), kUsage);
        return kUsageStatus;
    }
    Options options = parsed.options;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quorvane %s\n%s", QUORVANE_VERSION, kLicence);
        return 0;
    }
    ClassTexts classTexts;
    if (options.texts) {
        std::optional<ClassTexts> loaded = loadClassTexts(*options.texts, std::cerr);
        if (!loaded) {
            return kUsageStatus;
        }
        classTexts = std::move(*loaded);
    }
    if (options.scoreFolder) {
        // The texts file is read already; a script named from the folder the program
        // was started in stays that file too.
        if (options.script && *options.script != "-") {
            options.script = std::filesystem::absolute(*options.script).string();
        }
        const std::string error = enterScoreFolder();
        if (!error.empty()) {
            std::fprintf(stderr, "quorvane: %s\n", error.c_str());
            return kNoScoreFolderStatus;
        }
    }
    if (options.script) {
        return runScript(*options.script, classTexts);
    }
    return runInWindow(options.window, classTexts);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("Program too big to fit in memory\n", stderr);
        return kOutOfMemory;  // the run-time error code, as the exit status
    }
}
