// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "host/display_colours.h"
#include "lesson/lesson.h"
#include "platform/fake_file_system.h"
#include "platform/glyphs.h"
#include "platform/machine.h"
#include "platform/program_exits.h"
#include "platform/run_time_errors.h"
#include "platform/speed_model.h"
#include "support/png_image.h"
#include "support/program_end.h"

namespace {

using ::testing::HasSubstr;

// A small program to drive: it shows READY and echoes the keys it takes; Q ends
// it after showing BYE, E ends it with run-time error 61, B beeps, T shows the date and time.
struct EchoProgram {
    // A key and the program time at which the poll had delivered it, before any echo was printed.
    struct Taken {
        Key key;
        std::int64_t atUs;
    };
    // Grows with each run, so a test that runs several scripts and looks here must first assign a
    // new EchoProgram.
    std::vector<Taken> taken;
    bool started = false;

    int operator()(Machine& pc)
    {
        started = true;
        // echo has no normal end: endProgram and runtimeError leave it from inside, and
        // exitStatusOf turns that into the status, 0 after Q and 61 after E.
        return exitStatusOf([&] { echo(pc); }).value();
    }

    void echo(Machine& pc)
    {
        pc.setGraphicsMode();
        // The same colours, 8 and 1, from which the snap tests expect a dark grey background and
        // light grey text.
        pc.setColors(8, 1);
        pc.clearScreen();
        pc.printText("READY");
        pc.newLine();
        for (;;) {
            // Lets program time pass on every round, so a run or a wait comes to its end even when
            // no key is typed.
            pc.pause(1);
            const Key key = pc.pollKey();
            if (key.empty()) {
                continue;
            }
            // Noted before the key is acted on, so Q and E are recorded as well.
            taken.push_back({key, pc.nowUs()});
            if (key == characterKey('Q')) {
                pc.printText("BYE");
                pc.endProgram();
            } else if (key == characterKey('E')) {
                pc.runtimeError(kDiskFull);
            } else if (key == characterKey('B')) {
                pc.beep();
            } else if (key == characterKey('T')) {
                pc.printText(pc.dateText() + " " + pc.timeText());
                pc.newLine();
            } else if (!key.isScan() && key.code() >= 32) {
                // Only character keys from 32 up are echoed. ENTER, control codes and scan keys
                // leave no mark on the screen and are seen only in taken. The command letters
                // count in upper case alone; "b" is echoed.
                pc.printText(key.text());
            }
        }
    }
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome runScriptOn(const std::string& script, const ScriptProgram& program, FileSystem& files)
{
    std::ostringstream out;
    std::ostringstream err;
    // Set inside the lambda, because standardErrorOf returns the captured text, which is dropped
    // here. What the tests see as err is only what the script runner wrote to its stream.
    int status = 0;
    // The run-time error report goes to standard error as well.
    standardErrorOf([&] { status = runScriptText(script, out, err, program, files); });
    return {status, out.str(), err.str()};
}

struct ScriptRunnerTest : testing::Test {
    EchoProgram program;
    FakeFileSystem files;

    Outcome run(const std::string& script)
    {
        // The lambda refers to the fixture's program instead of copying it, so a test can read
        // taken and started after the run.
        return runScriptOn(
            script, [this](Machine& pc) { return program(pc); }, files);
    }
};

// The lesson itself under a script.
struct ScriptedLesson : testing::Test {
    // Kept in the fixture so that a test can look at the files the lesson wrote.
    FakeFileSystem files;

    Outcome run(const std::string& script)
    {
        return runScriptOn(
            script, [](Machine& pc) { return runProgram(pc); }, files);
    }
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // A line end after the last line adds no empty entry, so a screen of 25 rows gives 25 lines.
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

std::string screenLine(const std::string& text)
{
    // One row as the dump prints it, padded to 40 columns between bars. The text may have at most
    // 40 bytes; a longer one would make the unsigned subtraction wrap.
    return "|" + text + std::string(40 - text.size(), ' ') + "|";
}

const std::string kBlankRow = screenLine("");

// A script that failed: status 1, and on standard error the failing line, why
// it failed and the 25 rows of the screen; the report's lines.
std::vector<std::string> expectFailureReport(const Outcome& o, const std::string& line,
                                             const std::string& reason)
{
    EXPECT_EQ(o.status, 1);
    const std::vector<std::string> report = lines(o.err);
    // The failing line, the reason and the 25 rows.
    EXPECT_EQ(report.size(), 27u) << o.err;
    // Keeps the two checks below from reading past the end. Callers that look at later rows must
    // check the size themselves.
    if (report.size() < 2) {
        return report;
    }
    EXPECT_EQ(report[0], line);
    EXPECT_EQ(report[1], reason);
    return report;
}

}  // namespace

TEST_F(ScriptRunnerTest, TypesKeysWaitsAndPrintsTheScreen)
{
    // The text gives eight keys, then come ENTER and 65, ten in all. ENTER is not echoed, so the A
    // follows "there" directly, and waiting for "thereA" makes sure that every key has been served
    // before the dump.
    const Outcome o = run("wait READY\ntype Hi there\nkey ENTER CODE:65\nwait thereA\nscreen\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> dump = lines(o.out);
    ASSERT_EQ(dump.size(), 25u);
    EXPECT_EQ(dump[0], screenLine("READY"));
    EXPECT_EQ(dump[1], screenLine("Hi thereA"));
    for (std::size_t i = 2; i < dump.size(); ++i) {
        EXPECT_EQ(dump[i], kBlankRow) << "row " << i + 1;
    }
    ASSERT_EQ(program.taken.size(), 10u);
    EXPECT_EQ(program.taken[8].key, characterKey(13));
    EXPECT_EQ(program.taken[9].key, characterKey(65));
}

TEST_F(ScriptRunnerTest, PressesNamedKeysInOrderAtOneInstant)
{
    // The first run starts the program and the second gives it time to take the keys. They must
    // come out in the order of the line, whatever their kind: SHIFT+F10 is scan code 93 and ALT+M
    // is 50.
    const Outcome o = run("run 10ms\nkey F1 ctrl+a SHIFT+F10 scan:200 code:255 Alt+M\nrun 10ms\n");
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(program.taken.size(), 6u);
    const std::vector<Key> expected = {scanKey(59),  characterKey(1),   scanKey(93),
                                       scanKey(200), characterKey(255), scanKey(50)};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(program.taken[i].key, expected[i]) << i;
    }
    // All were in the queue before the program looked again: one poll each.
    EXPECT_LT(program.taken[5].atUs - program.taken[0].atUs, 6 * 300);
}

TEST_F(ScriptRunnerTest, RunsForProgramTime)
{
    const Outcome o = run("run 1.5s\ntype a\nrun 1s\ntype b\nrun 250ms\n");
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(program.taken.size(), 2u);
    // The lower bound is the sum of the runs so far, 1.5 s and then 2.5 s. The upper one leaves 1
    // ms for each run, since the program takes the key at its next poll.
    EXPECT_GE(program.taken[0].atUs, 1'500'000);
    EXPECT_LT(program.taken[0].atUs, 1'501'000);
    EXPECT_GE(program.taken[1].atUs, 2'500'000);
    EXPECT_LT(program.taken[1].atUs, 2'502'000);
}

TEST_F(ScriptRunnerTest, AWaitForTextAlreadyShownReturnsAtOnce)
{
    // A wait of 0s can succeed only because its text is on the screen already.
    const Outcome o = run("wait READY\ntype a\nwait READY\nwait 0s READY\ntype b\nrun 5ms\n");
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(program.taken.size(), 2u);
    // Taken at consecutive passes of the program (a pause iteration, a poll and
    // the echo apart): neither wait held the script for a step boundary.
    EXPECT_EQ(program.taken[1].atUs - program.taken[0].atUs,
              speed::kPauseIterationUs + speed::kPollKeyUs + speed::kCharacterUs);
}

TEST_F(ScriptRunnerTest, ComparesRowsWithoutTheirTrailingBlanks)
{
    // Blanks at the end count neither in the script nor on the screen, and an expect without text
    // wants an empty row.
    const Outcome passing = run("wait READY\nexpect 1 READY   \nexpect 1 READY\nexpect 2\nexpect 25   \n");
    EXPECT_EQ(passing.status, 0) << passing.err;

    // The second blank is part of the expected text, and blanks at the start do count.
    const Outcome leading = run("wait READY\nexpect 1  READY\n");
    const std::vector<std::string> report =
        expectFailureReport(leading, "line 2: expect 1  READY", "row 1 reads \"READY\"");
    ASSERT_EQ(report.size(), 27u);
    // Rows begin at index 2 of the report, so row 1 is here and row 25 at index 26.
    EXPECT_EQ(report[2], screenLine("READY"));
    EXPECT_EQ(report[26], kBlankRow);
}

TEST_F(ScriptRunnerTest, AWaitThatTimesOutFailsAfterItsProgramTime)
{
    const Outcome o = run("# first\nwait READY\n\nwait 2s NEVER\ntype x\n");
    const std::vector<std::string> report =
        expectFailureReport(o, "line 4: wait 2s NEVER", "\"NEVER\" has not appeared after 2s");
    ASSERT_EQ(report.size(), 27u);
    EXPECT_EQ(report[2], screenLine("READY"));
    EXPECT_TRUE(program.taken.empty()) << "the script stops at the failure";
}

TEST_F(ScriptRunnerTest, PrintsPixelsAndBeeps)
{
    // The first beeps comes before any wait and must print 0; each B typed later adds one.
    const Outcome o = run("beeps\nwait READY\npixel 0 0\npixel 1 1\npixel 319 199\ntype BB\nrun 1s\nbeeps\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const Glyph& r = glyphTable()['R'];
    // READY starts in the top left cell, so these pixels belong to its R. The highest bit of a
    // glyph row is its leftmost pixel, and a lit pixel has colour 3, the rest 0.
    const auto lit = [&](int x, int y) { return ((r[y] >> (7 - x)) & 1) != 0 ? 3 : 0; };
    EXPECT_EQ(o.out, "beeps 0\npixel 0 0 = " + std::to_string(lit(0, 0)) +
                         "\npixel 1 1 = " + std::to_string(lit(1, 1)) + "\npixel 319 199 = 0\nbeeps 2\n");
}

TEST_F(ScriptRunnerTest, SnapsTheScreenInItsDisplayColours)
{
    const std::string path = (std::filesystem::temp_directory_path() / "script_runner_snap.png").string();
    // The echo program draws its text once and leaves it, so both forms of snap must give the same
    // colours.
    for (const char* snap : {"snap ", "snap --exact "}) {
        const Outcome o = run("wait READY\n" + std::string(snap) + path + "\n");
        ASSERT_EQ(o.status, 0) << o.err;
        const PngImage image = readPng(path);
        std::filesystem::remove(path);

        const Glyph& r = glyphTable()['R'];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool lit = ((r[y] >> (7 - x)) & 1) != 0;
                EXPECT_EQ(image.at(x, y), lit ? (Rgb{0xAA, 0xAA, 0xAA}) : (Rgb{0x55, 0x55, 0x55}))
                    << snap << x << "," << y;
            }
        }
    }
}

// The exercise draws its box and writes the text over it on every pass: the
// framebuffer rarely holds the box, the picture the window shows always does.
TEST(ScriptRunnerLesson, SnapShowsTheBoxAsTheWindowDoes)
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string shown = folder + "/script_runner_shown.png";
    const std::string exact = folder + "/script_runner_exact.png";
    // Walks through the lesson up to the exercise, lets it draw for half a second, then takes both
    // pictures.
    std::string script =
        "wait PRESS S TO START THE LESSON\ntype S\nwait WRITE YOUR LOGIN NAME, PLEASE.\ntype BARDOX\nkey "
        "ENTER\n"
        "wait WRITE YOUR CLASS SECTION, PLEASE\ntype OPA\nkey ENTER\nwait PRESS C TO CONTINUE\ntype C\n"
        "wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.\ntype 1\nwait MISTAKES TO CORRECT\nrun 500ms\n"
        "snap " +
        shown + "\nsnap --exact " + exact + "\n";
    // One command for each of the 64,000 pixels. The comparison at the end holds only as long as
    // no program time passes between the exact snap and these commands.
    for (int y = 0; y < kScreenHeightPx; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) {
            script += "pixel " + std::to_string(x) + " " + std::to_string(y) + "\n";
        }
    }
    FakeFileSystem files;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runScriptText(
                  script, out, err, [](Machine& pc) { return runProgram(pc); }, files),
              0)
        << err.str();
    const PngImage picture = readPng(shown);
    const PngImage framebuffer = readPng(exact);
    std::filesystem::remove(shown);
    std::filesystem::remove(exact);

    // The box at row 2, column 1: its top side (y 7) lies in the title row's
    // blank cells and shows in full, its right side (x 7) and bottom side
    // (y 15) over the text show dimmed.
    const auto dimmed = [](const Rgb& colour) {
        // Strictly between the background 55 55 55 and the box colour 00 AA AA: red has dropped
        // without reaching 0, and green has risen by a margin without reaching AA.
        return colour.red > 0 && colour.red < 0x55 && colour.green > 0x5A && colour.green < 0xAA;
    };
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(picture.at(x, 7), (Rgb{0x00, 0xAA, 0xAA})) << "top side at x " << x;
        EXPECT_TRUE(dimmed(picture.at(x, 15))) << "bottom side at x " << x;
    }
    // Rows 7 and 15 are left out because the loop above covers both corners.
    for (int y = 8; y < 15; ++y) {
        EXPECT_TRUE(dimmed(picture.at(7, y))) << "right side at y " << y;
    }

    // The colours the lesson is expected to set, needed to turn the printed colour numbers into
    // the RGB values of the image.
    ScreenState lesson;
    lesson.backgroundColour = 8;
    lesson.palette = 1;
    const std::array<Rgb, 4> colours = displayColours(lesson);
    std::istringstream pixels(out.str());
    int wrong = 0;
    int read = 0;
    // Each line reads "pixel X Y = C": the loop takes the first word, the body the four parts
    // after it.
    for (std::string word, equals; pixels >> word;) {
        int x = 0;
        int y = 0;
        int colour = 0;
        pixels >> x >> y >> equals >> colour;
        ++read;
        wrong += framebuffer.at(x, y) == colours[static_cast<std::size_t>(colour)] ? 0 : 1;
    }
    // Without this count, empty output would pass with no wrong pixel.
    EXPECT_EQ(read, kScreenWidthPx * kScreenHeightPx);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScriptRunnerTest, AFailedSnapStopsTheScript)
{
    const Outcome o = run("wait READY\nsnap /nonexistent-folder/a.png\nscreen\n");
    expectFailureReport(o, "line 2: snap /nonexistent-folder/a.png",
                        "cannot write \"/nonexistent-folder/a.png\": No such file or directory");
    // The screen command after the failed snap has not run.
    EXPECT_EQ(o.out, "");
}

TEST_F(ScriptRunnerTest, TheClockAdvancesWithProgramTime)
{
    // The clock is set before the program starts. Two seconds after 23:59:58 it is midnight, and
    // 2024 has a 29 February. The little time until T is served does not show, as the time text
    // has whole seconds.
    const Outcome o =
        run("clock 2024-02-28 23:59:58.00\nwait READY\nrun 2s\ntype T\nwait 2024\nexpect 1 READY\n"
            "expect 2 02-29-2024 00:00:00\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ScriptRunnerTest, TheClockCanBeSetWhileTheProgramRuns)
{
    // Three seconds run after the clock is set, hence 43. Counting from the start of the program
    // would add the first second and give 44.
    const Outcome o =
        run("run 1s\nclock 2001-09-09 01:46:40.00\nrun 3s\ntype T\nwait 2001\n"
            "expect 2 09-09-2001 01:46:43\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ScriptRunnerTest, ReportsTheEndOfTheProgramAndGoesOnWithTheLastFrame)
{
    // The program ends during "run 5s", which is no failure. Commands that only look at the screen
    // or the beeps still work; the next run is the first to fail, so the last beeps prints
    // nothing.
    const Outcome o =
        run("wait READY\ntype xQ\nrun 5s\nexpect 1 READY\nbeeps\npixel 0 0\nscreen\nrun 1s\nbeeps\n");
    expectFailureReport(o, "line 8: run 1s", "the program has ended");
    const std::vector<std::string> out = lines(o.out);
    // The line about the end, one for beeps and one for pixel, then the 25 rows, so row 1 is at
    // index 3.
    ASSERT_EQ(out.size(), 3u + 25u);
    EXPECT_EQ(out[0], "ended with status 0");
    EXPECT_EQ(out[1], "beeps 0");
    EXPECT_EQ(out[3], screenLine("READY"));
    EXPECT_EQ(out[4], screenLine("xBYE"));
}

TEST_F(ScriptRunnerTest, EndsWithTheStatusOfTheProgram)
{
    const Outcome o = run("type E\nrun 1s\nscreen\n");
    // A script that succeeds hands on the program's own status. A failed command gives 1 instead,
    // and a script that cannot be read or parsed 2.
    EXPECT_EQ(o.status, 61);
    EXPECT_EQ(lines(o.out)[0], "ended with status 61");
    EXPECT_EQ(o.err, "");
}

TEST_F(ScriptRunnerTest, EveryCommandThatNeedsTheProgramFailsAfterItsEnd)
{
    for (const char* command : {"run 1s", "wait READY", "type a", "key ENTER"}) {
        // Clears the keys and the started mark left by the command before.
        program = EchoProgram{};
        SCOPED_TRACE(command);
        const Outcome o = run(std::string("type E\nrun 1s\n") + command + "\n");
        expectFailureReport(o, std::string("line 3: ") + command, "the program has ended");
        EXPECT_EQ(o.out, "ended with status 61\n");
    }
}

TEST_F(ScriptRunnerTest, AWaitFailsWhenTheProgramEndsFirst)
{
    // The wait ends with the program, not with its time limit, and the reason says so in other
    // words than a timeout does.
    const Outcome o = run("type Q\nwait NEVER\n");
    expectFailureReport(o, "line 2: wait NEVER", "the program ended before \"NEVER\" appeared");
    EXPECT_EQ(o.out, "ended with status 0\n");

    program = EchoProgram{};
    // BYE is printed just before the end, so the wait finds it only if the last frame is still
    // searched after the program has ended.
    const Outcome shown = run("type Q\nwait BYE\nexpect 1 READY\n");
    EXPECT_EQ(shown.status, 0) << "the last frame shows it";
    EXPECT_EQ(shown.out, "ended with status 0\n");
}

TEST_F(ScriptRunnerTest, StopsTheProgramWhenTheScriptEnds)
{
    // The program would loop for ever, so the runner has to break it off at the end of the script.
    // That is no end of its own: no status is printed and nothing counts as a failure.
    const Outcome o = run("wait READY\ntype abc\nrun 1s\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(program.taken.size(), 3u);
}

TEST_F(ScriptRunnerTest, AScriptWithoutRunOrWaitNeverStartsTheProgram)
{
    // beeps and expect answer for an empty machine, and the typed Q is never taken, since nothing
    // lets program time pass.
    const Outcome o = run("beeps\nexpect 1\ntype Q\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "beeps 0\n");
    EXPECT_FALSE(program.started);
}

TEST_F(ScriptRunnerTest, AScriptErrorStopsEverythingBeforeItRuns)
{
    const Outcome o = run("wait READY\nscreen\n\nkey ENTER F13\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "line 4: bad key name \"F13\"\n");
    EXPECT_FALSE(program.started);
}

// A wait holds once its text stands on the screen and the program is at rest,
// so that what a script types next arrives where a student's keys would.
TEST_F(ScriptedLesson, F10TypedWithTheLoginIsServedAfterItsEnter)
{
    // F10 is pressed before ENTER, yet the login name must be complete when the trap is served.
    const Outcome o =
        run("wait PRESS S TO START\ntype S\nwait LOGIN NAME\ntype ABCDEFGHIJKLMNOP\nkey F10\nkey ENTER\n"
            "wait PRESS <ENTER> PLEASE.\nexpect 11 ABCDEFGHIJKLMNOP     SCORE:  0\nkey ENTER\nwait YOUR "
            "CHOICE:\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // ASSERT, because the next line looks the file up with [], which would add an empty entry for
    // a missing name.
    ASSERT_EQ(files.files.count("ABCDEF.QV7"), 1u) << "the file is named from the uncut name";
    EXPECT_THAT(files.files["ABCDEF.QV7"], HasSubstr("ABCDEFGHIJKLMNOP"));
}

TEST_F(ScriptedLesson, F10TypedWithTheSectionIsServedAfterItsEnter)
{
    const Outcome o =
        run("wait PRESS S TO START\ntype S\nwait LOGIN NAME\ntype BARDOX\nkey ENTER\nwait CLASS SECTION\n"
            "type OPZ\nkey SHIFT+F10\nkey ENTER\nwait PRESS <ENTER> PLEASE.\nkey ENTER\nwait YOUR CHOICE:\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // The file name starts with the Z that ends the section OPZ, so the section had been read
    // before the trap was served.
    EXPECT_EQ(files.files.count("ZBARDOX.QV7"), 1u);
}

TEST_F(ScriptedLesson, AWaitHoldsOnlyOnceTheScreenIsComplete)
{
    // No run stands between a wait and the expect after it, so each row must be finished when the
    // wait returns: the block after the question mark in row 13, the note in row 17, and at the
    // end that same row cleared again.
    const Outcome o = run(
        "wait PRESS S TO START\ntype S\nwait WRITE YOUR LOGIN NAME, PLEASE.\nexpect 13 ? \xE2\x96\x88\n"
        "type BARDOX\nkey ENTER\nwait CLASS SECTION\ntype OPA\nkey ENTER\nwait PRESS C TO CONTINUE\ntype C\n"
        "wait PRESS THE NUMBER\nexpect 17 NOTE: PRESS 0 FOR TEXT NUMBER 10\ntype 1\n"
        "wait YOU CHOSE TEXT NUMBER\nexpect 17\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST(ScriptFile, AnUnreadableScriptIsAScriptError)
{
    EXPECT_EQ(
        standardErrorOf([] { EXPECT_EQ(runScript("/nonexistent-folder/script.txt", {}), 2); }),
        "quorvane: cannot read the script \"/nonexistent-folder/script.txt\": No such file or directory\n");
    // On Linux a folder can be opened for reading and fails only when read, so this takes another
    // path than the missing file above.
    EXPECT_THAT(
        standardErrorOf([] { EXPECT_EQ(runScript(std::filesystem::temp_directory_path().string(), {}), 2); }),
        HasSubstr("Is a directory"));
}

// A script that follows the picture runs every pass; one that does not skips
// the passes of the program at rest. Both print, time and write the same.
TEST(ScriptAtRest, SkippingTheRestsChangesNothing)
{
    // A waiting loop that shows the program time when N is typed.
    const ScriptProgram showsItsTime = [](Machine& pc) {
        pc.setGraphicsMode();
        pc.printText("READY");
        for (;;) {
            pc.checkTraps();
            const Key key = pc.pollKey();
            if (key == characterKey('N')) {
                pc.moveCursor(2, 1);
                // The exact microsecond goes on the screen, so a skipped rest that put the program
                // time off by even one would change the output.
                pc.printText(std::to_string(pc.nowUs()));
            } else if (key == characterKey('Q')) {
                return 0;
            }
        }
    };
    const ScriptProgram lesson = [](Machine& pc) { return runProgram(pc); };
    // Each script ends with a wait that must fail, because the report of a failure adds the whole
    // final screen to what is compared.
    const std::pair<std::string, ScriptProgram> cases[] = {
        {"wait READY\nrun 20s\ntype N\nrun 1s\nscreen\nrun 5s\ntype N\nwait 1s NEVER\n", showsItsTime},
        {"clock 2000-03-14 10:05:00.00\nwait PRESS S TO START\nrun 20s\ntype S\nwait LOGIN NAME\nrun 20s\n"
         "type KIM\nkey ENTER\nwait CLASS SECTION\ntype OPA\nkey ENTER\nwait PRESS C TO CONTINUE\nrun 15s\n"
         "type C\nwait PRESS THE NUMBER\ntype 9\nrun 20s\nbeeps\nscreen\ntype 1\nwait MISTAKES TO CORRECT\n"
         "run 20s\nscreen\nkey F10\nwait PRESS <ENTER> PLEASE.\nrun 10s\nscreen\nkey ENTER\n"
         "wait YOUR CHOICE:\nrun 20s\nwait 10s NEVER\n",
         lesson},
    };
    // The added snap makes the script one that follows the picture. It stands after the failing
    // wait, so it is never carried out and writes no file; its presence alone makes the
    // difference.
    const std::string snap =
        "snap " + (std::filesystem::temp_directory_path() / "script_at_rest.png").string();
    for (const auto& [script, program] : cases) {
        // The init capture is needed because a lambda cannot capture a structured binding by name
        // before C++20.
        const auto outcome = [&program = program](const std::string& text) {
            FakeFileSystem files;
            Outcome o = runScriptOn(text, program, files);
            // For the first case, which writes no such file, the lookup just gives an empty
            // string.
            return std::pair(o.status, o.out + o.err + files.files["AKIM.QV7"]);
        };
        const auto skipped = outcome(script);
        const auto ran = outcome(script + snap + "\n");
        // Checked apart from the comparison, as two runs that both went wrong early could still be
        // equal.
        EXPECT_EQ(skipped.first, 1) << "the last wait fails";
        EXPECT_THAT(skipped.second, HasSubstr("\"NEVER\" has not appeared after"));
        EXPECT_EQ(skipped, ran);
    }
}
