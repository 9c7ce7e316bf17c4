#pragma once

#include <cstdint>
#include <vector>

#include "host/frame_blender.h"

class Machine;

// What a real-time host shows: the blended picture, followed at every step
// boundary, and when the host is due to take control again (every millisecond
// of program time, and at once when the picture has changed).
class ScreenFollower {
public:
    // The picture of the machine's screen as it stands; the next service is due
    // at once.
    void start(const Machine& pc);
    // Follows the screen to the machine's program time; true when the host is due.
    bool follow(const Machine& pc);
    // The picture as the program left it, without blending.
    void settle(const Machine& pc);
    // True once after each change of the picture.
    bool takeChange();
    void keyPressed(const Machine& pc);
    // The view the picture is shown in; a change shows at the next interval.
    void setContrast(Contrast contrast) { blender_.setContrast(contrast); }
    Contrast contrast() const { return blender_.contrast(); }
    bool awaitingAnswer(const Machine& pc) const;
    const std::vector<std::uint32_t>& picture() const { return blender_.picture(); }

private:
    FrameBlender blender_;
    std::int64_t nextServiceUs_ = 0;
    bool changed_ = false;
};
