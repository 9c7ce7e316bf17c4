// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/screen_follower.h"

#include <algorithm>

#include "host/pace_decision.h"

namespace {

// The wall clock is looked at no more often than this, in program time.
constexpr std::int64_t kServiceEveryUs = 1000;

}  // namespace

// Besides settling the picture, this arms firstRestAwaited_, which lets follow() end the first
// display interval early, once, at a boundary at rest.
void ScreenFollower::start(const MachineView& pc)
{
    settle(pc);
    nextServiceUs_ = pc.nowUs();
    firstRestAwaited_ = true;
}

bool ScreenFollower::follow(const MachineView& pc, Boundary boundary)
{
    // The boundary is kept because restsUntil() takes no boundary of its own and must know whether
    // its finding was made at rest.
    const Screen& screen = pc.screen();
    boundary_ = boundary;
    bool due = follow(screen.framebuffer(), screen.state(), screen.generation(), pc.nowUs());
    // The interval must have lasted some time before it is ended here. The wait is over after one
    // such look, whether or not the picture changed.
    if (firstRestAwaited_ && atRest(boundary) && pc.nowUs() > blender_.intervalStartUs()) {
        firstRestAwaited_ = false;
        changed_ = blender_.endInterval(screen.state(), pc.nowUs()) || changed_;
        due = due || changed_;
    }
    // A service at a boundary not at rest sets restUnasked_, so the next boundary at rest returns
    // true even when nothing else is due, and clears it.
    if (due || (restUnasked_ && atRest(boundary))) {
        restUnasked_ = !atRest(boundary);
        return true;
    }
    return false;
}

bool ScreenFollower::follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                            std::int64_t programUs)
{
    bool changed = blender_.follow(pixels, state, generation, programUs);
    // setContrast() is given no program time, so the wait for an answer is opened here, at the
    // first time known after the change.
    if (contrastChanged_) {
        contrastChanged_ = false;
        keyPressed(programUs);
    }
    // A key at 10000 us allows these looks while the time is below 60000, at least 1000 us apart;
    // the first change ends them by zeroing answerUntilUs_.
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
    // changed_ stays set until takeChange() or settle() clears it, so the host remains due on
    // every call until then.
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
    contrastChanged_ = false;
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

void ScreenFollower::catchUp(MachineView& pc, std::int64_t wallUs)
{
    if (pc.rest().kind == RestKind::untilTime) {
        wake(pc, wallUs);
    }
}

// The marks move with the skipped time, so that it does not count as time passed. Zero in
// answerUntilUs_ means that no answer is awaited and must stay zero.
void ScreenFollower::skipped(std::int64_t us)
{
    blender_.skip(us);
    nextServiceUs_ += us;
    answerUntilUs_ += answerUntilUs_ > 0 ? us : 0;
    nextAnswerLookUs_ += us;
    changedAtUs_ += us;
}

void ScreenFollower::setContrast(Contrast contrast)
{
    // The earlier flag is kept, so switching the view and back before the next follow() still
    // counts as a change.
    contrastChanged_ = contrastChanged_ || contrast != blender_.contrast();
    blender_.setContrast(contrast);
}

// The machine compares the screen at an empty poll with the one at the empty
// poll it was last asked at, so the first ask after any change finds no
// repeat: from the first ask that finds one, the passes have repeated.
std::optional<std::int64_t> ScreenFollower::restsUntil(MachineView& pc)
{
    const Rest rest = pc.rest();
    const bool drawingRest = rest.kind != RestKind::none && rest.drawing;
    if (!drawingRest && atRest(boundary_)) {
        drawingRestSinceUs_.reset();
    } else if (drawingRest && !drawingRestSinceUs_) {
        drawingRestSinceUs_ = pc.nowUs();
    }
    // The later of the two times counts: with a change at 1000000 us and repeats found from
    // 1200000, the picture is steady at 1500000. The branch above has set drawingRestSinceUs_
    // whenever drawingRest is true.
    const bool steady =
        drawingRest && pc.nowUs() - std::max(changedAtUs_, *drawingRestSinceUs_) >= kSteadyAfterUs;
    if (rest.kind == RestKind::none || awaitingAnswer(pc.nowUs()) || contrastChanged_ ||
        !(blender_.settled() || steady)) {
        return std::nullopt;
    }
    return rest.kind == RestKind::untilInput ? kUntilInput : rest.endsUs;
}

void ScreenFollower::wake(MachineView& pc, std::int64_t wallUs)
{
    // The kind of rest is read before skipRest() moves the program on.
    const bool drawing = pc.rest().drawing;
    const std::int64_t skippedUs = pc.skipRest(wallUs);
    if (drawing) {
        skipped(skippedUs);
    }
}
