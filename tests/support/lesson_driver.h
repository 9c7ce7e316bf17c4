#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "lesson/lesson_state.h"
#include "support/test_machine.h"

// Runs the whole program on a test machine and answers its screens as a
// student would: each action waits for a text on the screen or for program
// time, then presses keys or looks at the screen and the records.
class LessonDriver {
public:
    static constexpr int kStopped = -1000;

    TestMachine m;
    LessonWatch watch;
    // The class's own texts of the run, for slots 8 to 10.
    ClassTexts classTexts;
    // Looks at the program at every step boundary, before the actions.
    std::function<void()> atEveryBoundary;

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

    // The exit status, or kStopped when the actions ran out first.
    int run()
    {
        m.pacer.onReached = [this](std::int64_t nowUs) { step(nowUs); };
        try {
            return runProgram(m.pc, classTexts, &watch);
        } catch (const Stop&) {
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
            if (!action.waitText.empty()) {
                // The screen is read again only when it may have changed.
                const std::uint64_t generation = m.pc.screen().generation();
                if (generation == checkedGeneration_ || !onScreen(action.waitText)) {
                    checkedGeneration_ = generation;
                    return;
                }
                checkedGeneration_ = ~std::uint64_t{0};
            }
            if (action.waitUs >= 0) {
                if (startedUs_ < 0) {
                    startedUs_ = nowUs;
                }
                if (nowUs - startedUs_ < action.waitUs) {
                    return;
                }
                startedUs_ = -1;
            }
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

    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::int64_t startedUs_ = -1;
    std::uint64_t checkedGeneration_ = ~std::uint64_t{0};
    bool toTheEnd_ = false;
};
