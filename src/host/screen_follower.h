// SPDX-License-Identifier: GPL-3.0-or-later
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
    // at once, and the program's first picture is shown as soon as it first
    // rests, not at the end of its first display interval.
    void start(const MachineView& pc);
    // Follows the screen to the program time; true when the host is due.
    // Whether the program rests is known only at a boundary at rest, so a
    // service that fell on another boundary is followed by one at the next.
    bool follow(const MachineView& pc, Boundary boundary);
    bool follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);
    // The picture as the program left it, without blending, in the view
    // asked for.
    void settle(const MachineView& pc);
    // True once after each change of the picture.
    bool takeChange();
    void keyPressed(std::int64_t nowUs) { answerUntilUs_ = nowUs + kAnswerWithinUs; }
    bool awaitingAnswer(std::int64_t nowUs) const { return nowUs < answerUntilUs_; }
    // The view the picture is shown in; a change is shown as the answer to a
    // key is, at once, and the program does not rest before it is.
    void setContrast(Contrast contrast);
    Contrast contrast() const { return blender_.contrast(); }
    const std::vector<std::uint32_t>& picture() const { return blender_.picture(); }
    // The picture of a display interval ending now, in that view; nothing is
    // changed.
    std::vector<std::uint32_t> pictureAt(const MachineView& pc, Contrast contrast) const;

    // Until when the program rests with its picture standing as it is, in
    // program time (kUntilInput: until an input); empty when it does not.
    // The picture stands once no pixel is fading or, while the program repeats
    // passes that draw, once it has not changed for kSteadyAfterUs of those
    // passes: time before they began to repeat (a pause that ended just
    // before its prompt was drawn) does not count.
    std::optional<std::int64_t> restsUntil(MachineView& pc);
    // The host slept through the rest up to wallUs: the program skips its
    // time. Skipped passes that draw leave the picture where it stood; over a
    // still screen the picture follows the time as it would have.
    void wake(MachineView& pc, std::int64_t wallUs);
    // A program behind the wall clock in a rest until a time (a pause) skips
    // to it, rather than running the rest fast or starting the wall clock
    // again: the rest ends on time however late the host came back.
    void catchUp(MachineView& pc, std::int64_t wallUs);

private:
    void skipped(std::int64_t us);

    FrameBlender blender_;
    std::int64_t nextServiceUs_ = 0;
    std::int64_t answerUntilUs_ = 0;
    std::int64_t nextAnswerLookUs_ = 0;
    std::int64_t changedAtUs_ = 0;
    // Since when the program has been found repeating passes that draw at
    // every boundary at rest it was asked at; empty when it was not.
    std::optional<std::int64_t> drawingRestSinceUs_;
    Boundary boundary_ = Boundary::step;
    bool changed_ = false;
    bool contrastChanged_ = false;
    bool restUnasked_ = false;
    bool firstRestAwaited_ = false;
};
