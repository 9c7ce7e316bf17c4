#include "reliability/monkey.h"

#include <cstdlib>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

#include "lesson/lesson.h"
#include "lesson/lesson_state.h"
#include "platform/files.h"
#include "platform/format.h"
#include "support/test_machine.h"

namespace {

constexpr std::size_t kKeptFailures = 10;
constexpr std::size_t kKeptHistory = 24;
constexpr int kFirstTextRow = 2;
constexpr int kLastBoxRow = 13;
constexpr int kScoredSlots = 5;
constexpr int kBoundariesToAct = 3;
// A program that takes no key for this long is stuck.
constexpr std::int64_t kStallUs = 30LL * 60 * 1000 * 1000;
// The share of decisions that press anything at all instead of a key that
// means something on the screen.
constexpr double kChaosRate = 0.08;
// F10 on the screens where it has no effect any more.
constexpr double kHeldF10Rate = 0.03;
// A screen that has taken more than this share of the keys is left by F10
// now and then, unless the student means to finish every text.
constexpr std::int64_t kLargestSharePercent = 35;
constexpr std::int64_t kBalanceAfterKeys = 2000;
constexpr double kLeaveCrowdedRate = 0.1;

const unsigned char kF10Scans[] = {68, 93, 103, 113};
const char* const kSections[] = {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};
const char* const kOtherSections[] = {"opa",     "OPG",   "OP", "OPA ", " OPB",
                                      "\"OPC\"", "OPD,X", "",   "OPAA", "\"OPE"};
const char* const kOtherChoices[] = {"",    "2",     "13", "01", "A",   " 3", "3 ",
                                     "1,X", "\"3\"", "3,", "31", "\"1", "0"};
const char kBoxKeys[] = {'P', 'O', 'A', 'Z', 'p', 'o', 'a', 'z'};

struct KeysUsedUp {};
struct Stalled {};

const Key kEnter = characterKey(13);

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isWhole(Number n)
{
    return static_cast<Number>(static_cast<long>(n)) == n;
}

bool isPrintable(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            return false;
        }
    }
    return true;
}

std::string describe(const Key& key)
{
    if (key.size() == 2) {
        return "0:" + std::to_string(static_cast<unsigned char>(key[1]));
    }
    return std::to_string(static_cast<unsigned char>(key[0]));
}

// How the student of one lesson behaves: how often F10 comes, and whether it
// never comes, so that the lesson can end with every text finished.
struct Temperament {
    double f10Rate = 0;
    bool finisher = false;
};

class Monkey;

// Hands every step boundary straight to the monkey.
class MonkeyPacer final : public Pacer {
public:
    explicit MonkeyPacer(Monkey& monkey) : monkey_(monkey) {}
    void reached(Machine& pc, Boundary boundary) override;

private:
    Monkey& monkey_;
};

// A machine on fakes, as the tests use, with the monkey as its pacer.
struct MonkeyMachine {
    explicit MonkeyMachine(Monkey& monkey) : pacer(monkey) {}

    std::string row(int r) const { return rowText(pc.screen().framebuffer(), r); }
    // Cell by cell, so that a row that is something else is left at once.
    bool shows(int row, int column, std::string_view text) const
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int code = cellCode(pc.screen().framebuffer(), row, column + static_cast<int>(i));
            if (code != static_cast<unsigned char>(text[i])) {
                return false;
            }
        }
        return true;
    }

    MonkeyPacer pacer;
    TestClock clock;
    TestTones tones;
    FakeFileSystem files;
    Machine pc{MachineHost{pacer, clock, tones, files}};
};

class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : seed_(seed), random_(seed) {}

    MonkeyReport run(std::int64_t keys);
    void atBoundary();

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    Key printable() { return characterKey(static_cast<unsigned char>(32 + below(95))); }
    Key f10() { return scanKey(kF10Scans[below(4)]); }
    Key anyKey();
    void type(const std::string& text);

    void startMachine();
    bool settled() const;
    ScreenKind recognise() const;
    void enter(ScreenKind screen);
    void press(const Key& key);

    void decide(ScreenKind screen);
    void chaos(ScreenKind screen);
    void storm();
    void title();
    void login();
    void section();
    void directions();
    void menu();
    void exercise();
    void attempt();
    void results();
    void stopScreen();
    void teachersMenu();

    void checkRecords();
    void checkChosenSlot(const LessonState& state, int chosen);
    void checkSlots();
    void takeFileCalls();
    void checkScoreFile(const std::string& diskName);
    void readStopScore();
    void fail(const std::string& what);

    std::uint64_t seed_;
    std::mt19937_64 random_;
    std::int64_t budget_ = 0;
    MonkeyReport report_;

    std::unique_ptr<MonkeyMachine> m_;
    LessonWatch watch_;
    ScreenKind screen_ = ScreenKind::Unknown;
    std::uint64_t recognisedGeneration_ = 0;
    std::deque<Key> plan_;
    bool burst_ = false;
    bool keyUnchecked_ = false;
    bool unconsumed_ = false;
    int boundariesSinceTaken_ = 0;
    bool attemptNext_ = false;
    std::int64_t lastPressUs_ = 0;
    std::size_t seenCalls_ = 0;
    std::string createdName_;
    bool trapWasRunning_ = false;
    bool awaitingStopScore_ = false;
    std::optional<long> stopScore_;
    Temperament temperament_;
    std::deque<Key> history_;
};

MonkeyReport Monkey::run(std::int64_t keys)
{
    budget_ = keys;
    for (;;) {
        startMachine();
        try {
            const int status = runProgram(m_->pc, &watch_);
            ++report_.programRuns;
            if (status != 0) {
                fail("the program ended with exit status " + std::to_string(status));
            } else if (screen_ != ScreenKind::TeachersMenu) {
                fail("the program ended away from the teacher's menu");
            }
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

void Monkey::startMachine()
{
    watch_ = {};
    m_ = std::make_unique<MonkeyMachine>(*this);
    screen_ = ScreenKind::Unknown;
    recognisedGeneration_ = m_->pc.screen().generation() - 1;
    plan_.clear();
    burst_ = false;
    keyUnchecked_ = false;
    unconsumed_ = false;
    boundariesSinceTaken_ = 0;
    attemptNext_ = false;
    lastPressUs_ = 0;
    seenCalls_ = 0;
    createdName_.clear();
    trapWasRunning_ = false;
    awaitingStopScore_ = false;
}

Key Monkey::anyKey()
{
    for (;;) {
        const Key key = chance(0.5) ? characterKey(static_cast<unsigned char>(below(256)))
                                    : scanKey(static_cast<unsigned char>(below(256)));
        if (!(temperament_.finisher && isF10(key))) {
            return key;
        }
    }
}

void Monkey::type(const std::string& text)
{
    for (const char c : text) {
        plan_.push_back(characterKey(static_cast<unsigned char>(c)));
    }
}

// The exercise takes a key at its poll and acts on it three step boundaries
// later (or at once when the position needs no correction, and then polls an
// empty queue); the next key is chosen from records that show its effect.
bool Monkey::settled() const
{
    if (screen_ != ScreenKind::Exercise && screen_ != ScreenKind::Attempt) {
        return true;
    }
    return boundariesSinceTaken_ >= kBoundariesToAct || watch_.state == nullptr ||
           watch_.state->lastKey.empty();
}

// Keys go in only when the key queue is empty, and on the exercise screen only
// once the last key has taken effect.
void Monkey::atBoundary()
{
    MonkeyMachine& m = *m_;
    const bool trapRunning = m.pc.keyboard().trap().running;
    if (trapRunning != trapWasRunning_) {
        trapWasRunning_ = trapRunning;
        if (trapRunning) {
            ++report_.lessonsEnded;
            awaitingStopScore_ = true;
            stopScore_.reset();
        }
    }
    if (awaitingStopScore_ && m.shows(9, 1, "STOPPED AT QUESTION")) {
        readStopScore();
    }
    if (m.files.calls.size() != seenCalls_) {
        takeFileCalls();
    }
    if (m.pc.nowUs() - lastPressUs_ > kStallUs) {
        fail("no key was taken for 30 minutes of program time");
        throw Stalled{};
    }
    if (m.pc.keyboard().hasKey()) {
        return;
    }
    if (unconsumed_) {
        unconsumed_ = false;
        boundariesSinceTaken_ = 0;
    } else {
        ++boundariesSinceTaken_;
    }
    const std::uint64_t generation = m.pc.screen().generation();
    if (generation != recognisedGeneration_) {
        recognisedGeneration_ = generation;
        const ScreenKind seen = recognise();
        if (seen != ScreenKind::Unknown && seen != screen_) {
            enter(seen);
        }
    }
    if (!settled()) {
        return;
    }
    if (keyUnchecked_) {
        keyUnchecked_ = false;
        checkRecords();
    }
    if (report_.keys >= budget_) {
        throw KeysUsedUp{};
    }
    if (plan_.empty()) {
        decide(screen_);
    }
    do {
        press(plan_.front());
        plan_.pop_front();
    } while (burst_ && !plan_.empty() && report_.keys < budget_);
}

ScreenKind Monkey::recognise() const
{
    const MonkeyMachine& m = *m_;
    if (m.shows(21, 1, "TYPE THE CORRECT LETTER OR SYMBOL HERE")) {
        return ScreenKind::Attempt;
    }
    if (m.shows(22, 1, "MISTAKES TO CORRECT : ")) {
        return ScreenKind::Exercise;
    }
    if (m.shows(5, 1, "TEACHER'S MENU")) {
        return ScreenKind::TeachersMenu;
    }
    if (m.shows(9, 1, "STOPPED AT QUESTION") || m.shows(20, 1, "PRESS <ENTER> PLEASE.")) {
        return ScreenKind::StopScreen;
    }
    if (m.shows(18, 1, "YOU FOUND THEM ALL.")) {
        return ScreenKind::Results;
    }
    if (m.shows(10, 2, "WRITE YOUR LOGIN NAME, PLEASE.")) {
        return ScreenKind::Login;
    }
    if (m.shows(10, 1, "WRITE YOUR CLASS SECTION, PLEASE")) {
        return ScreenKind::Section;
    }
    if (m.shows(1, 1, "     DIRECTIONS")) {
        return ScreenKind::Directions;
    }
    if (m.shows(5, 9, "QUORVANE")) {
        return ScreenKind::Title;
    }
    // The menu's rows creep up as rejected keys scroll them.
    for (int r = 1; r <= kScrollRows; ++r) {
        const std::string row = m.row(r);
        if (row.find("MENU OF TEXTS") != std::string::npos ||
            row.find("PRESS THE NUMBER OF THE TEXT") != std::string::npos ||
            row.find("NOTE: PRESS 0 FOR TEXT") != std::string::npos ||
            row.find("YOU CHOSE TEXT NUMBER") != std::string::npos ||
            row.find("THAT ONE IS EMPTY") != std::string::npos ||
            row.find("YOU DID THAT ONE BEFORE") != std::string::npos) {
            return ScreenKind::Menu;
        }
    }
    return ScreenKind::Unknown;
}

void MonkeyPacer::reached(Machine&, Boundary)
{
    monkey_.atBoundary();
}

void Monkey::enter(ScreenKind screen)
{
    screen_ = screen;
    ++report_.visits[static_cast<int>(screen)];
    plan_.clear();
    burst_ = false;
    attemptNext_ = false;
    if (screen == ScreenKind::Exercise || screen == ScreenKind::Attempt) {
        return;
    }
    if (screen == ScreenKind::Title) {
        const int kind = below(100);
        temperament_ = kind < 2    ? Temperament{0, true}
                       : kind < 30 ? Temperament{0.006, false}
                                   : Temperament{0.04, false};
    }
    checkSlots();
}

void Monkey::press(const Key& key)
{
    m_->pc.pressKey(key);
    ++report_.keys;
    ++report_.keysOn[static_cast<int>(screen_)];
    keyUnchecked_ = true;
    unconsumed_ = true;
    lastPressUs_ = m_->pc.nowUs();
    history_.push_back(key);
    if (history_.size() > kKeptHistory) {
        history_.pop_front();
    }
}

// Choosing keys.

void Monkey::decide(ScreenKind screen)
{
    burst_ = false;
    const bool held = screen == ScreenKind::StopScreen || screen == ScreenKind::TeachersMenu;
    const bool crowded = report_.keys > kBalanceAfterKeys &&
                         report_.keysOn[static_cast<int>(screen)] * 100 > report_.keys * kLargestSharePercent;
    if (!held && !temperament_.finisher && crowded && chance(kLeaveCrowdedRate)) {
        plan_.push_back(f10());
        return;
    }
    if (chance(held ? kHeldF10Rate : temperament_.f10Rate)) {
        plan_.push_back(f10());
        return;
    }
    if (chance(kChaosRate)) {
        chaos(screen);
        return;
    }
    switch (screen) {
        case ScreenKind::Unknown:
            plan_.push_back(printable());
            return;
        case ScreenKind::Title:
            return title();
        case ScreenKind::Login:
            return login();
        case ScreenKind::Section:
            return section();
        case ScreenKind::Directions:
            return directions();
        case ScreenKind::Menu:
            return menu();
        case ScreenKind::Exercise:
            // The key for a correction is chosen before the prompt shows.
            if (attemptNext_) {
                attemptNext_ = false;
                return attempt();
            }
            exercise();
            attemptNext_ = plan_.size() == 1 && plan_.front() == kEnter;
            return;
        case ScreenKind::Attempt:
            return attempt();
        case ScreenKind::Results:
            return results();
        case ScreenKind::StopScreen:
            return stopScreen();
        case ScreenKind::TeachersMenu:
            return teachersMenu();
    }
}

// Any key at all, a long run of one key, or a storm of take-backs.
void Monkey::chaos(ScreenKind screen)
{
    const bool lineEntry = screen == ScreenKind::Login || screen == ScreenKind::Section ||
                           screen == ScreenKind::StopScreen || screen == ScreenKind::TeachersMenu;
    const int kind = below(10);
    if (kind < 4) {
        plan_.push_back(anyKey());
    } else if (kind < 6) {
        Key key = anyKey();
        if (chance(0.5)) {
            decide(screen);
            key = plan_.front();
            plan_.clear();
        }
        const int length = chance(0.8) ? 2 + below(20) : 20 + below(300);
        plan_.insert(plan_.end(), static_cast<std::size_t>(length), key);
        burst_ = chance(0.3);
    } else if (kind < 8 && lineEntry) {
        storm();
    } else {
        plan_.push_back(printable());
    }
}

void Monkey::storm()
{
    const int length = 10 + below(60);
    for (int i = 0; i < length; ++i) {
        switch (below(4)) {
            case 0:
                plan_.push_back(characterKey(8));
                break;
            case 1:
                plan_.push_back(characterKey(27));
                break;
            case 2:
                plan_.push_back(scanKey(75));
                break;
            default:
                plan_.push_back(printable());
        }
    }
    if (chance(0.5)) {
        plan_.push_back(kEnter);
    }
    burst_ = chance(0.3);
}

void Monkey::title()
{
    const int kind = below(10);
    plan_.push_back(kind < 7   ? characterKey('S')
                    : kind < 8 ? characterKey('s')
                    : kind < 9 ? kEnter
                               : printable());
}

void Monkey::login()
{
    const int kind = below(100);
    const int length = kind < 8 ? 0 : kind < 70 ? 1 + below(8) : kind < 90 ? 9 + below(12) : 21 + below(280);
    const bool controls = chance(0.03);
    for (int i = 0; i < length; ++i) {
        if (controls && chance(0.2)) {
            const int code = 1 + below(255);
            plan_.push_back(characterKey(static_cast<unsigned char>(code == 13 ? 14 : code)));
        } else if (chance(0.02)) {
            plan_.push_back(characterKey(8));
        } else {
            plan_.push_back(printable());
        }
    }
    plan_.push_back(kEnter);
    burst_ = chance(0.3);
}

void Monkey::section()
{
    type(chance(0.7) ? kSections[below(6)]
                     : kOtherSections[below(static_cast<int>(std::size(kOtherSections)))]);
    plan_.push_back(kEnter);
    burst_ = chance(0.3);
}

void Monkey::directions()
{
    const int kind = below(10);
    plan_.push_back(kind < 7 ? characterKey('C') : kind < 8 ? characterKey('c') : printable());
}

// Mostly a text still to do; sometimes a done or empty slot, or no digit.
void Monkey::menu()
{
    const int kind = below(100);
    if (kind < 75 && watch_.state != nullptr) {
        std::vector<int> open;
        for (int s = 1; s <= kSlotCount; ++s) {
            const TextSlot& slot = watch_.state->slot(s);
            if (!slot.title.empty() && slot.doneMark.empty()) {
                open.push_back(s);
            }
        }
        if (!open.empty()) {
            plan_.push_back(characterKey(static_cast<unsigned char>(
                '0' + open[static_cast<std::size_t>(below(static_cast<int>(open.size())))] % 10)));
            return;
        }
    }
    if (kind < 90) {
        plan_.push_back(characterKey(static_cast<unsigned char>('0' + below(10))));
        return;
    }
    const unsigned char arrows[] = {72, 75, 77, 80};
    plan_.push_back(chance(0.5) ? printable() : chance(0.5) ? kEnter : scanKey(arrows[below(4)]));
}

// Mostly a step of the box towards the nearest position still to correct and
// RETURN on it; sometimes any move, RETURN anywhere or a key that does nothing.
void Monkey::exercise()
{
    const LessonState* state = watch_.state;
    const int kind = below(100);
    if (kind < 80 && state != nullptr && state->chosenSlot >= 1 && state->chosenSlot <= kSlotCount) {
        const TextSlot& slot = state->slot(static_cast<int>(state->chosenSlot));
        const int row = static_cast<int>(state->cursor.row);
        const int column = static_cast<int>(state->cursor.column);
        int bestRow = 0;
        int bestColumn = 0;
        int bestDistance = std::numeric_limits<int>::max();
        if (slot.workingText.size() == slot.correctText.size()) {
            for (std::size_t i = 0; i < slot.correctText.size(); ++i) {
                if (slot.workingText[i] == slot.correctText[i]) {
                    continue;
                }
                const int r = kFirstTextRow + static_cast<int>(i) / kTextColumns;
                const int c = 1 + static_cast<int>(i) % kTextColumns;
                const int distance = std::abs(r - row) + std::abs(c - column);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestRow = r;
                    bestColumn = c;
                }
            }
        }
        if (bestDistance != std::numeric_limits<int>::max()) {
            if (column < bestColumn) {
                plan_.push_back(characterKey('P'));
            } else if (column > bestColumn) {
                plan_.push_back(characterKey(chance(0.8) ? 'O' : 29));
            } else if (row < bestRow) {
                plan_.push_back(characterKey('Z'));
            } else if (row > bestRow) {
                plan_.push_back(characterKey('A'));
            } else {
                plan_.push_back(kEnter);
            }
            return;
        }
    }
    if (kind < 85) {
        plan_.push_back(kEnter);
        return;
    }
    const unsigned char arrows[] = {72, 75, 77, 80};
    switch (below(4)) {
        case 0:
            plan_.push_back(scanKey(arrows[below(4)]));
            break;
        case 1:
            plan_.push_back(characterKey(29));
            break;
        default:
            plan_.push_back(characterKey(
                static_cast<unsigned char>(kBoxKeys[below(static_cast<int>(std::size(kBoxKeys)))])));
    }
}

// The character that belongs under the box, or a wrong one.
void Monkey::attempt()
{
    const LessonState* state = watch_.state;
    std::string correct;
    if (state != nullptr && state->chosenSlot >= 1 && state->chosenSlot <= kSlotCount) {
        const TextSlot& slot = state->slot(static_cast<int>(state->chosenSlot));
        const int position = static_cast<int>(state->cursor.column) +
                             kTextColumns * (static_cast<int>(state->cursor.row) - kFirstTextRow);
        if (position >= 1 && position <= static_cast<int>(slot.correctText.size())) {
            correct = slot.correctText.substr(static_cast<std::size_t>(position - 1), 1);
        }
    }
    if (!correct.empty() && chance(0.75)) {
        plan_.push_back(correct);
        return;
    }
    const char c = correct.empty() ? 'x' : correct[0];
    switch (below(5)) {
        case 0:
            plan_.push_back(
                characterKey(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c ^ 0x20)));
            break;
        case 1:
            plan_.push_back(characterKey(' '));
            break;
        case 2:
            plan_.push_back(kEnter);
            break;
        case 3:
            plan_.push_back(scanKey(static_cast<unsigned char>(c)));
            break;
        default:
            plan_.push_back(printable());
    }
}

void Monkey::results()
{
    const int kind = below(10);
    plan_.push_back(kind < 7   ? characterKey('G')
                    : kind < 8 ? characterKey('g')
                    : kind < 9 ? kEnter
                               : printable());
}

void Monkey::stopScreen()
{
    const int kind = below(100);
    if (kind < 60) {
        plan_.push_back(kEnter);
    } else if (kind < 85) {
        const int length = 1 + below(10);
        for (int i = 0; i < length; ++i) {
            plan_.push_back(printable());
        }
        plan_.push_back(kEnter);
        burst_ = chance(0.3);
    } else {
        plan_.push_back(anyKey());
    }
}

void Monkey::teachersMenu()
{
    const int kind = below(100);
    type(kind < 60   ? "3"
         : kind < 72 ? "1"
                     : kOtherChoices[below(static_cast<int>(std::size(kOtherChoices)))]);
    plan_.push_back(kEnter);
    burst_ = chance(0.3);
}

// Checks.

void Monkey::fail(const std::string& what)
{
    ++report_.failures;
    if (report_.firstFailures.size() >= kKeptFailures) {
        return;
    }
    std::ostringstream text;
    text << "seed " << seed_ << ", after key " << report_.keys << ", on the " << screenName(screen_) << ": "
         << what << "; the last keys:";
    for (const Key& key : history_) {
        text << ' ' << describe(key);
    }
    report_.firstFailures.push_back(text.str());
}

void Monkey::checkRecords()
{
    const LessonState* state = watch_.state;
    if (state == nullptr) {
        return;
    }
    if (!isWhole(state->tries) || !isWhole(state->correctionsFound) || state->correctionsFound < 0) {
        fail("tries or correctionsFound is no whole number of 0 or more");
    }
    if (state->tries < state->correctionsFound) {
        fail("tries " + std::to_string(state->tries) + " below correctionsFound " +
             std::to_string(state->correctionsFound));
    }
    const BoxCursor& box = state->cursor;
    const bool unset = box.row == 0 && box.column == 0;
    if (!unset && (!isWhole(box.row) || !isWhole(box.column) || box.row < kFirstTextRow ||
                   box.row > kLastBoxRow || box.column < 1 || box.column > kTextColumns)) {
        fail("the box stands at row " + std::to_string(box.row) + ", column " + std::to_string(box.column));
    }
    const Number chosen = state->chosenSlot;
    if (!isWhole(chosen) || chosen < 0 || chosen > kSlotCount) {
        fail("chosenSlot is " + std::to_string(chosen));
    } else if (chosen >= 1) {
        checkChosenSlot(*state, static_cast<int>(chosen));
    }
}

// While a slot is corrected, workingText differs from exerciseText exactly at
// the positions corrected so far, each holding the correct character.
void Monkey::checkChosenSlot(const LessonState& state, int chosen)
{
    const TextSlot& slot = state.slot(chosen);
    if (slot.title.empty()) {
        if (!slot.workingText.empty()) {
            fail("an empty slot has a working text");
        }
        return;
    }
    if (state.correctionsFound > slot.mistakeCount) {
        fail("correctionsFound above mistakeCount");
    }
    if (slot.workingText.empty()) {
        if (state.correctionsFound != 0) {
            fail("corrections counted before the text was opened");
        }
        return;
    }
    if (slot.workingText.size() != slot.exerciseText.size()) {
        fail("workingText has " + std::to_string(slot.workingText.size()) + " characters, exerciseText " +
             std::to_string(slot.exerciseText.size()));
        return;
    }
    int corrected = 0;
    for (std::size_t i = 0; i < slot.workingText.size(); ++i) {
        if (slot.workingText[i] == slot.exerciseText[i]) {
            continue;
        }
        if (slot.workingText[i] != slot.correctText[i]) {
            fail("workingText holds neither version at position " + std::to_string(i + 1));
            return;
        }
        ++corrected;
    }
    if (slot.doneMark == "X") {
        if (slot.workingText != slot.correctText) {
            fail("a done slot is not fully corrected");
        }
        if (state.correctionsFound != slot.mistakeCount && state.correctionsFound != 0) {
            fail("correctionsFound of a done slot is neither its mistakeCount nor reset");
        }
    } else if (corrected != state.correctionsFound) {
        fail(std::to_string(corrected) + " positions corrected, correctionsFound " +
             std::to_string(state.correctionsFound));
    }
}

// Every slot, at each change of screen: the filled ones hold their catalogue
// text and its invariants, the empty ones nothing.
void Monkey::checkSlots()
{
    const LessonState* state = watch_.state;
    if (state == nullptr) {
        return;
    }
    const bool loaded = !state->slot(1).title.empty();
    for (int s = 1; s <= kSlotCount; ++s) {
        const TextSlot& slot = state->slot(s);
        const std::string where = "slot " + std::to_string(s) + ": ";
        if (!isWhole(slot.accuracy) || slot.accuracy < 0 || slot.accuracy > 100) {
            fail(where + "accuracy " + std::to_string(slot.accuracy));
        }
        if (slot.doneMark != "X" && slot.accuracy != 0) {
            fail(where + "an accuracy without the done mark");
        }
        if (s > kCatalogueSize || !loaded) {
            const std::string mark = loaded ? "X" : "";
            if (!slot.title.empty() || !slot.correctText.empty() || !slot.exerciseText.empty() ||
                !slot.workingText.empty() || slot.mistakeCount != 0 || slot.doneMark != mark ||
                slot.accuracy != 0) {
                fail(where + "an empty slot holds something");
            }
            continue;
        }
        const CatalogueText& text = TextCatalogue[static_cast<std::size_t>(s - 1)];
        if (slot.title != text.title || slot.correctText != text.correctText ||
            slot.exerciseText != text.exerciseText ||
            slot.mistakeCount != static_cast<Number>(text.mistakeCount)) {
            fail(where + "does not hold its catalogue text");
            continue;
        }
        if (slot.correctText.size() != slot.exerciseText.size() ||
            slot.correctText.size() >
                static_cast<std::size_t>(kTextColumns * (kLastBoxRow - kFirstTextRow + 1))) {
            fail(where + "the two versions do not share a layout within the box's rows");
            continue;
        }
        int differences = 0;
        for (std::size_t i = 0; i < slot.correctText.size(); ++i) {
            const char right = slot.correctText[i];
            const char shown = slot.exerciseText[i];
            if (right == shown) {
                continue;
            }
            ++differences;
            const bool lowered = right >= 'A' && right <= 'Z' && shown == right - 'A' + 'a';
            const bool blanked =
                std::string_view(".,'-").find(right) != std::string_view::npos && shown == ' ';
            if (!lowered && !blanked) {
                fail(where + "a difference of neither kind at position " + std::to_string(i + 1));
            }
        }
        if (differences != text.mistakeCount) {
            fail(where + std::to_string(differences) + " differences for a mistakeCount of " +
                 std::to_string(text.mistakeCount));
        }
        if (!slot.workingText.empty() && slot.workingText.size() != slot.correctText.size()) {
            fail(where + "workingText of another length");
        }
        if (slot.doneMark == "X" && slot.workingText != slot.correctText) {
            fail(where + "done but not corrected");
        }
        if (!slot.doneMark.empty() && slot.doneMark != "X") {
            fail(where + "doneMark \"" + slot.doneMark + "\"");
        }
    }
}

// The score as the stop screen shows it, after the student's line (which a
// long login wraps over several rows).
void Monkey::readStopScore()
{
    awaitingStopScore_ = false;
    const LessonState* state = watch_.state;
    if (state == nullptr || state->studentCount != 1) {
        return;
    }
    std::string rows;
    for (int r = 11; r <= 19; ++r) {
        rows += m_->row(r);
    }
    const std::size_t label = rows.rfind("     SCORE: ");
    if (label == std::string::npos) {
        if (isPrintable(state->student(1).loginName)) {
            fail("the stop screen shows no score");
        }
        return;
    }
    std::size_t at = label + 12;
    while (at < rows.size() && rows[at] == ' ') {
        ++at;
    }
    long score = 0;
    std::size_t digits = 0;
    for (; at < rows.size() && rows[at] >= '0' && rows[at] <= '9'; ++at, ++digits) {
        score = score * 10 + (rows[at] - '0');
    }
    if (digits == 0) {
        fail("the stop screen's score is no number");
        return;
    }
    stopScore_ = score;
    ++report_.stopScoresRead;
}

void Monkey::takeFileCalls()
{
    std::vector<std::string>& calls = m_->files.calls;
    bool closed = false;
    for (std::size_t i = seenCalls_; i < calls.size(); ++i) {
        if (startsWith(calls[i], "create ")) {
            createdName_ = calls[i].substr(7);
        } else if (startsWith(calls[i], "close ")) {
            closed = true;
        }
    }
    seenCalls_ = calls.size();
    if (closed) {
        checkScoreFile(createdName_);
        calls.clear();
        seenCalls_ = 0;
        m_->files.files.erase(createdName_);
        m_->tones.queued.clear();
    }
}

// Twelve lines ended by CR LF; line 1 in columns of 14 with the date at column
// 15, the time at 29 and the names at 43; the score the stop screen showed.
void Monkey::checkScoreFile(const std::string& diskName)
{
    ++report_.scoreFilesChecked;
    const LessonState* state = watch_.state;
    if (state == nullptr) {
        fail("a file was written outside a lesson");
        return;
    }
    const Student& student = state->student(1);
    std::string name;
    if (!student.classSection.empty()) {
        name += student.classSection.back();
    }
    name += student.loginName.substr(0, 6) + ".QV7";
    if (diskName.empty() || diskName.find('/') != std::string::npos || diskName == "." || diskName == "..") {
        fail("the score file \"" + diskName + "\" is not in the current directory");
    }
    if (diskName != diskFileName(name)) {
        fail("the score file is named \"" + diskName + "\"");
    }
    if (!m_->files.openHandles.empty()) {
        fail("a file is left open after the score file was closed");
    }
    const auto found = m_->files.files.find(diskName);
    if (found == m_->files.files.end()) {
        fail("no score file");
        return;
    }
    const std::string& content = found->second;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < content.size();) {
        const std::size_t end = content.find("\r\n", at);
        if (end == std::string::npos) {
            fail("the score file ends without a line end");
            break;
        }
        lines.push_back(content.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() != 12) {
        fail("the score file has " + std::to_string(lines.size()) + " lines");
        return;
    }

    Number score = 0;
    for (int s = 1; s <= kScoredSlots; ++s) {
        score = score + state->slot(s).accuracy;
    }
    if (score != student.score) {
        fail("the score is " + std::to_string(student.score) + ", the accuracies add up to " +
             std::to_string(score));
    }
    if (stopScore_ && static_cast<Number>(*stopScore_) != student.score) {
        fail("the stop screen showed " + std::to_string(*stopScore_) + ", the score is " +
             std::to_string(student.score));
    }
    const bool oneStudent = state->studentCount == 1;
    const std::string names = oneStudent ? student.loginName + student.classSection : "";
    const std::string scores =
        oneStudent ? "OVERALL SCORES FOR " + student.loginName + ": " + numberText(score) : "";
    if (state->namesAndSections != names || state->overallScores != scores) {
        fail("the summary texts are \"" + state->namesAndSections + "\" and \"" + state->overallScores +
             "\"");
    }

    const std::string& first = lines[0];
    auto zoneFill = [](std::size_t length) { return std::string(14 - length % 14, ' '); };
    const std::string expected = name + zoneFill(name.size()) + "MM-DD-YYYY" + zoneFill(24) + "HH:MM:SS" +
                                 zoneFill(36) + names + zoneFill(42 + names.size()) + scores;
    bool firstRight = first.size() == expected.size();
    for (std::size_t i = 0; firstRight && i < first.size(); ++i) {
        const bool date = i >= 14 && i < 24;
        const bool time = i >= 28 && i < 36;
        if (date || time) {
            const char form = expected[i];
            const bool digit = first[i] >= '0' && first[i] <= '9';
            firstRight = (form == '-' || form == ':') ? first[i] == form : digit;
        } else {
            firstRight = first[i] == expected[i];
        }
    }
    if (!firstRight) {
        fail("line 1 of the score file reads \"" + first + "\"");
    }
    if (lines[1] != "SCORE=" + std::string(8, ' ') + displayText(score)) {
        fail("line 2 of the score file reads \"" + lines[1] + "\"");
    }
    for (int s = 1; s <= kSlotCount; ++s) {
        const std::string report =
            numberText(static_cast<Number>(s)) + ". PERCENT ACCURACY: " + numberText(state->slot(s).accuracy);
        if (lines[static_cast<std::size_t>(s + 1)] != report) {
            fail("line " + std::to_string(s + 2) + " of the score file reads \"" +
                 lines[static_cast<std::size_t>(s + 1)] + "\"");
        }
    }

    bool allDone = true;
    for (int s = 1; s <= kCatalogueSize; ++s) {
        allDone = allDone && state->slot(s).doneMark == "X";
    }
    report_.lessonsCompleted += allDone;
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
