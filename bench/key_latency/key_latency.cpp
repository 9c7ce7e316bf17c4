// SPDX-License-Identifier: GPL-3.0-or-later
// Times a key to the first changed pixel of a window: presses a key with XTest
// and reads the window back with XShmGetImage until any pixel differs from
// the picture before the key. Each press waits for a settled picture first;
// with --asleep S it then waits S seconds more, so that its key is the first
// event the window has had for that long.
//   key_latency [--asleep S] WINDOW_ID COUNT KEYSYM...   (the keysyms are pressed in turn, with Shift)
// Prints each time in ms, then the median.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class WindowReader {
public:
    WindowReader(Display* display, Window window) : display_(display), window_(window)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        image_ = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                 nullptr, &shm_, static_cast<unsigned>(attributes.width),
                                 static_cast<unsigned>(attributes.height));
        size_ = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
        shm_.shmid = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display, &shm_);
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~WindowReader()
    {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    std::vector<char> read()
    {
        XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
        return {image_->data, image_->data + size_};
    }
    bool differsFrom(const std::vector<char>& picture)
    {
        XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
        return std::memcmp(image_->data, picture.data(), size_) != 0;
    }

private:
    Display* display_;
    Window window_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    std::size_t size_ = 0;
};

// The picture once it has stood still for 150 ms (at most 3 s of waiting).
std::vector<char> settledPicture(WindowReader& reader)
{
    std::vector<char> picture = reader.read();
    for (int tries = 0; tries < 20; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::vector<char> again = reader.read();
        if (again == picture) {
            break;
        }
        picture = std::move(again);
    }
    return picture;
}

void fakeKey(Display* display, KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

// The sorted times of count presses, or none when a press changed nothing.
std::vector<double> measure(Display* display, Window window, int count, const std::vector<KeyCode>& keys,
                            int asleepS)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    WindowReader reader(display, window);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        fakeKey(display, shift, true);
        const std::vector<char> before = settledPicture(reader);
        std::this_thread::sleep_for(std::chrono::seconds(asleepS));
        const KeyCode key = keys[static_cast<std::size_t>(i) % keys.size()];
        const Clock::time_point pressed = Clock::now();
        fakeKey(display, key, true);
        double ms = -1;
        while (ms < 0 && msSince(pressed) < 1000) {
            if (reader.differsFrom(before)) {
                ms = msSince(pressed);
            }
        }
        fakeKey(display, key, false);
        fakeKey(display, shift, false);
        if (ms < 0) {
            std::fprintf(stderr, "key_latency: no change within 1 s of press %d\n", i + 1);
            return {};
        }
        std::printf("%.2f\n", ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    int asleepS = 0;
    if (argc > 2 && std::strcmp(argv[1], "--asleep") == 0) {
        asleepS = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: key_latency [--asleep S] WINDOW_ID COUNT KEYSYM...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XShmQueryExtension(display) ||
        !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "key_latency: no X display with the XShm and XTest extensions\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int count = std::atoi(argv[2]);
    std::vector<KeyCode> keys;
    for (int i = 3; i < argc; ++i) {
        keys.push_back(XKeysymToKeycode(display, XStringToKeysym(argv[i])));
    }
    const std::vector<double> times = measure(display, window, count, keys, asleepS);
    XCloseDisplay(display);
    if (times.empty()) {
        return 1;
    }
    std::printf("median %.2f\n", times[times.size() / 2]);
    return 0;
}
