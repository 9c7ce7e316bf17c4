// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "support/test_machine.h"

namespace {

// Checks what becomes of a pressed key: it waits to be polled, it is caught by the F10 trap, or it
// goes into a line being entered. A trapped press is only noted as pending when it arrives;
// checkTraps later throws TrapEntered with the routine number, for which kLessonEnd is used here.
// Keys sets up the machine, and its enter feeds key presses through the pacer's callback, because
// readLine does not return until Enter arrives.
constexpr int kLessonEnd = 5;

// Starts each test in graphics mode on a cleared screen, so the row checks see only what the test
// itself wrote.
struct Keys : TestMachine {
    Keys()
    {
        pc.setGraphicsMode();
        pc.clearScreen();
    }
    // Presses the keys when the line entry first waits, then reads the line.
    std::string enter(const std::vector<Key>& keys, const std::string& prompt = "")
    {
        pacer.onReached = [this, keys](std::int64_t) {
            for (const Key& key : keys) {
                pc.pressKey(key);
            }
            // Without this the keys would be pressed again at the next wait. It comes last because
            // it replaces the running callback, whose captured values must not be used afterwards.
            pacer.onReached = nullptr;
        };
        return pc.readLine(prompt);
    }
};

std::vector<Key> typed(const std::string& text)
{
    std::vector<Key> keys;
    for (char c : text) {
        // Where char is signed, a code above 127 would turn negative without the cast.
        keys.push_back(characterKey(static_cast<unsigned char>(c)));
    }
    return keys;
}

TEST(PollKey, ReportsKeysInTheOrderTyped)
{
    Keys k;
    // Polling does not wait: with nothing typed it returns an empty key.
    EXPECT_TRUE(k.pc.pollKey().empty());
    k.pc.pressKey(characterKey('s'));
    k.pc.pressKey(scanKey(kScanLeft));
    k.pc.pressKey(characterKey(kCtrlRightBracket));
    k.pc.pressKey(scanKey(kScanF10));
    EXPECT_EQ(k.pc.pollKey().text(), "s");
    const Key left = k.pc.pollKey();
    EXPECT_TRUE(left.isScan());
    EXPECT_EQ(left.code(), kScanLeft);
    // A scan key's text is a zero character followed by the scan code. The string is built from a
    // list because a literal would end at the zero.
    EXPECT_EQ(left.text(), std::string({'\0', static_cast<char>(kScanLeft)}));
    EXPECT_NE(left.text(), "K") << "two characters never equal one";
    EXPECT_EQ(k.pc.pollKey().text(), std::string(1, '\x1d'));
    EXPECT_EQ(k.pc.pollKey(), scanKey(kScanF10)) << "F10 is an ordinary key while no trap holds it";
    EXPECT_TRUE(k.pc.pollKey().empty());
}

TEST(FunctionKeyTrap, TakesF10WithEveryModifierOutOfTheInput)
{
    // Each form gets its own machine, since a press caught earlier would still be pending and hide
    // a miss.
    for (unsigned char scan : {kScanF10, kScanShiftF10, kScanCtrlF10, kScanAltF10}) {
        Keys k;
        k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
        k.pc.pressKey(scanKey(scan));
        EXPECT_TRUE(k.pc.pollKey().empty()) << int(scan);
        EXPECT_TRUE(k.pc.keyboard().trap().pending) << int(scan);
    }
    Keys other;
    other.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    other.pc.pressKey(scanKey(functionKeyScan(9, KeyForm::plain)));
    EXPECT_EQ(other.pc.pollKey(), scanKey(functionKeyScan(9, KeyForm::plain))) << "F9 is not trapped";
}

TEST(FunctionKeyTrap, PassesThroughItsStates)
{
    Keys k;
    EXPECT_NO_THROW(k.pc.checkTraps()) << "no routine, not armed";
    k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    EXPECT_NO_THROW(k.pc.checkTraps()) << "armed, nothing pending";
    k.pc.pressKey(scanKey(kScanF10));
    // Caught by hand instead of with EXPECT_THROW, so that the routine number can be read.
    try {
        k.pc.checkTraps();
        ADD_FAILURE() << "the pending press was not served";
    } catch (const TrapEntered& entered) {
        EXPECT_EQ(entered.routine, kLessonEnd);
    }
    // Entering the routine disarms the trap, marks it running and uses up the press in one step.
    // The reference follows the live state, so the checks further down see later changes.
    const FunctionKeyTrap& trap = k.pc.keyboard().trap();
    EXPECT_FALSE(trap.armed);
    EXPECT_TRUE(trap.running);
    EXPECT_FALSE(trap.pending);

    // While the routine runs, F10 is still kept from the input and noted, but checkTraps does not
    // enter the routine a second time.
    k.pc.pressKey(scanKey(kScanF10));
    EXPECT_TRUE(trap.pending) << "swallowed while running";
    EXPECT_NO_THROW(k.pc.checkTraps());
    k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    EXPECT_FALSE(trap.armed) << "arming while running does nothing";
    EXPECT_TRUE(k.pc.pollKey().empty());
}

TEST(FunctionKeyTrap, SuspendHoldsF10WithoutEnteringTheRoutine)
{
    Keys k;
    k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    k.pc.pressKey(scanKey(kScanF10));
    // Suspending keeps the press already made from being served, and later presses are still
    // swallowed.
    k.pc.suspendTrap(FunctionKey::F10);
    EXPECT_NO_THROW(k.pc.checkTraps());
    k.pc.pressKey(scanKey(kScanAltF10));
    EXPECT_NO_THROW(k.pc.checkTraps());
    EXPECT_TRUE(k.pc.pollKey().empty());
}

TEST(FunctionKeyTrap, PauseIsAStepBoundaryAtEachIteration)
{
    Keys k;
    k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    // The press happens only if the pause stops at exactly 2500 microseconds. A pause that went by
    // in one jump would miss it and throw nothing.
    k.pacer.onReached = [&k](std::int64_t nowUs) {
        if (nowUs == 10 * 250) {
            k.pc.pressKey(scanKey(kScanF10));
        }
    };
    EXPECT_THROW(k.pc.pause(4000), TrapEntered);
    EXPECT_EQ(k.pc.nowUs(), 10 * 250) << "served at the iteration it was pressed in";
}

TEST(FunctionKeyTrap, F10DuringALineEntryIsServedAfterEnter)
{
    Keys k;
    k.pc.trapFunctionKey(FunctionKey::F10, kLessonEnd);
    std::vector<Key> keys = typed("AB");
    keys.push_back(scanKey(kScanF10));
    keys.push_back(characterKey(kEnter));
    EXPECT_EQ(k.enter(keys), "AB");
    // Line entry catches the press without acting on it, so the typed line is finished and
    // returned before the next checkTraps enters the routine.
    EXPECT_TRUE(k.pc.keyboard().trap().pending);
    EXPECT_EQ(k.trimmedRow(1), "? AB") << "F10 left nothing on the screen";
    EXPECT_THROW(k.pc.checkTraps(), TrapEntered);
}

TEST(ReadLine, TakesItsResultFromTheLine)
{
    struct Case {
        std::string typed;
        std::string result;
    };
    // Leading spaces and tabs are skipped, and a comma ends an unquoted item, but trailing spaces
    // stay. Quotes keep leading spaces and commas; what follows the closing quote is ignored, and
    // without a closing quote the rest of the line is taken.
    const Case cases[] = {
        {"  SMITH, JOHN", "SMITH"},
        {"\"  SMITH, JOHN\"", "  SMITH, JOHN"},
        {"\"SMITH, JOHN", "SMITH, JOHN"},
        {"JO ", "JO "},
        {"", ""},
        {"   ", ""},
        {"\t\"A\"B", "A"},
        {"1,anything", "1"},
        {",X", ""},
    };
    for (const Case& c : cases) {
        Keys k;
        std::vector<Key> keys = typed(c.typed);
        keys.push_back(characterKey(kEnter));
        EXPECT_EQ(k.enter(keys), c.result) << "typed [" << c.typed << "]";
    }
}

TEST(ReadLine, EditsWithBackspaceLeftArrowAndEscape)
{
    struct Case {
        std::vector<Key> keys;
        std::string result;
    };
    // Left arrow deletes just as backspace does, and backspace on an empty line does nothing.
    // Escape throws away what was typed so far. Another scan key, such as the up arrow, adds a
    // single zero character, without its scan code.
    const Case cases[] = {
        {{characterKey('A'), characterKey('B'), characterKey(kBackspace), characterKey('C')}, "AC"},
        {{characterKey('A'), characterKey('B'), scanKey(kScanLeft), characterKey('C')}, "AC"},
        {{characterKey(kBackspace), characterKey('A')}, "A"},
        {{characterKey('A'), characterKey('B'), characterKey(kEscape), characterKey('Z')}, "Z"},
        {{characterKey('A'), scanKey(kScanUp)}, std::string("A") + '\0'},
    };
    for (const Case& c : cases) {
        Keys k;
        std::vector<Key> keys = c.keys;
        keys.push_back(characterKey(kEnter));
        EXPECT_EQ(k.enter(keys), c.result);
    }
}

TEST(ReadLine, ShowsPromptEchoAndTheInvertedCell)
{
    Keys k;
    k.pc.moveCursor(19, 1);
    // The checks sit in the callback because the cursor cell is inverted only while the entry
    // waits. Cells are 8 pixels square and counted from 1: row 19 starts at y = 18 * 8 = 144, and
    // after 15 characters the cursor is at x = 15 * 8 = 120.
    k.pacer.onReached = [&k](std::int64_t) {
        for (int y = 144; y < 152; ++y) {
            EXPECT_EQ(k.pixel(120, y), 3) << "the blank cell at the cursor is shown inverted";
        }
        EXPECT_EQ(k.row(19).substr(0, 15), "YOUR CHOICE: ? ");
        k.pc.pressKey(characterKey('3'));
        k.pc.pressKey(characterKey(kEnter));
        k.pacer.onReached = nullptr;
    };
    EXPECT_EQ(k.pc.readLine("YOUR CHOICE: "), "3");
    EXPECT_EQ(k.trimmedRow(19), "YOUR CHOICE: ? 3");
    EXPECT_EQ(k.pc.screen().cursor(), (Cell{20, 1}));
}

TEST(ReadLine, BackspaceBlanksTheCellAcrossARowStart)
{
    Keys k;
    k.pc.moveCursor(3, 1);
    // A row has 40 cells. The "? " and 38 X fill row 3, so the 39th X and the Y land on row 4.
    // Three backspaces remove both and then the X in the last cell of row 3, which leaves 37.
    std::vector<Key> keys = typed(std::string(39, 'X'));
    keys.push_back(characterKey('Y'));
    for (int i = 0; i < 3; ++i) {
        keys.push_back(characterKey(kBackspace));
    }
    keys.push_back(characterKey(kEnter));
    EXPECT_EQ(k.enter(keys), std::string(37, 'X'));
    EXPECT_EQ(k.trimmedRow(3), "? " + std::string(37, 'X'));
    EXPECT_EQ(k.trimmedRow(4), "");
}

TEST(ReadLine, DropsKeysBeyond255Characters)
{
    Keys k;
    // The last 45 keys are dropped without a beep, yet Enter still ends the full line.
    std::vector<Key> keys = typed(std::string(300, 'Q'));
    keys.push_back(characterKey(kEnter));
    EXPECT_EQ(k.enter(keys), std::string(255, 'Q'));
    EXPECT_EQ(k.pc.beepCount(), 0);
}

TEST(ReadLine, ControlCodesActOnTheScreen)
{
    Keys k;
    k.pc.moveCursor(5, 1);
    // Code 11 sends the cursor to the top left: B lands on row 1 while A stays where it was
    // echoed.
    k.enter({characterKey('A'), characterKey(11), characterKey('B'), characterKey(kEnter)});
    EXPECT_EQ(k.trimmedRow(1), "B");
    EXPECT_EQ(k.trimmedRow(5), "? A");
}

}  // namespace
