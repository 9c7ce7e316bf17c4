// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "reliability/monkey.h"

struct LessonState;

// The screen at hand, told from its pixels alone.
ScreenKind recogniseScreen(const Framebuffer& framebuffer);
// Whether the text stands at the row and column, read cell by cell, so that a
// row that shows something else is left at its first wrong cell.
bool screenShows(const Framebuffer& framebuffer, int row, int column, std::string_view text);

// What the student does at a step boundary other than typing a key into an
// empty queue: F10 in the middle of the program's work, or the window closed.
enum class Surprise { None, F10, Close };

// The random student (and teacher): chooses keys that mostly mean something on
// the screen at hand and partly anything at all, and now and then presses F10
// or closes the window at any step boundary, as a person can.
class MonkeyStudent {
public:
    explicit MonkeyStudent(std::uint64_t seed) : random_(seed) {}

    // A screen newly recognised: the keys planned for the last one are
    // dropped; at the title screen a new student takes the chair.
    void meet(ScreenKind screen);
    // Plans the next keys for the screen, from the records and the keys so far.
    void decide(ScreenKind screen, const LessonState* state, const MonkeyReport& report);
    std::deque<Key>& plan() { return plan_; }
    // The planned keys go in at once rather than one per empty queue.
    bool burst() const { return burst_; }
    // Asked at every step boundary.
    Surprise surprise();
    Key f10() { return scanKey(kF10Scans[below(4)]); }

private:
    static constexpr unsigned char kF10Scans[] = {68, 93, 103, 113};

    // How the student of one lesson behaves: how often F10 comes between keys,
    // how often a surprise comes at a step boundary and right after the last
    // correction of a text, and whether F10 never comes, so that the lesson
    // can end with every text finished.
    struct Temperament {
        double f10Rate = 0;
        double surpriseRate = 0;
        double lastCorrectionSurprise = 0;
        bool finisher = false;
    };

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    Key printable() { return characterKey(static_cast<unsigned char>(32 + below(95))); }
    Key anyKey();
    void type(const std::string& text);
    void surpriseSoon();

    void chaos(ScreenKind screen, const LessonState* state, const MonkeyReport& report);
    void storm();
    void answerPrompt(char capital, std::initializer_list<Key> nearMisses);
    void login();
    void section();
    void menu(const LessonState* state);
    void exercise(const LessonState* state);
    void attempt(const LessonState* state);
    void stopScreen();
    void teachersMenu();

    std::mt19937_64 random_;
    Temperament temperament_;
    std::deque<Key> plan_;
    bool burst_ = false;
    bool attemptNext_ = false;
    // Step boundaries until a surprise that is due soon; negative when none is.
    int surpriseIn_ = -1;
};
