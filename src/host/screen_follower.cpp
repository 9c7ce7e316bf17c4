#include "host/screen_follower.h"

#include "platform/machine.h"

namespace {

// The wall clock is looked at no more often than this, in program time.
constexpr std::int64_t kServiceEveryUs = 1000;

}  // namespace

void ScreenFollower::start(const Machine& pc)
{
    settle(pc);
    nextServiceUs_ = pc.nowUs();
}

bool ScreenFollower::follow(const Machine& pc)
{
    const std::int64_t programUs = pc.nowUs();
    const Screen& screen = pc.screen();
    changed_ =
        blender_.follow(screen.framebuffer(), screen.state(), screen.generation(), programUs) || changed_;
    if (programUs < nextServiceUs_ && !changed_) {
        return false;
    }
    nextServiceUs_ = programUs + kServiceEveryUs;
    return true;
}

void ScreenFollower::settle(const Machine& pc)
{
    const Screen& screen = pc.screen();
    blender_.settle(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs());
    changed_ = false;
}

bool ScreenFollower::takeChange()
{
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void ScreenFollower::keyPressed(const Machine& pc)
{
    blender_.keyPressed(pc.nowUs());
}

bool ScreenFollower::awaitingAnswer(const Machine& pc) const
{
    return blender_.awaitingAnswer(pc.nowUs());
}
