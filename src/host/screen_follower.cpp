#include "host/screen_follower.h"

#include "host/pace_decision.h"

namespace {

// The wall clock is looked at no more often than this, in program time.
constexpr std::int64_t kServiceEveryUs = 1000;

}  // namespace

void ScreenFollower::start(const MachineView& pc)
{
    settle(pc);
    nextServiceUs_ = pc.nowUs();
}

bool ScreenFollower::follow(const MachineView& pc, Boundary boundary)
{
    const Screen& screen = pc.screen();
    if (follow(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs()) ||
        (restUnasked_ && atRest(boundary))) {
        restUnasked_ = !atRest(boundary);
        return true;
    }
    return false;
}

bool ScreenFollower::follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                            std::int64_t programUs)
{
    bool changed = blender_.follow(pixels, state, generation, programUs);
    if (awaitingAnswer(programUs) && programUs >= nextAnswerLookUs_ &&
        programUs > blender_.intervalStartUs()) {
        nextAnswerLookUs_ = programUs + kAnswerEveryUs;
        changed = blender_.endInterval(state, programUs) || changed;
    }
    if (changed) {
        answerUntilUs_ = 0;
        changedAtUs_ = programUs;
    }
    changed_ = changed || changed_;
    if (programUs < nextServiceUs_ && !changed_) {
        return false;
    }
    nextServiceUs_ = programUs + kServiceEveryUs;
    return true;
}

void ScreenFollower::settle(const MachineView& pc)
{
    const Screen& screen = pc.screen();
    blender_.settle(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs());
    answerUntilUs_ = 0;
    changedAtUs_ = pc.nowUs();
    changed_ = false;
}

bool ScreenFollower::takeChange()
{
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

std::vector<std::uint32_t> ScreenFollower::pictureAt(const MachineView& pc, Contrast contrast) const
{
    return blender_.pictureAt(pc.screen().state(), pc.nowUs(), contrast);
}

void ScreenFollower::skipped(std::int64_t us)
{
    blender_.skip(us);
    nextServiceUs_ += us;
    answerUntilUs_ += answerUntilUs_ > 0 ? us : 0;
    nextAnswerLookUs_ += us;
    changedAtUs_ += us;
}

std::optional<std::int64_t> ScreenFollower::restsUntil(MachineView& pc) const
{
    const Rest rest = pc.rest();
    const bool untilInput = rest.kind == RestKind::untilInput;
    const bool stands = blender_.settled() || (untilInput && pc.nowUs() - changedAtUs_ >= kSteadyAfterUs);
    if (rest.kind == RestKind::none || awaitingAnswer(pc.nowUs()) || !stands) {
        return std::nullopt;
    }
    return untilInput ? kUntilInput : rest.endsUs;
}

void ScreenFollower::wake(MachineView& pc, std::int64_t wallUs)
{
    const bool untilInput = pc.rest().kind == RestKind::untilInput;
    const std::int64_t skippedUs = pc.skipRest(wallUs);
    // A rest until a time changes nothing on the screen: the picture follows
    // it as it would have.
    if (untilInput) {
        skipped(skippedUs);
    }
}
