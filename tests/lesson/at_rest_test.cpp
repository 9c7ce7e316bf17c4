// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's screens at rest: a host that sleeps there and skips the
// program time of its waiting loops sees the same lesson as one that runs
// every pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

namespace {

constexpr std::int64_t kRestUs = 10'000'000;

struct Stage {
    const char* screen;
    std::string shows;
    std::vector<Key> keys;  // typed after the rest
};

std::vector<Key> typed(const std::string& text)
{
    std::vector<Key> keys;
    for (const char c : text) {
        keys.push_back(characterKey(static_cast<unsigned char>(c)));
    }
    return keys;
}

// A whole lesson that rests a while on each of its waiting screens.
const std::vector<Stage>& stages()
{
    static const std::vector<Stage> all = {
        {"title", "PRESS S TO START THE LESSON", typed("S")},
        {"login name", "WRITE YOUR LOGIN NAME, PLEASE.", typed("KIM\r")},
        {"directions", "PRESS C TO CONTINUE", typed("C")},
        {"menu", "PRESS THE NUMBER OF THE TEXT YOU CHOOSE.", typed("1")},
        {"exercise", "MISTAKES TO CORRECT :  10", typed(keysToCorrect(kTextCatalogue[0]))},
        {"results", "PRESS G TO CONTINUE", typed("G")},
        {"menu again", "PRESS THE NUMBER OF THE TEXT YOU CHOOSE.", {scanKey(kScanF10)}},
        {"stop screen's prompt", "PRESS <ENTER> PLEASE.", typed("\r")},
        {"teacher's menu", "YOUR CHOICE: ? ", typed("1\r")},
    };
    return all;
}

// What a run shows of itself: when each screen came to rest, when each
// differing picture stood at a boundary at rest, and what it left.
struct Outcome {
    int status = 0;
    std::vector<std::int64_t> restStartsUs;
    std::vector<std::pair<std::int64_t, std::size_t>> pictures;
    std::int64_t endUs = 0;
    std::map<std::string, std::string> files;
    std::vector<std::int64_t> toneStartsUs;
    std::string lastRows;
};

struct Sleeping {
    std::vector<RestKind> kinds;        // the rest met at each stage
    std::vector<std::int64_t> sleptUs;  // the program time skipped there
};

// With `sleeping`, the host skips the time of every rest: a stage's rest up
// to its end, and every pause and wait for tones to its end.
Outcome runLesson(Sleeping* sleeping)
{
    LessonDriver run;
    run.m.pacer.limitUs = 4 * 3600LL * 1000 * 1000;
    Outcome outcome;
    std::int64_t restUntilUs = 0;
    std::size_t stage = 0;
    std::uint64_t seenGeneration = ~std::uint64_t{0};
    Framebuffer seen;
    run.atEveryBoundary = [&] {
        MachineView& pc = run.m.pc;
        if (atRest(run.m.pacer.boundary) && pc.screen().generation() != seenGeneration) {
            seenGeneration = pc.screen().generation();
            if (!(pc.screen().framebuffer() == seen)) {
                seen = pc.screen().framebuffer();
                const std::string_view bytes(reinterpret_cast<const char*>(seen.pixels.data()),
                                             seen.pixels.size());
                outcome.pictures.emplace_back(pc.nowUs(), std::hash<std::string_view>{}(bytes));
            }
        }
        if (sleeping == nullptr) {
            return;
        }
        const Rest rest = pc.rest();
        if (pc.nowUs() < restUntilUs && rest.kind != RestKind::none) {
            if (sleeping->kinds[stage] == RestKind::none) {
                sleeping->kinds[stage] = rest.kind;
            }
            sleeping->sleptUs[stage] += pc.skipRest(restUntilUs - 1);
        } else if (rest.kind == RestKind::untilTime) {
            pc.skipRest(rest.endsUs);
        }
    };
    if (sleeping != nullptr) {
        sleeping->kinds.assign(stages().size(), RestKind::none);
        sleeping->sleptUs.assign(stages().size(), 0);
    }
    for (std::size_t s = 0; s < stages().size(); ++s) {
        const Stage& at = stages()[s];
        run.waitFor(at.shows).then([&, s] {
            stage = s;
            restUntilUs = run.m.pc.nowUs() + kRestUs;
            outcome.restStartsUs.push_back(run.m.pc.nowUs());
        });
        run.runFor(kRestUs);
        for (const Key& key : at.keys) {
            run.press(key);
        }
        if (s == 1) {
            run.waitFor("WRITE YOUR CLASS SECTION, PLEASE").type("OPA\r");
        }
    }
    outcome.status = run.toTheEnd().run();
    outcome.endUs = run.m.pc.nowUs();
    outcome.files = run.m.files.files;
    for (const QueuedTone& tone : run.m.tones.queued) {
        outcome.toneStartsUs.push_back(tone.startUs);
    }
    for (int r = 1; r <= kTextRows; ++r) {
        outcome.lastRows += run.m.trimmedRow(r) + "\n";
    }
    return outcome;
}

TEST(AtRest, EveryWaitingScreenSleepsAndAKeyAfterTheSleepGoesOnAsWithout)
{
    const Outcome ran = runLesson(nullptr);
    Sleeping sleeping;
    const Outcome slept = runLesson(&sleeping);

    ASSERT_EQ(ran.status, 0);
    ASSERT_EQ(ran.restStartsUs.size(), stages().size());
    for (std::size_t s = 0; s < stages().size(); ++s) {
        EXPECT_EQ(sleeping.kinds[s], RestKind::untilInput) << stages()[s].screen;
        EXPECT_GT(sleeping.sleptUs[s], kRestUs - 100'000) << stages()[s].screen;
    }
    EXPECT_EQ(slept.status, ran.status);
    EXPECT_EQ(slept.restStartsUs, ran.restStartsUs) << "each screen came to rest at the same program time";
    EXPECT_EQ(slept.pictures, ran.pictures)
        << "the pictures at rest, the pauses' and the stop screen's flashing among them, at the same times";
    EXPECT_EQ(slept.endUs, ran.endUs);
    EXPECT_EQ(slept.toneStartsUs, ran.toneStartsUs);
    EXPECT_EQ(slept.lastRows, ran.lastRows);
    ASSERT_EQ(ran.files.count("AKIM.QV7"), 1u);
    EXPECT_EQ(slept.files, ran.files) << "the score file, its date and time too";
}

}  // namespace
