// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "host/screen_follower.h"
#include "host/screen_speech.h"
#include "platform/host_interfaces.h"

// Runs the program in real time in the page. Whenever program time is ahead
// of the wall clock it takes the page's keys, shows a new picture when the
// last display interval changed it, and gives control back to the browser
// until the wall clock has caught up or a key arrives: after a new picture at
// once, so that the browser paints it, otherwise once program time is well
// ahead. While the program rests it waits for a key (or the rest's end)
// without a timer, and program time then skips to the wall clock. Once the
// page is being left it never waits again, so the rest of the run keeps the
// score before the page is gone.
class BrowserPacer final : public Pacer {
public:
    // Before the run: starts the wall clock at the machine's program time.
    // The first picture is the program's, shown once it first rests (the
    // page shows the title's until then).
    void start(const MachineView& pc);
    void reached(MachineView& pc, Boundary boundary) override;
    // After the run: shows the screen exactly as the program left it.
    void showFinalScreen(const MachineView& pc);
    // The wall clock in program time.
    std::int64_t wallUs() const;

private:
    void serve(MachineView& pc);
    void rest(MachineView& pc, std::int64_t untilUs);
    bool takeKeys(MachineView& pc);
    // Returns true when it showed a new picture.
    bool showIfChanged();
    void show(const std::vector<std::uint32_t>& picture);
    void tellTest(const MachineView& pc);
    void tellReader(const MachineView& pc);

    ScreenFollower screen_;
    std::vector<std::uint8_t> canvasPixels_;
    double wallOriginMs_ = 0;
    double lastYieldMs_ = 0;
    bool leaving_ = false;
    bool testHooks_ = false;
    std::uint64_t toldGeneration_ = 0;
    int toldBeeps_ = -1;
    SpokenScreen toldScreen_;
};
