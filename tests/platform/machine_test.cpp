// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/run_time_errors.h"
#include "support/program_end.h"
#include "support/test_machine.h"

namespace {

// Exercises the machine's services from a common start: graphics mode, chosen colours and a
// cleared screen. The first tests follow the ways out of a program, a run-time error, a normal end
// and a restart, and check that each closes the open files and what it does to the screen. The
// others cover file errors that surface only at the close, close requests taken between steps, and
// the boundaries reported to the pacer.
struct Running : TestMachine {
    Running()
    {
        pc.setGraphicsMode();
        pc.setColors(8, 1);
        pc.clearScreen();
    }
};

TEST(RuntimeError, ReportsCodeAndPositionAndExitsWithTheCode)
{
    Running r;
    // The cursor stands in the middle of row 3, so the report has to begin on a new row, the row 4
    // checked below.
    r.pc.moveCursor(3, 10);
    r.pc.setProgramCounter(1234);
    const ProgramEnd end = programEndOf([&] { r.pc.runtimeError(kDiskFull); });
    EXPECT_EQ(end.status, kDiskFull);
    EXPECT_EQ(end.report, "Error 61  at pgm-ctr: 1234 \n");
    EXPECT_EQ(r.row(4), "Error 61  at pgm-ctr: 1234              ");
    EXPECT_FALSE(r.pc.screen().state().graphicsOn) << "the display mode is put back";
}

TEST(RuntimeError, CodesFrom256OnHaveNoPosition)
{
    Running r;
    // Compare the report above: a code of 256 or more drops the part with the program counter.
    const ProgramEnd end = programEndOf([&] { r.pc.runtimeError(300); });
    EXPECT_EQ(end.status, 300);
    EXPECT_EQ(end.report, "Error 300 \n");
}

TEST(RuntimeError, WaitsForTonesAndClosesFiles)
{
    Running r;
    r.pc.beep();
    r.pc.openOutput("A.QV7", 1, 128);
    EXPECT_EQ(programEndOf([&] { r.pc.runtimeError(kIllegalArgument); }).status, kIllegalArgument);
    // The time has moved on by at least a quarter of a second, so the error waited for the beep
    // before ending the program.
    EXPECT_GE(r.pc.nowUs(), 250000);
    EXPECT_TRUE(r.files.openHandles.empty());
}

TEST(NonFiniteNumbers, AreError6)
{
    Running r;
    EXPECT_EQ(programEndOf([&] { r.pc.printNumber(std::numeric_limits<Number>::infinity()); }).status,
              kOverflow);
}

TEST(EndProgram, ClosesFilesAndEndsWithZero)
{
    Running r;
    r.pc.openOutput("a.qv7", 1, 128);
    r.pc.writeItem(1, "X");
    EXPECT_EQ(exitStatusOf([&] { r.pc.endProgram(); }), 0);
    EXPECT_TRUE(r.files.openHandles.empty());
    EXPECT_EQ(r.files.files["A.QV7"], "X");
    EXPECT_FALSE(r.pc.screen().state().graphicsOn);
}

TEST(RestartProgram, PutsEverythingBackButTheScreen)
{
    Running r;
    r.pc.printText("STILL HERE");
    // From here to the beep each call changes one piece of state that the restart must put back:
    // the trap and its pending key, the pen colour, an open file and a sounding tone.
    r.pc.trapFunctionKey(FunctionKey::F10, 5);
    r.pc.pressKey(scanKey(kScanF10));
    r.pc.drawPath("C2");
    r.pc.openOutput("A.QV7", 1, 128);
    r.pc.beep();
    EXPECT_THROW(r.pc.restartProgram(), ProgramRestart);
    const FunctionKeyTrap& trap = r.pc.keyboard().trap();
    EXPECT_FALSE(trap.armed || trap.running || trap.pending);
    EXPECT_EQ(trap.routine, 0);
    EXPECT_EQ(r.pc.screen().state().penColour, 0);
    EXPECT_TRUE(r.files.openHandles.empty());
    EXPECT_EQ(r.tones.silenced, 1) << "a tone still playing is stopped";
    EXPECT_EQ(r.trimmedRow(1), "STILL HERE");
    EXPECT_TRUE(r.pc.screen().state().graphicsOn);
    // Graphics mode is already on, so setting it again keeps the text and only brings the pen back
    // from 0 to 3.
    r.pc.setGraphicsMode();
    EXPECT_EQ(r.trimmedRow(1), "STILL HERE") << "graphics mode is kept over a restart";
    EXPECT_EQ(r.pc.screen().state().penColour, 3);
}

// A name or file number the program got wrong ends it at once; a failure of
// the disk when the file is closed, reported at the step that met it, once the
// whole file has been handed to the host to keep.
TEST(FileErrors, EndTheProgramWithTheirCode)
{
    Running r;
    EXPECT_EQ(programEndOf([&] { r.pc.openOutput("", 1, 128); }).status, kEmptyFileName);
    EXPECT_EQ(programEndOf([&] { r.pc.writeItem(2, "X"); }).status, kFileNumberNotOpen);

    r.files.createErrno = ENOENT;
    // The counter moves on to 603 and 606 after the refused creation, so the 602 in the report
    // shows that the failing step is remembered until the close.
    r.pc.setProgramCounter(602);
    r.pc.openOutput("A.QV7", 1, 128);
    r.pc.setProgramCounter(603);
    r.pc.writeItem(1, "SCORE=");
    r.pc.endRecord(1);
    r.pc.setProgramCounter(606);
    const ProgramEnd end = programEndOf([&] { r.pc.closeFile(1); });
    EXPECT_EQ(end.status, kPathNotFound);
    EXPECT_EQ(end.report, "Error 76  at pgm-ctr: 602 \n");
    ASSERT_EQ(r.files.lost.size(), 1u);
    EXPECT_EQ(r.files.lost[0].bytes, "SCORE=\r\n");
    EXPECT_EQ(r.files.lost[0].time.year, 2000) << "the moment it was lost";
}

TEST(CloseRequest, IsTakenAtTheNextStepBoundary)
{
    Running r;
    r.pc.requestClose();
    // A service called after the request still runs to its end; only checkTraps throws.
    r.pc.printText("A");
    EXPECT_THROW(r.pc.checkTraps(), CloseRequested);
    EXPECT_NO_THROW(r.pc.checkTraps()) << "taken once";
    r.pc.requestClose();
    EXPECT_NO_THROW(r.pc.checkTraps()) << "a second request while the first is served";
}

// What each service tells the pacer, repeats left out: the program is at rest
// only where it waits for a key or for time, with the screen as a person sees it.
TEST(Boundaries, SayWhetherTheProgramIsAtRest)
{
    using enum Boundary;
    struct Case {
        const char* what;
        std::function<void(Running&)> services;
        std::vector<Boundary> told;
        // Typed at the first boundary reported, for a service that would otherwise wait for a key
        // that never comes.
        std::string keysWhenTold = "";
    };
    // An empty poll counts for the next check alone, so a second check is a plain step. A key
    // found or a screen changed in between cancels it, because the program is then not idle.
    const Case cases[] = {
        {"a check between steps", [](Running& r) { r.pc.checkTraps(); }, {step}},
        {"the check after a poll that found no key",
         [](Running& r) {
             r.pc.pollKey();
             r.pc.checkTraps();
             r.pc.checkTraps();
         },
         {emptyPoll, step}},
        {"the check after a poll that found a key",
         [](Running& r) {
             r.type("S");
             r.pc.pollKey();
             r.pc.checkTraps();
         },
         {step}},
        {"a poll that found a key after one that found none",
         [](Running& r) {
             r.pc.pollKey();
             r.type("S");
             r.pc.pollKey();
             r.pc.checkTraps();
         },
         {step}},
        {"a screen changed between the poll and the check",
         [](Running& r) {
             r.pc.pollKey();
             r.pc.printText("X");
             r.pc.checkTraps();
         },
         {step}},
        {"a pause", [](Running& r) { r.pc.pause(3); }, {pause}},
        {"a line entry waiting for its key", [](Running& r) { r.pc.readLine(""); }, {lineEntry}, "\r"},
        {"a beep when the tone queue is full",
         [](Running& r) {
             // The loop runs once more than the queue holds, so the last beep has to wait for
             // room.
             for (int i = 0; i <= kToneQueueLimit; ++i) {
                 r.pc.beep();
             }
         },
         {toneWait}},
    };
    for (const Case& c : cases) {
        Running r;
        std::vector<Boundary> told;
        std::string keys = c.keysWhenTold;
        r.pacer.onReached = [&](std::int64_t) {
            // A wait can report the same boundary many times; only a change is recorded.
            if (told.empty() || told.back() != r.pacer.boundary) {
                told.push_back(r.pacer.boundary);
            }
            r.type(keys);
            // Cleared so that the keys go in once, however often the boundary is reached.
            keys.clear();
        };
        c.services(r);
        EXPECT_EQ(told, c.told) << c.what;
    }
}

}  // namespace
