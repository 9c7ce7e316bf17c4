// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/script/script_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how the text of a script becomes commands: whole scripts go through parseScript, and
// durations and clock moments also go to parseDurationUs and parseMoment directly. A good script
// yields its commands, each with its line number; a bad one yields one error, with the line and
// the exact message, and no commands. The helper here parses a script of a single command, and
// characterKeys spells out the keys that a text must press.
Command only(const std::string& script)
{
    const ParsedScript parsed = parseScript(script);
    // EXPECT, not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_FALSE(parsed.error.has_value()) << script << ": " << (parsed.error ? parsed.error->message : "");
    EXPECT_EQ(parsed.commands.size(), 1u) << script;
    // front() of an empty vector is undefined, so a failed parse hands back a default Command and
    // the caller's checks go on.
    return parsed.commands.empty() ? Command{} : parsed.commands.front();
}

std::vector<Key> characterKeys(const std::string& codes)
{
    std::vector<Key> keys;
    for (char c : codes) {
        // The cast keeps codes above 127 from turning negative where char is signed.
        keys.push_back(characterKey(static_cast<unsigned char>(c)));
    }
    return keys;
}

}  // namespace

TEST(ScriptParser, TakesTextAsTheRestOfTheLineAfterOneBlank)
{
    // One blank separates the word from the text. The second one and the one at the end are keys
    // to press.
    EXPECT_EQ(only("type  Jo Ann ").keys, characterKeys(" Jo Ann "));
    // No text is no error: it presses nothing.
    EXPECT_EQ(only("type").keys, characterKeys(""));
    EXPECT_EQ(only("TYPE S").keys, characterKeys("S"));
    // The script is UTF-8 and the keys are code page 437, so the two bytes of the accented letter
    // become the single code 0x82, and those of the half sign 0xAB.
    EXPECT_EQ(only("type caf\xC3\xA9 \xC2\xBD").keys, characterKeys("caf\x82 \xAB"));

    // Again only one blank is taken after the row number; the other eight are columns of the row.
    const Command expect = only("expect 5         QUORVANE");
    EXPECT_EQ(expect.row, 5);
    EXPECT_EQ(expect.text, "        QUORVANE");
    EXPECT_EQ(only("expect 25").text, "");
    EXPECT_EQ(only("Expect 1 A  ").text, "A  ");

    // The second blank belongs to the text, and without a duration the default applies.
    const Command wait = only("wait  PRESS S");
    EXPECT_EQ(wait.text, " PRESS S");
    EXPECT_EQ(wait.durationUs, kDefaultWaitUs);
    const Command timed = only("wait 1.5s PRESS S TO START");
    EXPECT_EQ(timed.text, "PRESS S TO START");
    EXPECT_EQ(timed.durationUs, 1'500'000);
    // What is no duration is the text looked for.
    EXPECT_EQ(only("wait 2 s").text, "2 s");
    // Only the first word is tried as a duration, so the second "2s" is the text.
    EXPECT_EQ(only("wait 2s 2s").text, "2s");

    // A file name takes the rest of the line, blanks included.
    EXPECT_EQ(only("snap shots/title screen.png").fileName, "shots/title screen.png");
    EXPECT_FALSE(only("snap shots/title screen.png").exact);
    const Command exact = only("snap --exact shots/a b.png");
    EXPECT_TRUE(exact.exact);
    EXPECT_EQ(exact.fileName, "shots/a b.png");
    EXPECT_EQ(only("snap --contrast high a b.png").contrast, Contrast::high);
    EXPECT_EQ(only("snap --contrast high a b.png").fileName, "a b.png");
    EXPECT_EQ(only("snap a.png").contrast, Contrast::faithful);
    // An option counts only when its words match in full: "higher.png" is not "high", so the whole
    // rest is the name.
    EXPECT_EQ(only("snap --contrast higher.png").fileName, "--contrast higher.png") << "a file name";
    EXPECT_FALSE(only("snap --exactly.png").exact) << "a file name, not the option";
    EXPECT_EQ(only("snap --exactly.png").fileName, "--exactly.png");
}

TEST(ScriptParser, ReadsEveryCommandWord)
{
    // Key names may stand more than one blank apart.
    EXPECT_EQ(only("key enter F10 ctrl+a  SCAN:72").keys,
              (std::vector<Key>{characterKey(13), scanKey(68), characterKey(1), scanKey(72)}));
    EXPECT_EQ(only("run 250ms").durationUs, 250'000);
    EXPECT_EQ(only("screen").kind, CommandKind::Screen);
    EXPECT_EQ(only("BEEPS").kind, CommandKind::Beeps);
    // The last pixel of the screen, the largest values allowed.
    const Command pixel = only("pixel 319 199");
    EXPECT_EQ(pixel.xPx, 319);
    EXPECT_EQ(pixel.yPx, 199);
    const Command clock = only("clock 2024-02-29 23:59:58.75");
    EXPECT_EQ(clock.moment.year, 2024);
    EXPECT_EQ(clock.moment.month, 2);
    EXPECT_EQ(clock.moment.day, 29);
    EXPECT_EQ(clock.moment.hour, 23);
    EXPECT_EQ(clock.moment.minute, 59);
    EXPECT_EQ(clock.moment.second, 58);
    EXPECT_EQ(clock.moment.hundredths, 75);
}

TEST(ScriptParser, SkipsBlankAndCommentLinesAndKeepsLineNumbers)
{
    const ParsedScript parsed = parseScript("# title\n\n   \r\nrun 1s\r\n  # indented\n\ttype S\r\nscreen");
    ASSERT_FALSE(parsed.error.has_value());
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[0].line, 4);
    EXPECT_EQ(parsed.commands[0].source, "run 1s");
    EXPECT_EQ(parsed.commands[1].line, 6);
    // The carriage return at the end of the line is dropped; otherwise the command would also
    // press code 13.
    EXPECT_EQ(parsed.commands[1].keys, characterKeys("S"));
    EXPECT_EQ(parsed.commands[2].line, 7);
}

TEST(ScriptParser, ReportsTheFirstErrorWithItsLine)
{
    struct Case {
        std::string script;
        int line;
        std::string message;
    };
    // Parsing stops at the first error, so "foo" after the bad key name goes unreported. A
    // duration followed only by a blank still lacks its TEXT. The last three cases are a character
    // that code page 437 does not have, a sequence cut short and the replacement character U+FFFD.
    const Case cases[] = {
        {"run 1s\nfrobnicate 3\n", 2, "unknown command \"frobnicate\""},
        {"typeS", 1, "unknown command \"typeS\""},
        {"\n\nkey ENTER SHIFT+Q\nfoo", 3, "bad key name \"SHIFT+Q\""},
        {"key", 1, "key needs at least one key name"},
        {"run", 1, "bad duration \"\" (write 250ms, 2s or 1.5s)"},
        {"run 5", 1, "bad duration \"5\" (write 250ms, 2s or 1.5s)"},
        {"run 1m", 1, "bad duration \"1m\" (write 250ms, 2s or 1.5s)"},
        {"run 2s 3s", 1, "bad duration \"2s 3s\" (write 250ms, 2s or 1.5s)"},
        {"wait", 1, "wait needs a TEXT"},
        {"wait 2s", 1, "wait needs a TEXT (to let the program run, write \"run 2s\")"},
        {"wait 3s ", 1, "wait needs a TEXT (to let the program run, write \"run 3s\")"},
        {"pixel 320 0", 1, "bad coordinates \"320 0\" (x 0-319, y 0-199)"},
        {"pixel 0 200", 1, "bad coordinates \"0 200\" (x 0-319, y 0-199)"},
        {"pixel -1 0", 1, "bad coordinates \"-1 0\" (x 0-319, y 0-199)"},
        {"pixel 1", 1, "bad coordinates \"1\" (x 0-319, y 0-199)"},
        {"expect 0 X", 1, "bad row \"0\" (1-25)"},
        {"expect 26", 1, "bad row \"26\" (1-25)"},
        {"expect", 1, "bad row \"\" (1-25)"},
        {"snap", 1, "snap needs a FILE"},
        {"snap --exact", 1, "snap --exact needs a FILE"},
        {"snap --exact ", 1, "snap --exact needs a FILE"},
        {"snap --contrast high", 1, "snap --contrast high needs a FILE"},
        {"clock 2023-02-29 10:00:00.00", 1,
         "bad clock \"2023-02-29 10:00:00.00\" (write YYYY-MM-DD HH:MM:SS.CC)"},
        {"clock 1899-12-31 23:59:59.99", 1,
         "clock year 1899 is outside 1900-2099 (the date text has only those two centuries)"},
        {"clock 2100-01-01 00:00:00.00", 1,
         "clock year 2100 is outside 1900-2099 (the date text has only those two centuries)"},
        {"screen 1", 1, "screen takes no arguments"},
        {"beeps now", 1, "beeps takes no arguments"},
        {"type \xE2\x82\xAC", 1, "TEXT is not UTF-8 text of code page 437 characters"},
        {"type \xC3", 1, "TEXT is not UTF-8 text of code page 437 characters"},
        {"expect 1 \xEF\xBF\xBD", 1, "TEXT is not UTF-8 text of code page 437 characters"},
    };
    for (const Case& c : cases) {
        const ParsedScript parsed = parseScript(c.script);
        ASSERT_TRUE(parsed.error.has_value()) << c.script;
        EXPECT_EQ(parsed.error->line, c.line) << c.script;
        EXPECT_EQ(parsed.error->message, c.message) << c.script;
        // Commands read before the error are dropped too, such as the "run 1s" of the first case,
        // so a faulty script cannot run in part.
        EXPECT_TRUE(parsed.commands.empty()) << c.script;
    }
}

TEST(ScriptParser, ReadsDurationsAsProgramTime)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> us;
    };
    // An empty result means refused. Parts of a microsecond are cut, so 1.0000009s is 1'000'000. A
    // point needs digits on both sides, the unit must follow without a blank, and eight digits of
    // seconds are too many.
    const Case cases[] = {
        {"250ms", 250'000}, {"2s", 2'000'000}, {"1.5s", 1'500'000},
        {"0s", 0},          {"0.25ms", 250},   {"2S", 2'000'000},
        {"10MS", 10'000},   {"0.000001s", 1},  {"1.0000009s", 1'000'000},
        {"s", {}},          {"ms", {}},        {"1.s", {}},
        {".5s", {}},        {"-1s", {}},       {"1,5s", {}},
        {"1e3ms", {}},      {"1 s", {}},       {"12345678s", {}},
        {"1us", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDurationUs(c.text), c.us) << c.text;
    }
}

TEST(ScriptParser, ChecksClockMoments)
{
    // The hundredths may be left out and more than one blank may stand before the time. The year
    // 2100 passes here; its limit of 1900 to 2099 belongs to the clock command.
    for (const char* good : {"2000-01-01 00:00:00.00", "2024-02-29 23:59:59.99", "1999-12-31 12:30:45",
                             "2100-02-28  08:00:00.50"}) {
        EXPECT_TRUE(parseMoment(good).has_value()) << good;
    }
    // 2100 is no leap year. Each field has a fixed width, so "1-01" and ".5" are refused, and
    // nothing may follow the moment.
    for (const char* bad : {"2100-02-29 08:00:00.00", "2024-13-01 00:00:00.00", "2024-04-31 00:00:00.00",
                            "2024-01-01 24:00:00.00", "2024-01-01 00:60:00.00", "2024-01-01 00:00:60.00",
                            "2024-01-01 00:00:00.5", "2024-1-01 00:00:00.00", "2024-01-01T00:00:00.00",
                            "2024-01-01", "0000-01-01 00:00:00.00", "2024-01-01 00:00:00.00 x"}) {
        EXPECT_FALSE(parseMoment(bad).has_value()) << bad;
    }
}

// The no-break space of the script becomes a plain blank in the text to compare. The literal is
// split because B is a hex digit and would otherwise be read as part of the escape before it.
TEST(ScriptParser, ReadsScreenTextsAsThePixelsShowThem)
{
    // The blank glyphs read back as blanks.
    EXPECT_EQ(only("expect 3 A\xC2\xA0"
                   "B")
                  .text,
              "A B");
}
