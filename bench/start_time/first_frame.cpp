// SPDX-License-Identifier: GPL-3.0-or-later
// Times a program's start: from just before exec to the first moment its
// window, found by name, shows a pixel of the given colour at a place.
//   first_frame WINDOW_NAME X Y RRGGBB PROGRAM [ARGUMENT...]
// Prints the time in ms; the program is then ended with SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A viewable window of that name: SDL may make the window anew when it makes
// its renderer.
bool named(Display* display, Window window, const char* name)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    char* title = nullptr;
    const bool same =
        XFetchName(display, window, &title) != 0 && title != nullptr && std::strcmp(title, name) == 0;
    if (title != nullptr) {
        XFree(title);
    }
    return same;
}

Window find(Display* display, Window parent, const char* name)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = named(display, children[i], name) ? children[i] : find(display, children[i], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s WINDOW_NAME X Y RRGGBB PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const unsigned long colour = std::strtoul(argv[4], nullptr, 16);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    double ms = -1;
    Window window = 0;
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(10)) {
        if (window == 0) {
            window = find(display, DefaultRootWindow(display), argv[1]);
            continue;
        }
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            window = 0;
        } else {
            if ((XGetPixel(image, 0, 0) & 0xFFFFFF) == colour) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            XDestroyImage(image);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (ms < 0) {
        std::fprintf(stderr, "first_frame: %s showed no %s at %d,%d within 10 s\n", argv[1], argv[4], x, y);
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
