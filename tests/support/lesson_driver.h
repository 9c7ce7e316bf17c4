// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "lesson/lesson_state.h"
#include "support/test_machine.h"

// Runs the whole program on a test machine and answers its screens as a
// student would: each action waits for a text on the screen or for program
// time, then presses keys or looks at the screen and the records. A text is
// looked for as the script runner's wait looks: while the program is at rest,
// so that keys typed after it arrive where a student's would.
class LessonDriver {
public:
    static constexpr int kStopped = -1000;

    TestMachine m;
    LessonWatch watch;
    // The class's own texts of the run, for slots 8 to 10.
    ClassTexts classTexts;
    // Looks at the program at every step boundary, before the actions.
    std::function<void()> atEveryBoundary;
    // How long a wait for a text may take, in program time, before the test
    // fails with the screen as it stands.
    std::int64_t waitLimitUs = 120LL * 1000 * 1000;

    LessonDriver& waitFor(const std::string& text)
    {
        actions_.push_back({text, -1, {}, {}});
        return *this;
    }
    LessonDriver& runFor(std::int64_t us)
    {
        actions_.push_back({"", us, {}, {}});
        return *this;
    }
    LessonDriver& type(const std::string& keys)
    {
        std::vector<Key> pressed;
        for (char c : keys) {
            pressed.push_back(characterKey(static_cast<unsigned char>(c)));
        }
        actions_.push_back({"", -1, pressed, {}});
        return *this;
    }
    LessonDriver& press(const Key& key)
    {
        actions_.push_back({"", -1, {key}, {}});
        return *this;
    }
    LessonDriver& then(std::function<void()> check)
    {
        actions_.push_back({"", -1, {}, std::move(check)});
        return *this;
    }
    // After the last action the program runs on until it ends.
    LessonDriver& toTheEnd()
    {
        toTheEnd_ = true;
        return *this;
    }

    // The exit status, or kStopped when the actions ran out first or a wait
    // failed.
    int run()
    {
        m.pacer.onReached = [this](std::int64_t nowUs) { step(nowUs); };
        try {
            return runProgram(m.pc, classTexts, &watch);
        } catch (const Stop&) {
            return kStopped;
        } catch (const ProgramTimeUsedUp&) {
            ADD_FAILURE() << "the program ran out of time with " << actionsLeft()
                          << " actions left; the screen:\n"
                          << m.screenDump();
            return kStopped;
        }
    }

    const LessonState& state() const { return *watch.state; }

    bool onScreen(const std::string& text) const
    {
        for (int r = 1; r <= kTextRows; ++r) {
            if (m.row(r).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::size_t actionsLeft() const { return actions_.size() - next_; }

private:
    struct Stop {};
    struct Action {
        std::string waitText;
        std::int64_t waitUs;
        std::vector<Key> keys;
        std::function<void()> check;
    };

    void step(std::int64_t nowUs)
    {
        if (atEveryBoundary) {
            atEveryBoundary();
        }
        while (next_ < actions_.size()) {
            Action& action = actions_[next_];
            if (startedUs_ < 0) {
                startedUs_ = nowUs;
            }
            const std::int64_t waitedUs = nowUs - startedUs_;
            if (!action.waitText.empty() && !textShown(action.waitText)) {
                if (waitedUs > waitLimitUs) {
                    ADD_FAILURE() << "\"" << action.waitText << "\" has not appeared after "
                                  << waitedUs / 1000000 << " s of program time; the screen:\n"
                                  << m.screenDump();
                    throw Stop{};
                }
                return;
            }
            if (action.waitUs >= 0 && waitedUs < action.waitUs) {
                return;
            }
            startedUs_ = -1;
            for (const Key& key : action.keys) {
                m.pc.pressKey(key);
            }
            ++next_;
            if (action.check) {
                action.check();
            }
        }
        if (!toTheEnd_) {
            throw Stop{};
        }
    }

    // Whether the text stands on the screen with the program at rest. The
    // screen is read again only when it may have changed.
    bool textShown(const std::string& text)
    {
        const std::uint64_t generation = m.pc.screen().generation();
        if (!atRest(m.pacer.boundary) || generation == checkedGeneration_) {
            return false;
        }
        checkedGeneration_ = generation;
        if (!onScreen(text)) {
            return false;
        }
        checkedGeneration_ = kUnread;
        return true;
    }

    static constexpr std::uint64_t kUnread = ~std::uint64_t{0};
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::int64_t startedUs_ = -1;
    std::uint64_t checkedGeneration_ = kUnread;
    bool toTheEnd_ = false;
};
