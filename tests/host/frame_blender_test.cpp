// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/frame_blender.h"
#include "host/pace_decision.h"
#include "host/screen_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/silent_tones.h"
#include "lesson/lesson.h"
#include "platform/fake_file_system.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_exits.h"

namespace {

constexpr std::uint32_t kDarkGrey = 0xFF555555;
constexpr std::uint32_t kCyan = 0xFF00AAAA;
constexpr std::uint32_t kLightGrey = 0xFFAAAAAA;

ScreenState lessonColours()
{
    ScreenState state;
    state.graphicsOn = true;
    state.backgroundColour = 8;
    state.palette = 1;
    return state;
}

// Drives a blender the way the hosts do, in program time only.
struct BlendedScreen {
    ScreenFollower blender;
    ScreenState state = lessonColours();
    Framebuffer pixels;
    std::uint64_t generation = 0;
    std::vector<std::int64_t> changedAtUs;

    void reached(std::int64_t nowUs)
    {
        blender.follow(pixels, state, generation, nowUs);
        if (blender.takeChange()) {
            changedAtUs.push_back(nowUs);
        }
    }

    void set(int xPx, int yPx, std::uint8_t colour)
    {
        pixels.at(xPx, yPx) = colour;
        ++generation;
    }

    std::uint32_t shown(int xPx, int yPx) const { return blender.picture()[yPx * kScreenWidthPx + xPx]; }
    bool changedAfter(std::int64_t us) const { return !changedAtUs.empty() && changedAtUs.back() > us; }
};

int green(std::uint32_t argb)
{
    return static_cast<int>((argb >> 8) & 0xFF);
}

TEST(FrameBlender, ShowsAChangeAtTheNextIntervalAndThenNothing)
{
    BlendedScreen screen;
    screen.reached(0);
    screen.reached(kDisplayIntervalUs);
    EXPECT_EQ(screen.shown(5, 5), kDarkGrey);

    screen.reached(20000);
    screen.set(5, 5, 3);
    screen.reached(20100);
    screen.reached(kDisplayIntervalUs * 2);
    EXPECT_EQ(screen.shown(5, 5), kLightGrey) << "a single change shows whole at the next interval";
    const std::size_t changes = screen.changedAtUs.size();
    for (std::int64_t us = 40000; us < 1000000; us += 20) {
        screen.reached(us);
    }
    EXPECT_EQ(screen.changedAtUs.size(), changes) << "a still screen never changes the picture";
}

// A pixel drawn and wiped on every pass of a busy loop, as the box cursor over
// the text is: the loop's step boundaries come before and after the drawing,
// the wipe happens in the long rewrite of the text. The picture settles on a
// steady colour between the two, whatever the length of the pass.
TEST(FrameBlender, SettlesAFlickerOnADimmedColour)
{
    for (const std::int64_t passUs : {3000, 6000, 9000, 11500, 14000, 16667, 25000, 40000}) {
        BlendedScreen screen;
        screen.reached(0);
        std::int64_t us = 0;
        for (; us < 4000000; us += passUs) {
            screen.reached(us);
            screen.reached(us + 1900);
            screen.set(40, 40, 1);
            screen.reached(us + 1960);
            screen.set(40, 40, 0);
        }
        const std::uint32_t shown = screen.shown(40, 40);
        EXPECT_GT(green(shown), 0x5A) << "pass " << passUs;
        EXPECT_LT(green(shown), 0xA5) << "pass " << passUs;
        EXPECT_LT((shown >> 16) & 0xFF, 0x55) << "pass " << passUs << ": red below the grey's";
        EXPECT_FALSE(screen.changedAfter(us - 3000000)) << "pass " << passUs << ": still changing";
    }
}

// After a key the picture is looked at every millisecond until it shows the
// key's answer, then at the steady pace again. Boundaries every 500 us; an
// interval ends at kGridUs.
constexpr std::int64_t kGridUs = 60 * kDisplayIntervalUs;

struct KeyAnswer {
    const char* what;
    std::int64_t keyAtUs;  // 0: no key
    std::vector<std::int64_t> changesAtUs;
    std::vector<std::int64_t> shownAtUs;
};

TEST(FrameBlender, ShowsTheAnswerToAKeyAtOnce)
{
    const KeyAnswer cases[] = {
        {"no key: the next interval", 0, {kGridUs + 2000}, {kGridUs + 17000}},
        {"the first look after the change", kGridUs + 1000, {kGridUs + 3000}, {kGridUs + 3500}},
        {"a change at the key's boundary", kGridUs + 1000, {kGridUs + 1000}, {kGridUs + 1500}},
        {"too late to be the answer",
         kGridUs + 1000,
         {kGridUs + 1000 + ScreenFollower::kAnswerWithinUs},
         {kGridUs + 67000}},
        {"one answer a key",
         kGridUs + 1000,
         {kGridUs + 3000, kGridUs + 5000},
         {kGridUs + 3500, kGridUs + 17000}},
    };
    for (const KeyAnswer& c : cases) {
        BlendedScreen screen;
        for (std::int64_t us = kGridUs - 100000; us <= kGridUs + 5 * kDisplayIntervalUs; us += 500) {
            for (std::size_t i = 0; i < c.changesAtUs.size(); ++i) {
                if (us == c.changesAtUs[i]) {
                    screen.set(5 + static_cast<int>(i), 5, 3);
                }
            }
            screen.reached(us);
            if (us == c.keyAtUs) {
                screen.blender.keyPressed(us);
            }
        }
        std::vector<std::int64_t> shownAtUs;
        for (const std::int64_t us : screen.changedAtUs) {
            if (us > kGridUs) {
                shownAtUs.push_back(us);
            }
        }
        EXPECT_EQ(shownAtUs, c.shownAtUs) << c.what;
    }
}

TEST(FrameBlender, ShowsAPixelWholeAgainOnceItStopsFlickering)
{
    BlendedScreen screen;
    screen.reached(0);
    std::int64_t us = 0;
    for (; us < 500000; us += 10000) {
        screen.set(7, 9, 1);
        screen.reached(us);
        screen.set(7, 9, 0);
        screen.reached(us + 5000);
    }
    screen.set(7, 9, 1);
    screen.reached(us);
    screen.reached(us + FrameBlender::kFlickerWindowUs + 2 * kDisplayIntervalUs);
    EXPECT_EQ(screen.shown(7, 9), kCyan);
}

TEST(FrameBlender, FollowsTheColours)
{
    BlendedScreen screen;
    screen.set(0, 0, 1);
    screen.reached(100);
    screen.state.palette = 0;
    screen.reached(kDisplayIntervalUs);
    EXPECT_EQ(screen.shown(0, 0), 0xFF00AA00);
    EXPECT_EQ(screen.shown(1, 0), kDarkGrey);
}

TEST(FrameBlender, SettleShowsTheFramebufferAsItStands)
{
    FrameBlender blender;
    Framebuffer pixels;
    pixels.at(319, 199) = 3;
    blender.settle(pixels, lessonColours(), 7, 5000);
    EXPECT_EQ(blender.picture()[199 * kScreenWidthPx + 319], kLightGrey);
    EXPECT_EQ(blender.picture()[0], kDarkGrey);
}

// The real lesson in program time, followed as the window follows it.
class LessonPacer final : public Pacer {
public:
    std::map<std::int64_t, Key> keysAtUs;
    std::int64_t snapshotAtUs = 0;
    std::int64_t closeAtUs = 0;
    // The first rest until an input from sleepAtUs on is slept through for sleepUs.
    std::int64_t sleepAtUs = 0;
    std::int64_t sleepUs = 0;
    static constexpr std::int64_t kAskedBeforeSleepUs = 1000000;
    ScreenFollower blender;
    std::vector<std::int64_t> changedAtUs;
    std::vector<std::uint32_t> snapshot;
    std::vector<std::uint32_t> beforeSleep;
    std::vector<std::uint32_t> afterSleep;
    bool steadyAtSleep = false;

    void reached(MachineView& pc, Boundary boundary) override
    {
        blender.follow(pc, boundary);
        // Asked at every boundary at rest for a while before, as the window
        // asks at each of its services: the picture stands only once the
        // passes have repeated for a time.
        const bool asked =
            sleepAtUs != 0 && pc.nowUs() >= sleepAtUs - kAskedBeforeSleepUs && atRest(boundary);
        const bool steady = asked && blender.restsUntil(pc) == kUntilInput;
        if (asked && pc.nowUs() >= sleepAtUs && pc.rest().kind == RestKind::untilInput) {
            sleepAtUs = 0;
            steadyAtSleep = steady;
            beforeSleep = blender.picture();
            blender.wake(pc, pc.nowUs() + sleepUs);
            blender.follow(pc, boundary);
            afterSleep = blender.picture();
        }
        const std::int64_t nowUs = pc.nowUs();
        if (blender.takeChange()) {
            changedAtUs.push_back(nowUs);
        }
        while (!keysAtUs.empty() && keysAtUs.begin()->first <= nowUs) {
            pc.pressKey(keysAtUs.begin()->second);
            blender.keyPressed(nowUs);
            keysAtUs.erase(keysAtUs.begin());
        }
        if (snapshot.empty() && nowUs >= snapshotAtUs) {
            snapshot = blender.picture();
        }
        if (closeAtUs != 0 && nowUs >= closeAtUs) {
            closeAtUs = 0;
            pc.requestClose();
        }
    }
};

class FixedClock final : public HostClock {
public:
    CalendarTime now(std::int64_t) override { return {}; }
};

void expectDimmed(std::uint32_t colour, const std::string& where)
{
    EXPECT_NE(colour, kCyan) << where;
    EXPECT_GT(green(colour), 0x5A) << where;
    EXPECT_LT((colour >> 16) & 0xFF, 0x55) << where << ": red below the grey's, some cyan in it";
}

// Logs in and chooses text 1: the exercise from 3 s on.
void toTheExercise(LessonPacer& pacer)
{
    std::int64_t atUs = 100000;
    for (const char* typed : {"S", "ANNA\r", "OPA\r"}) {
        for (const char* c = typed; *c != '\0'; ++c) {
            pacer.keysAtUs[atUs] = characterKey(static_cast<unsigned char>(*c));
            atUs += 50000;
        }
    }
    pacer.keysAtUs[2500000] = characterKey('C');
    pacer.keysAtUs[3000000] = characterKey('1');
}

int runLesson(LessonPacer& pacer)
{
    FixedClock clock;
    SilentTones tones;
    FakeFileSystem files;
    Machine machine(MachineHost{pacer, clock, tones, files});
    return runProgram(machine);
}

// The exercise screen, idle, stops changing the picture; the box's sides
// over the text show dimmed, a side above the text shows in full.
TEST(FrameBlender, SettlesOnTheIdleExerciseScreen)
{
    LessonPacer pacer;
    toTheExercise(pacer);
    pacer.snapshotAtUs = 3900000;
    pacer.keysAtUs[4000000] = characterKey('P');
    pacer.keysAtUs[4500000] = characterKey('Z');
    pacer.closeAtUs = 8000000;
    EXPECT_EQ(runLesson(pacer), 0);

    ASSERT_FALSE(pacer.changedAtUs.empty());
    EXPECT_LT(pacer.changedAtUs.back(), 6000000) << "the idle exercise screen still changes the picture";
    ASSERT_FALSE(pacer.snapshot.empty());
    const auto at = [](const std::vector<std::uint32_t>& picture, int xPx, int yPx) {
        return picture[yPx * kScreenWidthPx + xPx];
    };
    // Row 2, column 1: the top side y = 7 lies in the title row's blank
    // cells, the right side x = 7 and the bottom side y = 15 in the text's.
    EXPECT_EQ(at(pacer.snapshot, 3, 7), kCyan);
    expectDimmed(at(pacer.snapshot, 7, 11), "right side at row 2");
    expectDimmed(at(pacer.snapshot, 3, 15), "bottom side at row 2");
    // Row 3, column 2: every side over the text.
    expectDimmed(at(pacer.blender.picture(), 11, 15), "top side at row 3");
    expectDimmed(at(pacer.blender.picture(), 15, 19), "right side at row 3");
    EXPECT_EQ(at(pacer.blender.picture(), 3, 7), kDarkGrey) << "the old place is clear";
}

// A host that sleeps through the idle exercise shows the picture it showed
// before, and after the sleep the same picture as a host that ran every pass.
TEST(FrameBlender, KeepsThePictureWhileTheHostSleeps)
{
    const auto exercise = [](std::int64_t sleepUs) {
        LessonPacer pacer;
        toTheExercise(pacer);
        pacer.keysAtUs[4000000] = characterKey('Z');
        pacer.sleepAtUs = 5000000;
        pacer.sleepUs = sleepUs;
        pacer.snapshotAtUs = 25000000;
        pacer.closeAtUs = 26000000;
        EXPECT_EQ(runLesson(pacer), 0);
        return pacer;
    };
    const LessonPacer ran = exercise(0);
    const LessonPacer slept = exercise(19000000);
    EXPECT_TRUE(slept.steadyAtSleep);
    ASSERT_FALSE(slept.beforeSleep.empty());
    EXPECT_EQ(slept.afterSleep, slept.beforeSleep);
    ASSERT_FALSE(ran.snapshot.empty());
    EXPECT_EQ(slept.snapshot, ran.snapshot);
    EXPECT_EQ(slept.snapshot, slept.beforeSleep);
    EXPECT_LT(slept.changedAtUs.back(), 5000000) << "the picture did not change after the sleep";
}

// A host in program time that, when it sleeps, sleeps whenever the follower
// lets it, until the next key; it looks at its picture at given moments.
class LookingHost final : public Pacer {
public:
    bool sleeps = false;
    std::map<std::int64_t, Key> keysAtUs;
    std::vector<std::int64_t> looksAtUs;
    std::int64_t closeAtUs = 0;
    ScreenFollower screen;
    std::vector<std::vector<std::uint32_t>> looks;

    void reached(MachineView& pc, Boundary boundary) override
    {
        screen.follow(pc, boundary);
        const std::int64_t nowUs = pc.nowUs();
        while (looks.size() < looksAtUs.size() && nowUs >= looksAtUs[looks.size()]) {
            looks.push_back(screen.picture());
        }
        while (!keysAtUs.empty() && keysAtUs.begin()->first <= nowUs) {
            pc.pressKey(keysAtUs.begin()->second);
            screen.keyPressed(nowUs);
            keysAtUs.erase(keysAtUs.begin());
        }
        if (nowUs >= closeAtUs) {
            pc.requestClose();
        }
        const std::optional<std::int64_t> untilUs = sleeps ? screen.restsUntil(pc) : std::nullopt;
        if (untilUs) {
            const std::int64_t keyUs = keysAtUs.empty() ? closeAtUs : keysAtUs.begin()->first;
            screen.wake(pc, std::min({*untilUs, keyUs, closeAtUs}));
        }
    }
};

// A host that sleeps shows, at every moment it looks, the picture of one that
// follows every pass: after the directions' pause it wakes and shows the
// prompt drawn after it, though the passes that follow repeat at once; then
// the menu, the exercise and its box.
TEST(FrameBlender, ASleepingHostShowsWhatARunningOneShows)
{
    const auto run = [](bool sleeps) {
        LessonPacer keys;
        toTheExercise(keys);
        LookingHost host;
        host.sleeps = sleeps;
        host.keysAtUs = keys.keysAtUs;
        host.looksAtUs = {1200000, 2400000, 2900000, 5000000};
        host.closeAtUs = 6000000;
        FixedClock clock;
        SilentTones tones;
        FakeFileSystem files;
        Machine machine(MachineHost{host, clock, tones, files});
        EXPECT_EQ(runProgram(machine), 0);
        return host.looks;
    };
    const auto running = run(false);
    const auto sleeping = run(true);
    ASSERT_EQ(running.size(), 4U);
    ASSERT_EQ(sleeping.size(), running.size());
    // The box that flickers is held anywhere within the hysteresis of its
    // mean: where depends on when the host last looked.
    const auto alike = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        for (std::size_t p = 0; p < a.size(); ++p) {
            for (int shift : {0, 8, 16}) {
                const int difference =
                    static_cast<int>((a[p] >> shift) & 0xFF) - static_cast<int>((b[p] >> shift) & 0xFF);
                if (std::abs(difference) > 2 * FrameBlender::kHysteresisLevels) {
                    return false;
                }
            }
        }
        return true;
    };
    for (std::size_t look = 0; look < running.size(); ++look) {
        EXPECT_TRUE(alike(sleeping[look], running[look])) << "look " << look + 1 << " of the sleeping host";
    }
    EXPECT_FALSE(running[0] == running[1]) << "no prompt after the directions' pause";
}

// A skip costs the blender nothing and shows nothing: with program time
// moved on by a minute in the middle of a flicker, a settle and an early
// interval, every picture is the one of a blender whose time never jumped.
TEST(FrameBlender, ASkipIsAsIfTheSkippedTimeNeverPassed)
{
    constexpr std::int64_t kSkipUs = 60000000;
    constexpr int kSkipAtStep = 200;
    for (const Contrast contrast : {Contrast::faithful, Contrast::high}) {
        FrameBlender ran;
        FrameBlender skipped;
        ran.setContrast(contrast);
        skipped.setContrast(contrast);
        const ScreenState state = lessonColours();
        Framebuffer pixels;
        std::uint64_t generation = 0;
        for (int step = 0; step < 500; ++step) {
            const std::int64_t ranUs = step * 1000;
            const std::int64_t offsetUs = step >= kSkipAtStep ? kSkipUs : 0;
            if (step == kSkipAtStep) {
                skipped.skip(kSkipUs);
            }
            if (step % 3 == 0 && step < 420) {
                // A box side that each pass draws and the text wipes, and a text row.
                pixels.at(5, 5) = pixels.at(5, 5) == 1 ? 3 : 1;
                pixels.at(step % kScreenWidthPx, 40) = static_cast<std::uint8_t>(step % 4);
                ++generation;
            }
            if (step == 300) {
                ran.settle(pixels, state, generation, ranUs);
                skipped.settle(pixels, state, generation, ranUs + offsetUs);
            }
            ran.follow(pixels, state, generation, ranUs);
            skipped.follow(pixels, state, generation, ranUs + offsetUs);
            if (step % 7 == 0) {
                ran.endInterval(state, ranUs);
                skipped.endInterval(state, ranUs + offsetUs);
            }
            ASSERT_EQ(skipped.picture(), ran.picture()) << "step " << step;
            ASSERT_EQ(skipped.intervalStartUs(), ran.intervalStartUs() + offsetUs) << "step " << step;
            ASSERT_EQ(skipped.settled(), ran.settled()) << "step " << step;
        }
    }
}

}  // namespace
