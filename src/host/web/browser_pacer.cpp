// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/browser_pacer.h"

#include <array>

#include "host/pace_decision.h"
#include "host/screen_text.h"
#include "host/web/browser_keys.h"
#include "host/web/page.h"
#include "platform/machine_view.h"
#include "platform/rest.h"

namespace {

// How far program time may run ahead of the wall clock before the pacer
// waits. Each wait costs the browser a task and the program an unwinding of
// its stack, so waits are long: a key still ends one at once.
constexpr std::int64_t kAheadUs = 50000;
// A program that runs behind still lets the page take its events this often.
constexpr double kYieldEveryMs = 50;

constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kAltGraph = 8;

// The view the page's button asks for.
Contrast pageContrast()
{
    return qv_high_contrast() != 0 ? Contrast::high : Contrast::faithful;
}

}  // namespace

void BrowserPacer::start(const MachineView& pc)
{
    testHooks_ = qv_test_hooks() != 0;
    screen_.setContrast(pageContrast());
    screen_.start(pc);
    wallOriginMs_ = qv_wall_ms() - static_cast<double>(pc.nowUs()) / 1000;
    lastYieldMs_ = qv_wall_ms();
}

std::int64_t BrowserPacer::wallUs() const
{
    return static_cast<std::int64_t>((qv_wall_ms() - wallOriginMs_) * 1000);
}

void BrowserPacer::reached(MachineView& pc, Boundary boundary)
{
    if (screen_.follow(pc, boundary)) {
        serve(pc);
    }
}

void BrowserPacer::serve(MachineView& pc)
{
    if (leaving_) {
        return;
    }
    const bool shown = showIfChanged();
    if (takeKeys(pc)) {
        return;
    }
    // What the program shows at rest is said at once, before its picture
    // has settled.
    if (pc.rest().kind != RestKind::none) {
        tellReader(pc);
    }
    if (const std::optional<std::int64_t> untilUs = screen_.restsUntil(pc)) {
        rest(pc, *untilUs);
        return;
    }
    screen_.catchUp(pc, wallUs());
    const std::int64_t programUs = pc.nowUs();
    std::int64_t nowUs = wallUs();
    if (programUs - nowUs < -kLagLimitUs) {
        wallOriginMs_ += static_cast<double>(nowUs - programUs) / 1000;
        nowUs = programUs;
    }
    // A new picture reaches the screen only once the browser has control, so
    // the pacer waits for its moment at once rather than running on ahead.
    if (!shown && programUs - nowUs <= kAheadUs && qv_wall_ms() - lastYieldMs_ < kYieldEveryMs) {
        return;
    }
    while (!leaving_ && (nowUs < programUs || qv_wall_ms() - lastYieldMs_ >= kYieldEveryMs)) {
        tellTest(pc);
        qv_sleep(msUntil(programUs, nowUs));
        lastYieldMs_ = qv_wall_ms();
        if (takeKeys(pc)) {
            return;
        }
        nowUs = wallUs();
    }
}

// Gives control to the browser until a key comes, the page is left or the
// rest ends (a hidden tab's timer may come late: the time it covers is
// skipped all the same, so a pause ends on time).
void BrowserPacer::rest(MachineView& pc, std::int64_t untilUs)
{
    // Waiting for a key, the page stands as a person would see the screen
    // from now on: what the program drew last (a prompt) may have come after
    // the picture was last followed, and passes it draws again and again
    // blend.
    if (untilUs == kUntilInput) {
        const std::vector<std::uint32_t> seen = screen_.pictureAt(pc, screen_.contrast());
        if (seen != screen_.picture()) {
            show(seen);
        }
    }
    tellTest(pc);
    qv_sleep(untilUs == kUntilInput ? kUntilEvent : msUntil(untilUs, wallUs()));
    lastYieldMs_ = qv_wall_ms();
    screen_.wake(pc, wallUs());
    takeKeys(pc);
}

// Takes every key the page has queued; returns true when keys went to the
// program. Notices the page being left, and the view the page asks for.
bool BrowserPacer::takeKeys(MachineView& pc)
{
    if (qv_leaving() != 0 && !leaving_) {
        leaving_ = true;
        pc.requestClose();
        return true;
    }
    screen_.setContrast(pageContrast());
    bool keys = false;
    std::array<char, 256> text{};
    for (int modifiers = qv_take_key(text.data(), text.size()); modifiers >= 0;
         modifiers = qv_take_key(text.data(), text.size())) {
        BrowserKeyEvent event;
        event.code = text.data();
        event.key = text.data() + event.code.size() + 1;
        event.shift = (modifiers & kShift) != 0;
        event.ctrl = (modifiers & kCtrl) != 0;
        event.alt = (modifiers & kAlt) != 0;
        event.altGraph = (modifiers & kAltGraph) != 0;
        if (const std::optional<Key> key = pcKeyOfBrowserKey(event)) {
            pc.pressKey(*key);
            keys = true;
        }
    }
    if (keys) {
        screen_.keyPressed(pc.nowUs());
    }
    return keys;
}

bool BrowserPacer::showIfChanged()
{
    if (!screen_.takeChange()) {
        return false;
    }
    show(screen_.picture());
    return true;
}

// The canvas takes each pixel as red, green, blue and alpha bytes.
void BrowserPacer::show(const std::vector<std::uint32_t>& picture)
{
    canvasPixels_.resize(4 * picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) {
        canvasPixels_[4 * i] = static_cast<std::uint8_t>(picture[i] >> 16);
        canvasPixels_[4 * i + 1] = static_cast<std::uint8_t>(picture[i] >> 8);
        canvasPixels_[4 * i + 2] = static_cast<std::uint8_t>(picture[i]);
        canvasPixels_[4 * i + 3] = static_cast<std::uint8_t>(picture[i] >> 24);
    }
    qv_show(canvasPixels_.data());
}

void BrowserPacer::showFinalScreen(const MachineView& pc)
{
    screen_.settle(pc);
    show(screen_.picture());
    tellTest(pc);
}

// In the screen reader's mode the page is told the screen in words each time
// the program comes to rest with something new to say.
void BrowserPacer::tellReader(const MachineView& pc)
{
    if (qv_screen_reader() == 0) {
        return;
    }
    SpokenScreen now = spokenScreen(pc.screen());
    if (now.rows != toldScreen_.rows || now.place != toldScreen_.place) {
        qv_screen_speech(speechJson(toldScreen_, now).c_str());
        toldScreen_ = std::move(now);
    }
}

void BrowserPacer::tellTest(const MachineView& pc)
{
    const Screen& screen = pc.screen();
    if (!testHooks_ || (screen.generation() == toldGeneration_ && pc.beepCount() == toldBeeps_)) {
        return;
    }
    toldGeneration_ = screen.generation();
    toldBeeps_ = pc.beepCount();
    qv_screen_text(screenDump(screen).c_str(), toldBeeps_);
}
