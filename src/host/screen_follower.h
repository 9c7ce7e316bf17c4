#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/frame_blender.h"
#include "platform/machine_view.h"

// What a host shows: the blended picture, followed at every step boundary,
// and when the host is due to take control again (every millisecond of
// program time, and at once when the picture has changed). After a key the
// picture is looked at every millisecond until it shows the answer, so that
// the answer is shown at once.
class ScreenFollower {
public:
    // After a key the picture is looked at this often, and for this long.
    static constexpr std::int64_t kAnswerEveryUs = 1000;
    static constexpr std::int64_t kAnswerWithinUs = 50000;
    // A picture that has not changed for this long while the program repeats
    // its passes stands as a person sees it.
    static constexpr std::int64_t kSteadyAfterUs = 300000;

    // The picture of the machine's screen as it stands; the next service is due
    // at once.
    void start(const MachineView& pc);
    // Follows the screen to the program time; true when the host is due.
    // Whether the program rests is known only at a boundary at rest, so a
    // service that fell on another boundary is followed by one at the next.
    bool follow(const MachineView& pc, Boundary boundary);
    bool follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);
    // The picture as the program left it, without blending.
    void settle(const MachineView& pc);
    // True once after each change of the picture.
    bool takeChange();
    void keyPressed(std::int64_t nowUs) { answerUntilUs_ = nowUs + kAnswerWithinUs; }
    bool awaitingAnswer(std::int64_t nowUs) const { return nowUs < answerUntilUs_; }
    // The view the picture is shown in; a change shows at the next interval.
    void setContrast(Contrast contrast) { blender_.setContrast(contrast); }
    Contrast contrast() const { return blender_.contrast(); }
    const std::vector<std::uint32_t>& picture() const { return blender_.picture(); }
    // The picture of a display interval ending now, in that view; nothing is
    // changed.
    std::vector<std::uint32_t> pictureAt(const MachineView& pc, Contrast contrast) const;

    // Until when the program rests with its picture standing as it is, in
    // program time (kUntilInput: until an input); empty when it does not.
    // The picture stands once no pixel is fading or, while the program repeats
    // its passes until an input, once it has not changed for kSteadyAfterUs.
    std::optional<std::int64_t> restsUntil(MachineView& pc) const;
    // The host slept through the rest up to wallUs: the program skips the time
    // of its passes, and the picture goes on from where it stood.
    void wake(MachineView& pc, std::int64_t wallUs);
    // The program skipped us of repeated passes.
    void skipped(std::int64_t us);

private:
    FrameBlender blender_;
    std::int64_t nextServiceUs_ = 0;
    std::int64_t answerUntilUs_ = 0;
    std::int64_t nextAnswerLookUs_ = 0;
    std::int64_t changedAtUs_ = 0;
    bool changed_ = false;
    bool restUnasked_ = false;
};
