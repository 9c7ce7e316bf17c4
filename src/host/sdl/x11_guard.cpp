// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/x11_guard.h"

#include <atomic>

#include <SDL_syswm.h>

#if defined(QUORVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define QUORVANE_GUARD_X11 1
#endif

namespace {

std::atomic<bool> windowLost{false};

#ifdef QUORVANE_GUARD_X11
Window guardedWindow = 0;

int onProtocolError(Display*, XErrorEvent* error)
{
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && error->resourceid == guardedWindow) {
        windowLost = true;
    }
    return 0;
}

// Xlib calls both when the connection breaks; when both return, the
// connection is dead and its calls do nothing from then on.
int onConnectionError(Display*)
{
    windowLost = true;
    return 0;
}

void onConnectionLost(Display*, void*)
{
    windowLost = true;
}
#endif

}  // namespace

void guardX11Window(SDL_Window* window)
{
#ifdef QUORVANE_GUARD_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    guardedWindow = info.info.x11.window;
    XSetErrorHandler(onProtocolError);
    XSetIOErrorHandler(onConnectionError);
    XSetIOErrorExitHandler(info.info.x11.display, onConnectionLost, nullptr);
#else
    (void)window;
#endif
}

bool x11WindowLost()
{
    return windowLost;
}
