// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/realtime_pacer.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>

#include "host/frame_blender.h"
#include "host/pace_decision.h"
#include "host/sdl/x11_guard.h"
#include "platform/machine_view.h"

namespace {

// The longest sleep at rest: a window whose X connection broke, which wakes
// no wait, is noticed within it.
constexpr int kLongestRestMs = 2000;

std::atomic<bool> stopSignal{false};

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

}  // namespace

// Every thread started later inherits the blocked signals.
void blockStopSignals()
{
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// The signals are taken by a thread of their own, which wakes the window's
// wait with a quit event: a sleep at rest has no time limit to notice them by.
// It starts once the renderer is made: while a process has a second thread,
// each change to its memory map is made on both threads' processors, which
// made SDL's start 2 to 3 ms slower.
void watchStopSignals()
{
    std::thread([signals = stopSignals()] {
        int signal = 0;
        sigwait(&signals, &signal);
        stopSignal = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }).detach();
}

bool stopSignalled()
{
    return stopSignal;
}

// The window's first picture is the program's, shown once it first rests:
// a blank one before it would cost the first frame its time.
void RealTimePacer::start(const MachineView& pc)
{
    screen_.start(pc);
    wallOrigin_ = std::chrono::steady_clock::now() - std::chrono::microseconds(pc.nowUs());
}

std::int64_t RealTimePacer::wallUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 wallOrigin_)
        .count();
}

void RealTimePacer::reached(MachineView& pc, Boundary boundary)
{
    if (screen_.follow(pc, boundary)) {
        serve(pc);
    }
}

void RealTimePacer::serve(MachineView& pc)
{
    if (stopSignalled() || x11WindowLost()) {
        requestClose(pc);
    }
    showIfChanged();
    bool waiting = false;
    bool keys = false;
    // Once closing, the rest of the run (keeping the score, the last tones)
    // goes at full speed.
    while (!closing_) {
        screen_.catchUp(pc, wallUs());
        const std::int64_t programUs = pc.nowUs();
        const PaceDecision decision = decidePace({programUs, wallUs(), lastEventsWallUs_, waiting, keys,
                                                  screen_.awaitingAnswer(programUs), screen_.restsUntil(pc)});
        wallOrigin_ += std::chrono::microseconds(decision.reanchorUs);
        lastEventsWallUs_ -= decision.reanchorUs;
        if (decision.action == PaceAction::RunOn) {
            return;
        }
        lastEventsWallUs_ = wallUs();
        if (decision.action == PaceAction::TakeEvents) {
            takeEvents(pc);
            showIfChanged();
            return;
        }
        waiting = true;
        SDL_Event event;
        if (decision.action == PaceAction::Rest && sound_ != nullptr) {
            sound_->rest();
        }
        const int waitMs = decision.waitMs == kUntilEvent ? kLongestRestMs : decision.waitMs;
        const bool woken = SDL_WaitEventTimeout(&event, waitMs) != 0;
        if (decision.action == PaceAction::Rest) {
            screen_.wake(pc, wallUs());
        }
        if (woken) {
            keys = handle(pc, event);
            keys = takeEvents(pc) || keys;
            showIfChanged();
        }
        if (stopSignalled() || x11WindowLost()) {
            requestClose(pc);
        }
    }
}

bool RealTimePacer::takeEvents(MachineView& pc)
{
    bool keys = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        keys = handle(pc, event) || keys;
    }
    return deliver(pc, keys_.flush()) || keys;
}

bool RealTimePacer::handle(MachineView& pc, const SDL_Event& event)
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

bool RealTimePacer::deliver(MachineView& pc, const KeyInput& input)
{
    if (input.toggleFullscreen) {
        window_.toggleFullscreen();
        redraw_ = true;
    }
    if (input.toggleContrast) {
        screen_.setContrast(screen_.contrast() == Contrast::high ? Contrast::faithful : Contrast::high);
    }
    if (closing_) {
        return false;
    }
    for (const Key& key : input.keys) {
        pc.pressKey(key);
    }
    if (input.keys.empty()) {
        return false;
    }
    screen_.keyPressed(pc.nowUs());
    return true;
}

void RealTimePacer::requestClose(MachineView& pc)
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
    if (screen_.takeChange() && !closing_) {
        window_.show(screen_.picture().data());
    } else if (redraw_ && !closing_) {
        window_.present();
    }
    redraw_ = false;
}

void RealTimePacer::hold(const MachineView& pc, int holdMs)
{
    screen_.settle(pc);
    if (closing_) {
        return;
    }
    window_.show(screen_.picture().data());
    keepShowing(std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs), false);
}

void RealTimePacer::showUntilAnswered(const Screen& screen)
{
    if (closing_) {
        return;
    }
    FrameBlender blender;
    blender.setContrast(screen_.contrast());
    blender.settle(screen.framebuffer(), screen.state(), screen.generation(), 0);
    window_.show(blender.picture().data());
    keepShowing(std::nullopt, true);
}

void RealTimePacer::keepShowing(std::optional<std::chrono::steady_clock::time_point> end, bool answerable)
{
    constexpr std::chrono::milliseconds kLookEvery{100};
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if ((end && now >= *end) || stopSignalled() || x11WindowLost()) {
            return;
        }
        const auto wait =
            end ? std::min<std::chrono::steady_clock::duration>(*end - now, kLookEvery) : kLookEvery;
        SDL_Event event;
        if (SDL_WaitEventTimeout(
                &event, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count())) == 0) {
            continue;
        }
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            return;
        }
        // A key held down since the lesson repeats: only a new press answers.
        if (answerable &&
            ((event.type == SDL_KEYDOWN && event.key.repeat == 0) || event.type == SDL_MOUSEBUTTONDOWN)) {
            return;
        }
        if (event.type == SDL_WINDOWEVENT) {
            window_.present();
        }
    }
}
