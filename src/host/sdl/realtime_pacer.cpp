#include "host/sdl/realtime_pacer.h"

#include <algorithm>
#include <csignal>

#include "host/sdl/x11_guard.h"
#include "platform/machine.h"

namespace {

// How far program time may run ahead of the wall clock before the pacer waits.
constexpr std::int64_t kAheadUs = 5000;
// The wall clock is looked at no more often than this, in program time.
constexpr std::int64_t kServiceEveryUs = 1000;
// Events are taken at least this often while the program runs behind.
constexpr std::int64_t kEventsEveryUs = 8000;
// A program further behind than this (the computer slept, a slow frame) does
// not race to catch up: the wall clock is taken as the new reference.
constexpr std::int64_t kLagLimitUs = 100000;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int)
{
    stopSignal = 1;
}

}  // namespace

void watchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool stopSignalled()
{
    return stopSignal != 0;
}

void RealTimePacer::start(const Machine& pc)
{
    const Screen& screen = pc.screen();
    blender_.settle(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs());
    window_.show(blender_.picture().data());
    wallOrigin_ = std::chrono::steady_clock::now() - std::chrono::microseconds(pc.nowUs());
    nextIntervalUs_ = pc.nowUs() + kDisplayIntervalUs;
    nextServiceUs_ = pc.nowUs();
}

std::int64_t RealTimePacer::wallUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 wallOrigin_)
        .count();
}

void RealTimePacer::reached(Machine& pc, Boundary)
{
    const std::int64_t programUs = pc.nowUs();
    const Screen& screen = pc.screen();
    while (programUs >= nextIntervalUs_) {
        pictureChanged_ = blender_.endInterval(screen.state(), nextIntervalUs_) || pictureChanged_;
        nextIntervalUs_ += kDisplayIntervalUs;
    }
    blender_.observe(screen.framebuffer(), screen.generation(), programUs);
    if (programUs >= nextServiceUs_ || pictureChanged_) {
        nextServiceUs_ = programUs + kServiceEveryUs;
        serve(pc);
    }
}

void RealTimePacer::serve(Machine& pc)
{
    const std::int64_t programUs = pc.nowUs();
    if (stopSignalled() || x11WindowLost()) {
        requestClose(pc);
    }
    showIfChanged();
    if (closing_) {
        // Ending: the rest of the run (keeping the score, the last tones)
        // goes at full speed.
        return;
    }
    std::int64_t nowUs = wallUs();
    if (programUs - nowUs < -kLagLimitUs) {
        wallOrigin_ += std::chrono::microseconds(nowUs - programUs);
        nowUs = programUs;
    }
    if (programUs - nowUs <= kAheadUs) {
        if (nowUs - lastEventsWallUs_ >= kEventsEveryUs) {
            lastEventsWallUs_ = nowUs;
            takeEvents(pc);
            showIfChanged();
        }
        return;
    }
    lastEventsWallUs_ = nowUs;
    while (!closing_ && nowUs < programUs) {
        const int timeoutMs = static_cast<int>((programUs - nowUs + 999) / 1000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
            bool keys = handle(pc, event);
            keys = takeEvents(pc) || keys;
            showIfChanged();
            if (keys) {
                return;
            }
        }
        if (stopSignalled() || x11WindowLost()) {
            requestClose(pc);
        }
        nowUs = wallUs();
    }
}

bool RealTimePacer::takeEvents(Machine& pc)
{
    bool keys = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        keys = handle(pc, event) || keys;
    }
    return deliver(pc, keys_.flush()) || keys;
}

bool RealTimePacer::handle(Machine& pc, const SDL_Event& event)
{
    switch (event.type) {
        case SDL_QUIT:
            requestClose(pc);
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                requestClose(pc);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw_ = true;
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
            return deliver(pc, keys_.take(event));
        default:
            return false;
    }
}

bool RealTimePacer::deliver(Machine& pc, const KeyInput& input)
{
    if (input.toggleFullscreen) {
        window_.toggleFullscreen();
        redraw_ = true;
    }
    if (closing_) {
        return false;
    }
    for (const Key& key : input.keys) {
        pc.pressKey(key);
    }
    return !input.keys.empty();
}

void RealTimePacer::requestClose(Machine& pc)
{
    if (closing_) {
        return;
    }
    closing_ = true;
    window_.hide();
    pc.requestClose();
}

void RealTimePacer::showIfChanged()
{
    if (closing_) {
    } else if (pictureChanged_) {
        window_.show(blender_.picture().data());
    } else if (redraw_) {
        window_.present();
    }
    pictureChanged_ = false;
    redraw_ = false;
}

void RealTimePacer::hold(const Machine& pc, int holdMs)
{
    const Screen& screen = pc.screen();
    blender_.settle(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs());
    if (closing_) {
        return;
    }
    window_.show(blender_.picture().data());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || closing_ || stopSignalled() || x11WindowLost()) {
            return;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(left.count(), 100))) != 0) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                return;
            }
            if (event.type == SDL_WINDOWEVENT) {
                window_.present();
            }
        }
    }
}
