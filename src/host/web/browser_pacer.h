#pragma once

#include <cstdint>

#include "host/sdl/frame_blender.h"
#include "platform/host_interfaces.h"

class Machine;

// Runs the program in real time in the page. Whenever program time is ahead
// of the wall clock it takes the page's keys, shows a new picture when the
// last display interval changed it, and gives control back to the browser
// until the wall clock has caught up or a key arrives. Once the page is being
// left it never waits again, so the rest of the run keeps the score before the
// page is gone.
class BrowserPacer final : public Pacer {
public:
    void attach(Machine& machine);
    void reached(std::int64_t programUs) override;
    // After the run: shows the screen exactly as the program left it.
    void showFinalScreen();
    // The wall clock in program time.
    std::int64_t wallUs() const;

private:
    void serve(std::int64_t programUs);
    bool takeKeys();
    void showIfChanged();
    void tellTest();

    Machine* machine_ = nullptr;
    FrameBlender blender_;
    double wallOriginMs_ = 0;
    std::int64_t nextIntervalUs_ = kDisplayIntervalUs;
    std::int64_t nextServiceUs_ = 0;
    double lastYieldMs_ = 0;
    bool pictureChanged_ = false;
    bool leaving_ = false;
    bool testHooks_ = false;
    std::uint64_t toldGeneration_ = 0;
    int toldBeeps_ = -1;
};
