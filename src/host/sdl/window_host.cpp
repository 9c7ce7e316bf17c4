// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/window_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include <SDL.h>

#include "host/screen_follower.h"
#include "host/sdl/realtime_pacer.h"
#include "host/sdl/tone_player.h"
#include "host/sdl/unsaved_score_notice.h"
#include "host/sdl/window.h"
#include "host/sdl/x11_guard.h"
#include "host/silent_tones.h"
#include "lesson/lesson.h"
#include "platform/machine.h"
#include "system/local_time.h"
#include "system/posix_file_system.h"

namespace {

// A run-time error report stays in the window this long before it closes.
constexpr int kErrorReportMs = 3000;
// At the end, what the audio device still holds may play out for this long.
constexpr int kLastToneMs = 300;

bool isStandIn(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL falls back to a video driver without a display when no real one works;
// unless one was asked for, that is no display. The reason is what the first
// real driver says.
std::string missingDisplayReason()
{
    const char* current = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!isStandIn(current) || (wanted != nullptr && *wanted != '\0')) {
        return {};
    }
    SDL_VideoQuit();
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (isStandIn(driver)) {
            continue;
        }
        SDL_ClearError();
        if (SDL_VideoInit(driver) == 0) {
            SDL_VideoQuit();
            continue;
        }
        return SDL_GetError();
    }
    return "no display";
}

int cannotOpenWindow(const std::string& reason)
{
    std::fprintf(stderr, "quorvane: cannot open a window: %s\n", reason.c_str());
    std::fprintf(stderr, "quorvane: to run without a window, use quorvane script FILE\n");
    return 1;
}

// Nothing a window could be shown on: no X display, no Wayland one, no driver
// asked for and no graphics device for one on the console. SDL is not started
// then, so that no library says more than this program does.
bool noDisplayAtAll()
{
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    std::error_code ignored;
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER") &&
           !std::filesystem::exists("/dev/dri", ignored);
}

// SDL is shut down after everything made with it is gone.
struct SdlLifetime {
    SdlLifetime() = default;
    SdlLifetime(const SdlLifetime&) = delete;
    SdlLifetime& operator=(const SdlLifetime&) = delete;
    ~SdlLifetime()
    {
        if (!x11WindowLost()) {
            SDL_Quit();
        }
    }
};

}  // namespace

int runInWindow(const WindowHostOptions& options, const ClassTexts& classTexts)
{
    if (noDisplayAtAll()) {
        return cannotOpenWindow("no display");
    }
    blockStopSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const SdlLifetime sdl;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return cannotOpenWindow(SDL_GetError());
    }
    if (const std::string reason = missingDisplayReason(); !reason.empty()) {
        return cannotOpenWindow(reason);
    }
    Window window;
    std::string reason = window.open(options.window);
    // The picture's buffers and tables are made on a thread of their own while
    // the renderer is made, the longest step of the start: the title's first
    // frame does not wait for them, and SDL's start and the window's making
    // run with no second thread beside them (see watchStopSignals).
    std::future<ScreenFollower> follower;
    if (reason.empty()) {
        follower = std::async(std::launch::async, [] { return ScreenFollower(); });
        reason = window.makeRenderer();
    }
    if (!reason.empty()) {
        return cannotOpenWindow(reason);
    }
    watchStopSignals();
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_StartTextInput();

    std::unique_ptr<SdlTonePlayer> player;
    SilentTones silent;
    if (!options.mute) {
        player = std::make_unique<SdlTonePlayer>();
    }
    ToneSink& tones = player ? static_cast<ToneSink&>(*player) : silent;
    LocalClock clock;
    PosixFileSystem files;
    RealTimePacer pacer(window, follower.get(), options.contrast, player.get());
    Machine machine(MachineHost{pacer, clock, tones, files});
    pacer.start(machine);

    const int status = runProgram(machine, classTexts);
    if (status != 0) {
        pacer.hold(machine, kErrorReportMs);
    }
    if (!files.lostFilesSaid().empty()) {
        pacer.showUntilAnswered(unsavedScoreScreen(files.lostFilesSaid()));
    }
    if (player && !pacer.closing()) {
        player->drain(kLastToneMs);
    }
    return status;
}
