// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/monkey_student.h"

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "lesson/lesson_state.h"
#include "platform/pc_keys.h"
#include "platform/screen_reader.h"

namespace {

// Plays a random student at the keyboard by reading the screen, planning keys for it and now and
// then interrupting. recogniseScreen names the screen, meet drops what was planned for the one
// before, and decide appends the next keys to plan_, which the caller reaches through plan().
// decide counts on an empty plan_, since it and chaos inspect the front of what was just planned.
// surprise runs beside this on its own countdown, which attempt can start through surpriseSoon.
// Each choice draws from the one seeded generator, so an added, dropped or reordered draw changes
// the rest of a seed's run.
constexpr int kFirstTextRow = 2;
// The share of decisions that press anything at all instead of a key that
// means something on the screen.
constexpr double kChaosRate = 0.08;
// F10 on the screens where it has no effect any more.
constexpr double kHeldF10Rate = 0.03;
// A screen that has taken more than this share of the keys is left by F10
// now and then, unless the student means to finish every text.
constexpr std::int64_t kLargestSharePercent = 35;
// Below this many keys the shares mean little: the first screen of a run starts out with all of
// them.
constexpr std::int64_t kBalanceAfterKeys = 2000;
constexpr double kLeaveCrowdedRate = 0.1;

const char* const kSections[] = {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};
const char* const kOtherSections[] = {"opa",     "OPG",   "OP", "OPA ", " OPB",
                                      "\"OPC\"", "OPD,X", "",   "OPAA", "\"OPE"};
const char* const kOtherChoices[] = {"",    "2",     "13", "01", "A",   " 3", "3 ",
                                     "1,X", "\"3\"", "3,", "31", "\"1", "0"};
const char kBoxKeys[] = {'P', 'O', 'A', 'Z', 'p', 'o', 'a', 'z'};
// The chance of a surprise at each step boundary, and the share of surprises
// that close the window rather than press F10.
constexpr double kSurpriseRate = 2e-5;
// Together with the rate above, a surprise comes about once in 50,000 boundaries, and a close
// about once in 200,000.
constexpr double kCloseShare = 0.25;

const Key kEnterKey = characterKey(kEnter);

}  // namespace

bool screenShows(const Framebuffer& framebuffer, int row, int column, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps codes above 127 comparable where char is signed; without it they would
        // turn negative and never match. An empty text matches anywhere.
        if (cellCode(framebuffer, row, column + static_cast<int>(i)) != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

// Tests one fixed phrase per screen at its fixed place, and the first match wins, so the order
// decides when leftovers of one screen stand beside another. The menu comes last because its rows
// have to be searched whole. A screen that matches nothing, such as one still being drawn, is
// Unknown.
ScreenKind recogniseScreen(const Framebuffer& framebuffer)
{
    if (screenShows(framebuffer, 21, 1, "TYPE THE CORRECT LETTER OR SYMBOL HERE")) {
        return ScreenKind::Attempt;
    }
    if (screenShows(framebuffer, 22, 1, "MISTAKES TO CORRECT : ")) {
        return ScreenKind::Exercise;
    }
    if (screenShows(framebuffer, 5, 1, "TEACHER'S MENU")) {
        return ScreenKind::TeachersMenu;
    }
    if (screenShows(framebuffer, 9, 1, "STOPPED AT QUESTION") ||
        screenShows(framebuffer, 20, 1, "PRESS <ENTER> PLEASE.")) {
        return ScreenKind::StopScreen;
    }
    if (screenShows(framebuffer, 18, 1, "YOU FOUND THEM ALL.")) {
        return ScreenKind::Results;
    }
    if (screenShows(framebuffer, 10, 2, "WRITE YOUR LOGIN NAME, PLEASE.")) {
        return ScreenKind::Login;
    }
    if (screenShows(framebuffer, 10, 1, "WRITE YOUR CLASS SECTION, PLEASE")) {
        return ScreenKind::Section;
    }
    if (screenShows(framebuffer, 1, 1, "     DIRECTIONS")) {
        return ScreenKind::Directions;
    }
    if (screenShows(framebuffer, 5, 9, "QUORVANE")) {
        return ScreenKind::Title;
    }
    // The menu's rows creep up as rejected keys scroll them.
    for (int r = 1; r <= kScrollRows; ++r) {
        // Looks for the phrases at any column and in every scrolling row, because a fixed row
        // would miss the menu once it has moved. Any one phrase is enough, as the others may have
        // scrolled off.
        const std::string row = rowText(framebuffer, r);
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
Key MonkeyStudent::anyKey()
{
    for (;;) {
        // Half the draws are character codes and half scan codes, each over the full range 0 to
        // 255, so codes that no real key sends come up too.
        const Key key = chance(0.5) ? characterKey(static_cast<unsigned char>(below(256)))
                                    : scanKey(static_cast<unsigned char>(below(256)));
        // A finisher's draw is repeated until it is something other than F10, which would
        // otherwise slip in here although f10Rate is 0.
        if (!(temperament_.finisher && isF10(key))) {
            return key;
        }
    }
}

void MonkeyStudent::type(const std::string& text)
{
    for (const char c : text) {
        plan_.push_back(characterKey(static_cast<unsigned char>(c)));
    }
}

void MonkeyStudent::meet(ScreenKind screen)
{
    // Keys left in the plan were chosen for the old screen, and a pending attemptNext_ would
    // answer a prompt that is no longer the one at hand.
    plan_.clear();
    burst_ = false;
    attemptNext_ = false;
    if (screen == ScreenKind::Title) {
        const int kind = below(100);
        // Of 100 students, 2 are finishers without F10 or surprises, 6 press F10 only as a
        // surprise, 22 press it at about 1 decision in 167 and 70 at 1 in 25. The patient ones are
        // needed for lessons to get far at all.
        temperament_ = kind < 2    ? Temperament{0, 0, 0, true}
                       : kind < 8  ? Temperament{0, kSurpriseRate, 0.5, false}
                       : kind < 30 ? Temperament{0.006, kSurpriseRate, 0.3, false}
                                   : Temperament{0.04, kSurpriseRate, 0.3, false};
    }
}

Surprise MonkeyStudent::surprise()
{
    // While a countdown runs, the ordinary rate is not drawn. A count of 3 gives None three times
    // and the surprise on the fourth call; a count of 0 gives it on the next call.
    if (surpriseIn_ > 0) {
        --surpriseIn_;
        return Surprise::None;
    }
    const bool due = surpriseIn_ == 0 || chance(temperament_.surpriseRate);
    // Back to -1 whether or not a surprise came, or a count of 0 would make every later boundary
    // due.
    surpriseIn_ = -1;
    if (!due) {
        return Surprise::None;
    }
    return chance(kCloseShare) ? Surprise::Close : Surprise::F10;
}

// The last correction of a text and the results after it are where a
// finished text could slip away: a surprise comes there more often, at one
// of the next few boundaries or during the results screen's pause.
void MonkeyStudent::surpriseSoon()
{
    if (!chance(temperament_.lastCorrectionSurprise)) {
        return;
    }
    // Seven times in ten within the next 12 boundaries, otherwise spread over 5000 so that it can
    // fall into a long pause.
    surpriseIn_ = chance(0.7) ? below(12) : below(5000);
}

void MonkeyStudent::decide(ScreenKind screen, const LessonState* state, const MonkeyReport& report)
{
    burst_ = false;
    const bool held = screen == ScreenKind::StopScreen || screen == ScreenKind::TeachersMenu;
    // Compares in whole numbers without dividing: after 3000 keys a screen is crowded once it has
    // taken more than 1050 of them.
    const bool crowded = report.keys > kBalanceAfterKeys &&
                         report.keysOn[static_cast<int>(screen)] * 100 > report.keys * kLargestSharePercent;
    if (!held && !temperament_.finisher && crowded && chance(kLeaveCrowdedRate)) {
        plan_.push_back(f10());
        return;
    }
    // The two held screens use their own small rate for every student, finishers included, in
    // place of the temperament's.
    if (chance(held ? kHeldF10Rate : temperament_.f10Rate)) {
        plan_.push_back(f10());
        return;
    }
    if (chance(kChaosRate)) {
        chaos(screen, state, report);
        return;
    }
    switch (screen) {
        case ScreenKind::Unknown:
            plan_.push_back(printable());
            return;
        case ScreenKind::Title:
            return answerPrompt('S', {characterKey('s'), kEnterKey});
        case ScreenKind::Login:
            return login();
        case ScreenKind::Section:
            return section();
        case ScreenKind::Directions:
            return answerPrompt('C', {characterKey('c')});
        case ScreenKind::Menu:
            return menu(state);
        case ScreenKind::Exercise:
            // The key for a correction is chosen before the prompt shows.
            if (attemptNext_) {
                attemptNext_ = false;
                return attempt(state);
            }
            exercise(state);
            // A lone RETURN is taken to open the correction prompt, so the next decision picks the
            // character even if the screen still reads as the exercise. If the prompt is
            // recognised first, meet clears the flag and the Attempt case picks it instead.
            attemptNext_ = plan_.size() == 1 && plan_.front() == kEnterKey;
            return;
        case ScreenKind::Attempt:
            return attempt(state);
        case ScreenKind::Results:
            return answerPrompt('G', {characterKey('g'), kEnterKey});
        case ScreenKind::StopScreen:
            return stopScreen();
        case ScreenKind::TeachersMenu:
            return teachersMenu();
    }
}

// Any key at all, a long run of one key, or a storm of take-backs.
void MonkeyStudent::chaos(ScreenKind screen, const LessonState* state, const MonkeyReport& report)
{
    // Only these screens take a typed line, so only they have anything to take back; elsewhere the
    // storm's share goes to single printable keys.
    const bool lineEntry = screen == ScreenKind::Login || screen == ScreenKind::Section ||
                           screen == ScreenKind::StopScreen || screen == ScreenKind::TeachersMenu;
    const int kind = below(10);
    if (kind < 4) {
        plan_.push_back(anyKey());
    } else if (kind < 6) {
        Key key = anyKey();
        if (chance(0.5)) {
            // Borrows a key that means something here by planning normally and keeping only the
            // first. Every path through decide plans at least one key, so front() is valid; this
            // can come back into chaos, with a smaller chance each time.
            decide(screen, state, report);
            key = plan_.front();
            plan_.clear();
        }
        const int length = chance(0.8) ? 2 + below(20) : 20 + below(300);
        plan_.insert(plan_.end(), static_cast<std::size_t>(length), key);
        // Set after the nested decide, which resets burst_ and may set it for a plan that has been
        // thrown away.
        burst_ = chance(0.3);
    } else if (kind < 8 && lineEntry) {
        storm();
    } else {
        plan_.push_back(printable());
    }
}

void MonkeyStudent::storm()
{
    // Between 10 and 69 keys, about three quarters of them take-backs, so the line is mostly empty
    // when the next one arrives.
    const int length = 10 + below(60);
    for (int i = 0; i < length; ++i) {
        switch (below(4)) {
            case 0:
                plan_.push_back(characterKey(kBackspace));
                break;
            case 1:
                plan_.push_back(characterKey(kEscape));
                break;
            case 2:
                plan_.push_back(scanKey(kScanLeft));
                break;
            default:
                plan_.push_back(printable());
        }
    }
    if (chance(0.5)) {
        plan_.push_back(kEnterKey);
    }
    burst_ = chance(0.3);
}

// A prompt that one capital answers: mostly that capital, now and then one of
// the near misses, else any printable key.
void MonkeyStudent::answerPrompt(char capital, std::initializer_list<Key> nearMisses)
{
    const int kind = below(10);
    // For kinds below 7 this wraps to a huge value, but the first test below has already chosen
    // the capital. With two near misses, 7 and 8 pick them and 9 gives a printable key; with one,
    // 8 and 9 both do.
    const auto miss = static_cast<std::size_t>(kind - 7);
    plan_.push_back(kind < 7                   ? characterKey(static_cast<unsigned char>(capital))
                    : miss < nearMisses.size() ? nearMisses.begin()[miss]
                                               : printable());
}

void MonkeyStudent::login()
{
    const int kind = below(100);
    // Of 100 logins 8 are empty, 62 have 1 to 8 keys, 20 have 9 to 20 and 10 have 21 to 300, long
    // enough to wrap over several rows.
    const int length = kind < 8 ? 0 : kind < 70 ? 1 + below(8) : kind < 90 ? 9 + below(12) : 21 + below(280);
    const bool controls = chance(0.03);
    for (int i = 0; i < length; ++i) {
        if (controls && chance(0.2)) {
            const int code = 1 + below(255);
            // Code 13 is the carriage return and would end the login early, leaving the remaining
            // keys to the next prompt, so 14 takes its place. Code 0 is never drawn.
            plan_.push_back(characterKey(static_cast<unsigned char>(code == 13 ? 14 : code)));
        } else if (chance(0.02)) {
            plan_.push_back(characterKey(kBackspace));
        } else {
            plan_.push_back(printable());
        }
    }
    plan_.push_back(kEnterKey);
    burst_ = chance(0.3);
}

void MonkeyStudent::section()
{
    // Seven in ten are valid sections; the others come close, with the wrong case, letter or
    // length, or with blanks, quotes or a comma.
    type(chance(0.7) ? kSections[below(6)]
                     : kOtherSections[below(static_cast<int>(std::size(kOtherSections)))]);
    plan_.push_back(kEnterKey);
    burst_ = chance(0.3);
}

// Mostly a text still to do; sometimes a done or empty slot, or no digit.
void MonkeyStudent::menu(const LessonState* state)
{
    const int kind = below(100);
    if (kind < 75 && state != nullptr) {
        std::vector<int> open;
        for (int s = 1; s <= kSlotCount; ++s) {
            const TextSlot& slot = state->slot(s);
            if (!slot.title.empty() && slot.doneMark.empty()) {
                open.push_back(s);
            }
        }
        if (!open.empty()) {
            // The remainder turns slot 10 into the key 0, while slots 1 to 9 keep their own digit.
            plan_.push_back(characterKey(static_cast<unsigned char>(
                '0' + open[static_cast<std::size_t>(below(static_cast<int>(open.size())))] % 10)));
            return;
        }
    }
    // Also takes the draws below 75 when there are no records or no open slot, so a random digit
    // is then pressed nine times in ten.
    if (kind < 90) {
        plan_.push_back(characterKey(static_cast<unsigned char>('0' + below(10))));
        return;
    }
    const unsigned char arrows[] = {kScanUp, kScanLeft, kScanRight, kScanDown};
    plan_.push_back(chance(0.5) ? printable() : chance(0.5) ? kEnterKey : scanKey(arrows[below(4)]));
}

// Mostly a step of the box towards the nearest position still to correct and
// RETURN on it; sometimes any move, RETURN anywhere or a key that does nothing.
void MonkeyStudent::exercise(const LessonState* state)
{
    const int kind = below(100);
    if (kind < 80 && state != nullptr && state->chosenSlot >= 1 && state->chosenSlot <= kSlotCount) {
        const TextSlot& slot = state->slot(static_cast<int>(state->chosenSlot));
        const int row = static_cast<int>(state->cursor.row);
        const int column = static_cast<int>(state->cursor.column);
        int bestRow = 0;
        int bestColumn = 0;
        int bestDistance = std::numeric_limits<int>::max();
        // The texts are compared position by position, which makes sense only at equal length;
        // otherwise no target is found and a random key follows.
        if (slot.workingText.size() == slot.correctText.size()) {
            for (std::size_t i = 0; i < slot.correctText.size(); ++i) {
                if (slot.workingText[i] == slot.correctText[i]) {
                    continue;
                }
                // Turns an index into a place on the screen: at 40 columns, index 45 is row 3,
                // column 6. attempt does the reverse, so the two must change together.
                const int r = kFirstTextRow + static_cast<int>(i) / kTextColumns;
                const int c = 1 + static_cast<int>(i) % kTextColumns;
                const int distance = std::abs(r - row) + std::abs(c - column);
                // Being strict, this keeps the first of several equally near mistakes in reading
                // order.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestRow = r;
                    bestColumn = c;
                }
            }
        }
        if (bestDistance != std::numeric_limits<int>::max()) {
            // One step per decision, columns before rows: P goes right, O left, Z down and A up.
            // The target is searched afresh each time, so a stray key in between does no harm to
            // the route.
            if (column < bestColumn) {
                plan_.push_back(characterKey('P'));
            } else if (column > bestColumn) {
                plan_.push_back(characterKey(chance(0.8) ? 'O' : 29));
            } else if (row < bestRow) {
                plan_.push_back(characterKey('Z'));
            } else if (row > bestRow) {
                plan_.push_back(characterKey('A'));
            } else {
                plan_.push_back(kEnterKey);
            }
            return;
        }
    }
    if (kind < 85) {
        plan_.push_back(kEnterKey);
        return;
    }
    const unsigned char arrows[] = {kScanUp, kScanLeft, kScanRight, kScanDown};
    switch (below(4)) {
        case 0:
            plan_.push_back(scanKey(arrows[below(4)]));
            break;
        case 1:
            plan_.push_back(characterKey(kCtrlRightBracket));
            break;
        default:
            plan_.push_back(characterKey(
                static_cast<unsigned char>(kBoxKeys[below(static_cast<int>(std::size(kBoxKeys)))])));
    }
}

// The character that belongs under the box, or a wrong one.
void MonkeyStudent::attempt(const LessonState* state)
{
    std::string correct;
    bool lastMistake = false;
    if (state != nullptr && state->chosenSlot >= 1 && state->chosenSlot <= kSlotCount) {
        const TextSlot& slot = state->slot(static_cast<int>(state->chosenSlot));
        // Counts from 1: row 3, column 6 gives 46 at 40 columns, which is index 45 in the text. A
        // box not yet placed, at row 0 and column 0, gives a negative position and fails the range
        // check below.
        const int position = static_cast<int>(state->cursor.column) +
                             kTextColumns * (static_cast<int>(state->cursor.row) - kFirstTextRow);
        if (position >= 1 && position <= static_cast<int>(slot.correctText.size())) {
            correct = slot.correctText.substr(static_cast<std::size_t>(position - 1), 1);
        }
        // True when one more correction completes the text, so the surprise is armed only together
        // with the right key for it.
        lastMistake = state->correctionsFound + 1 == slot.mistakeCount;
    }
    if (!correct.empty() && chance(0.75)) {
        plan_.push_back(characterKey(static_cast<unsigned char>(correct[0])));
        if (lastMistake) {
            surpriseSoon();
        }
        return;
    }
    // Without a known character, x stands in so that the variants below still have something to
    // work on.
    const char c = correct.empty() ? 'x' : correct[0];
    switch (below(5)) {
        case 0:
            // The same character in the other case; one that is not a letter has the same bit
            // flipped, so 1 (0x31) becomes the control code 0x11.
            plan_.push_back(
                characterKey(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c ^ 0x20)));
            break;
        case 1:
            plan_.push_back(characterKey(' '));
            break;
        case 2:
            plan_.push_back(kEnterKey);
            break;
        case 3:
            // The character's code sent as a scan code, which must not be mistaken for the
            // character itself.
            plan_.push_back(scanKey(static_cast<unsigned char>(c)));
            break;
        default:
            plan_.push_back(printable());
    }
}

void MonkeyStudent::stopScreen()
{
    const int kind = below(100);
    // Six in ten press RETURN alone, a quarter type 1 to 10 characters before it, and the rest
    // press any single key.
    if (kind < 60) {
        plan_.push_back(kEnterKey);
    } else if (kind < 85) {
        const int length = 1 + below(10);
        for (int i = 0; i < length; ++i) {
            plan_.push_back(printable());
        }
        plan_.push_back(kEnterKey);
        burst_ = chance(0.3);
    } else {
        plan_.push_back(anyKey());
    }
}

void MonkeyStudent::teachersMenu()
{
    const int kind = below(100);
    // Choice 3 starts the next lesson and 1 ends the program, so the weights favour many lessons
    // per run while still ending some; the remaining 28 in 100 are malformed or out of range.
    type(kind < 60   ? "3"
         : kind < 72 ? "1"
                     : kOtherChoices[below(static_cast<int>(std::size(kOtherChoices)))]);
    plan_.push_back(kEnterKey);
    burst_ = chance(0.3);
}

// Checks.
