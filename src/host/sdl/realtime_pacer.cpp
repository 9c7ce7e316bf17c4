#include "host/sdl/realtime_pacer.h"

#include <algorithm>
#include <csignal>

#include "host/pace_decision.h"
#include "host/sdl/x11_guard.h"
#include "platform/machine.h"

namespace {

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
    screen_.start(pc);
    window_.show(screen_.picture().data());
    wallOrigin_ = std::chrono::steady_clock::now() - std::chrono::microseconds(pc.nowUs());
}

std::int64_t RealTimePacer::wallUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 wallOrigin_)
        .count();
}

void RealTimePacer::reached(Machine& pc, Boundary)
{
    if (screen_.follow(pc)) {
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
    bool waiting = false;
    bool keys = false;
    // Once closing, the rest of the run (keeping the score, the last tones)
    // goes at full speed.
    while (!closing_) {
        const PaceDecision decision =
            decidePace({programUs, wallUs(), lastEventsWallUs_, waiting, keys, screen_.awaitingAnswer(pc)});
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
        if (SDL_WaitEventTimeout(&event, decision.waitMs) != 0) {
            keys = handle(pc, event);
            keys = takeEvents(pc) || keys;
            showIfChanged();
        }
        if (stopSignalled() || x11WindowLost()) {
            requestClose(pc);
        }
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
    screen_.keyPressed(pc);
    return true;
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
    if (screen_.takeChange() && !closing_) {
        window_.show(screen_.picture().data());
    } else if (redraw_ && !closing_) {
        window_.present();
    }
    redraw_ = false;
}

void RealTimePacer::hold(const Machine& pc, int holdMs)
{
    screen_.settle(pc);
    if (closing_) {
        return;
    }
    window_.show(screen_.picture().data());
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
