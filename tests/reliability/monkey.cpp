// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/monkey.h"

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "lesson/lesson.h"
#include "lesson/lesson_state.h"
#include "reliability/monkey_checks.h"
#include "reliability/monkey_student.h"
#include "support/test_machine.h"

namespace {

// Runs the program over and over on a machine made of fakes, feeding it random keys until the key
// budget is spent. While runProgram() is at work, control comes back through the pacer to
// atBoundary(), and the planned keys, the surprises and most checks happen inside that callback.
// What it learns about the lesson comes through watch_, whose state pointer may be null and is
// tested before use. Two private exception types leave the callback through the program and are
// caught in run(), so a run can stop in the middle of a lesson. A mismatch is counted and
// described in the report, and the run goes on.
constexpr std::size_t kKeptFailures = 10;
constexpr std::size_t kKeptHistory = 24;
constexpr int kBoundariesToAct = 3;
// A program that takes no key for this long is stuck.
constexpr std::int64_t kStallUs = 30LL * 60 * 1000 * 1000;

// Neither type derives from std::exception, so a handler for std::exception does not take them for
// an error of the program.
struct KeysUsedUp {};
struct Stalled {};

// compare() cuts the length down to what text holds, so a text shorter than the prefix is unequal
// and does not throw.
bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A scan key with code 68 becomes "0:68" and an ordinary key with code 68 just "68", which keeps
// the two apart in the history.
std::string describe(const Key& key)
{
    return (key.isScan() ? "0:" : "") + std::to_string(key.code());
}

class Monkey;

// Hands every step boundary straight to the monkey.
class MonkeyPacer final : public Pacer {
public:
    explicit MonkeyPacer(Monkey& monkey) : monkey_(monkey) {}
    void reached(MachineView& pc, Boundary boundary) override;

private:
    Monkey& monkey_;
};

// A machine on fakes, as the tests use, with the monkey as its pacer.
struct MonkeyMachine {
    explicit MonkeyMachine(Monkey& monkey) : pacer(monkey) {}

    MonkeyPacer pacer;
    TestClock clock;
    TestTones tones;
    FakeFileSystem files;
    // Stays the last member: it is built from the four above, which must exist before it and be
    // destroyed after it.
    Machine pc{MachineHost{pacer, clock, tones, files}};
};

// Runs the program on a test machine with the random student at its keyboard,
// and checks the records after every key, the slots at each change of screen
// and the score file after every end of lesson.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : seed_(seed), student_(seed) {}

    MonkeyReport run(std::int64_t keys);
    void atBoundary();

private:
    void startMachine();
    void endRun(int status);
    bool settled() const;
    void enter(ScreenKind screen);
    void press(const Key& key);
    void surprise(Surprise surprise);

    void takeFileCalls(const LessonState* state);
    void readStopScore();
    void fail(const std::string& what);
    Fail failure()
    {
        return [this](const std::string& what) { fail(what); };
    }

    std::uint64_t seed_;
    MonkeyStudent student_;
    // A total over all program runs: it is compared with report_.keys, which startMachine() does
    // not reset.
    std::int64_t budget_ = 0;
    MonkeyReport report_;

    std::unique_ptr<MonkeyMachine> m_;
    // Handed to runProgram() by address and emptied before a machine goes away, so that no pointer
    // into an ended program's records is followed.
    LessonWatch watch_;
    ScreenKind screen_ = ScreenKind::Unknown;
    std::uint64_t recognisedGeneration_ = 0;
    bool keyUnchecked_ = false;
    // Set by a press and cleared at the first boundary that finds the key queue empty, which is
    // how atBoundary() learns that the key was taken.
    bool unconsumed_ = false;
    int boundariesSinceTaken_ = 0;
    std::int64_t lastPressUs_ = 0;
    // Index of the first entry in files.calls not yet looked at; it must go back to 0 whenever
    // that list is cleared.
    std::size_t seenCalls_ = 0;
    std::string createdName_;
    bool scoreWritten_ = false;
    bool trapWasRunning_ = false;
    bool awaitingStopScore_ = false;
    std::optional<long> stopScore_;
    // After a close the records as they stood at the last boundary, for the
    // checks once the program has ended.
    std::optional<LessonState> closing_;
    std::deque<std::string> history_;  // the keys described, and the closes
};

// Only KeysUsedUp leaves the loop. A normal end, a stall or an error thrown by the program leads
// to a fresh machine, with the key count carried on. A stall needs nothing in its handler because
// atBoundary() has already recorded it.
MonkeyReport Monkey::run(std::int64_t keys)
{
    budget_ = keys;
    for (;;) {
        startMachine();
        try {
            // endRun() has to come before the next startMachine(), as it still reads the files of
            // this machine.
            endRun(runProgram(m_->pc, {}, &watch_));
        } catch (const KeysUsedUp&) {
            break;
        } catch (const Stalled&) {
        } catch (const std::exception& error) {
            fail(std::string("the program threw: ") + error.what());
        }
    }
    watch_ = {};
    m_.reset();
    return report_;
}

// Resets what belongs to one program. The student, the report and the key history carry on, so a
// failure early in a new program may list keys pressed in the one before.
void Monkey::startMachine()
{
    watch_ = {};
    m_ = std::make_unique<MonkeyMachine>(*this);
    screen_ = ScreenKind::Unknown;
    // One less than the current generation is sure to differ from it, so the first boundary that
    // gets that far looks at the screen even if nothing was drawn since. At generation 0 the
    // unsigned value wraps round and still differs.
    recognisedGeneration_ = m_->pc.screen().generation() - 1;
    student_.meet(ScreenKind::Unknown);
    keyUnchecked_ = false;
    unconsumed_ = false;
    boundariesSinceTaken_ = 0;
    lastPressUs_ = 0;
    seenCalls_ = 0;
    createdName_.clear();
    scoreWritten_ = false;
    trapWasRunning_ = false;
    awaitingStopScore_ = false;
    stopScore_.reset();
    closing_.reset();
}

// A program ends at the teacher's menu, or when it was closed; then the score
// file it wrote on the way is checked against the records it left.
void Monkey::endRun(int status)
{
    ++report_.programRuns;
    if (status != 0) {
        fail("the program ended with exit status " + std::to_string(status));
    } else if (!closing_ && screen_ != ScreenKind::TeachersMenu) {
        fail("the program ended away from the teacher's menu");
    }
    if (!closing_) {
        return;
    }
    // Worked out before takeFileCalls(), which may set scoreWritten_. A file is owed only if none
    // was written since the last title screen and the first student had a login name at the close.
    const bool owed = !scoreWritten_ && !closing_->student(1).loginName.empty();
    // The program has returned, so the saved copy is used here and not watch_.state.
    takeFileCalls(&*closing_);
    checkRecords(*closing_, failure());
    if (owed && !scoreWritten_) {
        fail("a close after the login left no score file");
    }
}

// In the idle pass the exercise acts on a key three step boundaries after its
// poll (in a correction attempt at once); the next key is chosen from records
// that show its effect.
bool Monkey::settled() const
{
    if (screen_ != ScreenKind::Exercise && screen_ != ScreenKind::Attempt) {
        return true;
    }
    // Without records, or with no last key in them, there is no effect to wait for and the count
    // does not matter.
    return boundariesSinceTaken_ >= kBoundariesToAct || watch_.state == nullptr ||
           watch_.state->lastKey.empty();
}

// Keys go in only when the key queue is empty, and on the exercise screen only
// once the last key has taken effect; a surprise comes at any boundary.
void Monkey::atBoundary()
{
    MonkeyMachine& m = *m_;
    const bool trapRunning = m.pc.keyboard().trap().running;
    // Counts only the change from not running to running, so a trap that runs over many boundaries
    // is one end of lesson. The old stop score is dropped, or it would be held against the next
    // score file.
    if (trapRunning != trapWasRunning_) {
        trapWasRunning_ = trapRunning;
        if (trapRunning) {
            ++report_.lessonsEnded;
            awaitingStopScore_ = true;
            stopScore_.reset();
        }
    }
    // Tried again at each boundary until the heading is on the screen, as the trap starts running
    // before the stop screen is necessarily drawn.
    if (awaitingStopScore_ && screenShows(m.pc.screen().framebuffer(), 9, 1, "STOPPED AT QUESTION")) {
        readStopScore();
    }
    // Comes before the return for a close, so a score file written while the program shuts down is
    // still checked.
    if (m.files.calls.size() != seenCalls_) {
        takeFileCalls(watch_.state);
    }
    // After a close no more keys go in; each boundary only refreshes the copy, and the last
    // records seen remain if the pointer turns null.
    if (closing_) {
        if (watch_.state != nullptr) {
            closing_ = *watch_.state;
        }
        return;
    }
    // Measured from the last press, or from time 0 on a new machine. A surprise F10 counts as a
    // press and starts the wait again.
    if (m.pc.nowUs() - lastPressUs_ > kStallUs) {
        fail("no key was taken for 30 minutes of program time");
        throw Stalled{};
    }
    if (const Surprise now = student_.surprise(); now != Surprise::None) {
        surprise(now);
        if (closing_) {
            return;
        }
    }
    if (m.pc.keyboard().hasKey()) {
        return;
    }
    // The boundary that first finds the queue empty sets the count to 0, the next ones make it 1,
    // 2 and 3, so on the exercise screen the fourth is the first that settled() accepts by count.
    if (unconsumed_) {
        unconsumed_ = false;
        boundariesSinceTaken_ = 0;
    } else {
        ++boundariesSinceTaken_;
    }
    // The pixels are read only after the screen has changed. A picture that is not recognised
    // leaves screen_ as it was, so a half-drawn screen does not count as leaving the old one.
    const std::uint64_t generation = m.pc.screen().generation();
    if (generation != recognisedGeneration_) {
        recognisedGeneration_ = generation;
        const ScreenKind seen = recogniseScreen(m.pc.screen().framebuffer());
        if (seen != ScreenKind::Unknown && seen != screen_) {
            enter(seen);
        }
    }
    if (!settled()) {
        return;
    }
    // Stands before the budget test so that the last key of the budget is checked too. With no
    // records the flag stays set until there are some.
    if (keyUnchecked_ && watch_.state != nullptr) {
        keyUnchecked_ = false;
        checkRecords(*watch_.state, failure());
    }
    // Tested with >= because a surprise F10 is counted without a look at the budget and can carry
    // the count past it.
    if (report_.keys >= budget_) {
        throw KeysUsedUp{};
    }
    std::deque<Key>& plan = student_.plan();
    if (plan.empty()) {
        student_.decide(screen_, watch_.state, report_);
    }
    // The first key is pressed before any test, so decide() must leave at least one key in the
    // plan. In a burst further keys go in behind it without the program running in between, and
    // the budget is tested before each of them.
    do {
        press(plan.front());
        plan.pop_front();
    } while (student_.burst() && !plan.empty() && report_.keys < budget_);
}

void MonkeyPacer::reached(MachineView&, Boundary)
{
    monkey_.atBoundary();
}

void Monkey::enter(ScreenKind screen)
{
    screen_ = screen;
    ++report_.visits[static_cast<int>(screen)];
    student_.meet(screen);
    // A new title screen starts a new account: a close after the next login owes a file of its
    // own.
    if (screen == ScreenKind::Title) {
        scoreWritten_ = false;
    }
    if (screen != ScreenKind::Exercise && screen != ScreenKind::Attempt && watch_.state != nullptr) {
        checkSlots(*watch_.state, failure());
    }
}

// Shared by planned keys and the surprise F10, so both are counted, checked and kept in the
// history. The key is booked on the screen last recognised.
void Monkey::press(const Key& key)
{
    m_->pc.pressKey(key);
    ++report_.keys;
    ++report_.keysOn[static_cast<int>(screen_)];
    keyUnchecked_ = true;
    unconsumed_ = true;
    lastPressUs_ = m_->pc.nowUs();
    history_.push_back(describe(key));
    if (history_.size() > kKeptHistory) {
        history_.pop_front();
    }
}

// F10 in the middle of whatever the program does, or the window closed.
void Monkey::surprise(Surprise surprise)
{
    if (surprise == Surprise::F10) {
        ++report_.surpriseF10s;
        press(student_.f10());
        return;
    }
    // With no records to copy there would be nothing to check after the end, so the close is left
    // out.
    if (watch_.state == nullptr) {
        return;
    }
    ++report_.closes;
    history_.push_back("close");
    m_->pc.requestClose();
    // The copy also serves as the sign that a close was asked for. Taking it at once gives
    // endRun() records even if no further boundary is reached.
    closing_ = *watch_.state;
}

// Checks.

void Monkey::fail(const std::string& what)
{
    // Counts beyond the kept ten; only the texts stop there.
    ++report_.failures;
    if (report_.firstFailures.size() >= kKeptFailures) {
        return;
    }
    std::ostringstream text;
    text << "seed " << seed_ << ", after key " << report_.keys << ", on the " << screenName(screen_) << ": "
         << what << "; the last keys:";
    for (const std::string& event : history_) {
        text << ' ' << event;
    }
    report_.firstFailures.push_back(text.str());
}

// The flag is cleared first, so the screen is read once for each end of lesson, whether or not a
// score is found. Only a lesson with exactly one student has its score read.
void Monkey::readStopScore()
{
    awaitingStopScore_ = false;
    const LessonState* state = watch_.state;
    if (state == nullptr || state->studentCount != 1) {
        return;
    }
    stopScore_ = stopScreenScore(m_->pc.screen().framebuffer(), *state, failure());
    report_.stopScoresRead += stopScore_.has_value();
}

void Monkey::takeFileCalls(const LessonState* state)
{
    std::vector<std::string>& calls = m_->files.calls;
    bool closed = false;
    // A file may be created at one boundary and closed at a later one, so the name is kept in a
    // member. "create " has seven characters, and what follows them is the name.
    for (std::size_t i = seenCalls_; i < calls.size(); ++i) {
        if (startsWith(calls[i], "create ")) {
            createdName_ = calls[i].substr(7);
        } else if (startsWith(calls[i], "close ")) {
            closed = true;
        }
    }
    seenCalls_ = calls.size();
    if (!closed) {
        return;
    }
    ++report_.scoreFilesChecked;
    scoreWritten_ = true;
    if (state == nullptr) {
        fail("a file was written outside a lesson");
    } else if (!m_->files.openHandles.empty()) {
        fail("a file is left open after the score file was closed");
    }
    const auto found = m_->files.files.find(createdName_);
    if (found == m_->files.files.end()) {
        fail("no score file");
    } else if (state != nullptr) {
        report_.lessonsCompleted +=
            checkScoreFile({createdName_, found->second, stopScore_}, *state, failure());
    }
    // Clears the fakes for the next lesson. With the file erased, a later close that wrote nothing
    // is noticed as a missing file, and the lists do not grow over a long run.
    stopScore_.reset();
    calls.clear();
    seenCalls_ = 0;
    m_->files.files.erase(createdName_);
    m_->tones.queued.clear();
}

}  // namespace

const char* screenName(ScreenKind kind)
{
    switch (kind) {
        case ScreenKind::Unknown:
            return "screen not yet recognised";
        case ScreenKind::Title:
            return "title screen";
        case ScreenKind::Login:
            return "login entry";
        case ScreenKind::Section:
            return "section entry";
        case ScreenKind::Directions:
            return "directions screen";
        case ScreenKind::Menu:
            return "menu of texts";
        case ScreenKind::Exercise:
            return "exercise";
        case ScreenKind::Attempt:
            return "correction attempt";
        case ScreenKind::Results:
            return "results screen";
        case ScreenKind::StopScreen:
            return "stop screen";
        case ScreenKind::TeachersMenu:
            return "teacher's menu";
    }
    return "";
}

MonkeyReport runMonkey(std::uint64_t seed, std::int64_t keys)
{
    return Monkey(seed).run(keys);
}
