// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include <SDL.h>

#include "host/screen_follower.h"
#include "host/sdl/key_mapping.h"
#include "host/sdl/tone_player.h"
#include "host/sdl/window.h"
#include "platform/host_interfaces.h"

// SIGINT, SIGTERM and SIGHUP ask the program to end, as closing the window
// does. They are blocked before any thread starts, and watched once the window
// and its renderer are there: one that comes between waits for the watch.
void blockStopSignals();
void watchStopSignals();
bool stopSignalled();

// Runs the program in real time on the main thread. Whenever program time is a
// few milliseconds ahead of the wall clock it takes the window's events, shows
// a new picture when the last display interval changed it, and waits for
// events until the wall clock has caught up. While the program rests (its
// waiting loops change nothing) it sleeps until an event or the rest's end,
// and program time then skips to the wall clock. After a key it lets the
// program run ahead until the picture shows the answer (decidePace).
class RealTimePacer final : public Pacer {
public:
    // The sound, when the window has it, rests with the program. The screen's
    // follower comes made: its buffers are made while the window opens.
    RealTimePacer(Window& window, ScreenFollower screen, Contrast contrast, SdlTonePlayer* sound)
        : window_(window), sound_(sound), screen_(std::move(screen))
    {
        screen_.setContrast(contrast);
    }

    // Before the run: starts the wall clock at the machine's program time.
    void start(const MachineView& pc);
    void reached(MachineView& pc, Boundary boundary) override;
    // After the run: shows the screen as the program left it and keeps it for
    // holdMs of wall time, or until the window is closed.
    void hold(const MachineView& pc, int holdMs);
    // After the run: shows a screen of the window's own, in the view the
    // program was shown in, until a key or a click, or until the window is
    // closed.
    void showUntilAnswered(const Screen& screen);
    bool closing() const { return closing_; }

private:
    std::int64_t wallUs() const;
    void serve(MachineView& pc);
    // Takes every waiting event; returns true when keys went to the program.
    bool takeEvents(MachineView& pc);
    bool handle(MachineView& pc, const SDL_Event& event);
    bool deliver(MachineView& pc, const KeyInput& input);
    void requestClose(MachineView& pc);
    void showIfChanged();
    // Keeps the window's picture until the wall clock reaches end (none: no
    // end) or the window is closed, and, when answerable, until a key or a
    // click.
    void keepShowing(std::optional<std::chrono::steady_clock::time_point> end, bool answerable);

    Window& window_;
    SdlTonePlayer* sound_;
    ScreenFollower screen_;
    KeyMapper keys_;
    std::chrono::steady_clock::time_point wallOrigin_;
    std::int64_t lastEventsWallUs_ = 0;
    bool redraw_ = false;
    bool closing_ = false;
};
