// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "report/report_fixtures.h"

namespace {

using Accuracies = std::array<int, kSlotCount>;

// Changes the first match only. A missing text fails the test but returns the input unchanged,
// since replace at npos would throw; an ASSERT cannot be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string everyLineEndAs(std::string text, const std::string& lineEnd)
{
    std::string changed;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only a CR LF pair is changed, and the extra step skips its LF. A lone CR or LF is copied
        // as it is.
        if (text.compare(at, 2, "\r\n") == 0) {
            changed += lineEnd;
            ++at;
        } else {
            changed += text[at];
        }
    }
    return changed;
}

std::string linesOf(const std::string& line, int count)
{
    std::string lines;
    for (int k = 0; k < count; ++k) {
        lines += line + "\r\n";
    }
    return lines;
}

// The text must hold at least this many CR LF line ends, as the search result is used without a
// check.
std::string firstLines(const std::string& text, int count)
{
    std::size_t end = 0;
    for (int line = 0; line < count; ++line) {
        // Adding 2 moves past the CR LF, so the next search starts on the following line and the
        // cut keeps the line end.
        end = text.find("\r\n", end) + 2;
    }
    return text.substr(0, end);
}

// Text 1 without a mistake gives 100 and text 4 with two gives 80, which makes the score of 180
// that the altered files below search for.
const LessonRun kBardox{"BARDOX.0", "OPA", {2000, 3, 14, 10, 5, 27, 0}, {{1, 0}, {4, 2}}};

TEST(ScoreFileParser, ReadsWhatTheLessonWrites)
{
    struct Case {
        LessonRun lesson;
        std::string section;
        std::string login;
        std::string date;
        std::string time;
        int score;
        Accuracies accuracies;
    };
    // Lesson texts count from 1 but the accuracies from 0, so text 4 is the fourth entry; entries
    // left out are 0. The third case scores 90 although its accuracies add up to 290, so a score
    // need not equal their sum.
    const Case cases[] = {
        {kBardox, "OPA", "BARDOX.0", "03-14-2000", "10:05:27", 180, {100, 0, 0, 80}},
        // The last ": " before the number ends the login.
        {{"SMITH: J", "OPB", {1999, 12, 31, 23, 59, 58, 0}, {{3, 0}}},
         "OPB",
         "SMITH: J",
         "12-31-1999",
         "23:59:58",
         100,
         {0, 0, 100}},
        {{"bar dox", "OPC", {2001, 1, 2, 8, 0, 0, 0}, {{1, 1}, {7, 0}, {6, 0}}},
         "OPC",
         "bar dox",
         "01-02-2001",
         "08:00:00",
         90,
         {90, 0, 0, 0, 0, 100, 100}},
        {{"M\x81LLER", "OPD", {2000, 3, 14, 10, 5, 27, 0}, {}},
         "OPD",
         "M\x81LLER",
         "03-14-2000",
         "10:05:27",
         0,
         {}},
    };
    for (const Case& c : cases) {
        const ParsedScoreFile parsed = parseScoreFile(scoreFileOfLesson(c.lesson).second);
        ASSERT_TRUE(parsed.record) << c.login << ": " << parsed.problem;
        const ScoreRecord& record = *parsed.record;
        EXPECT_EQ(record.section, c.section) << c.login;
        EXPECT_EQ(record.login, c.login);
        EXPECT_EQ(record.date, c.date) << c.login;
        EXPECT_EQ(record.time, c.time) << c.login;
        EXPECT_EQ(record.score, c.score) << c.login;
        // The accuracies are optional and must be present before they are read; the last case has
        // them all at 0, which is not the same as unknown.
        ASSERT_TRUE(record.accuracies) << c.login;
        EXPECT_EQ(*record.accuracies, c.accuracies) << c.login;
    }
}

TEST(ScoreFileParser, ReadsLessonsEndedWhileTheLoginWasTyped)
{
    struct Case {
        std::string typed;
        std::string login;
    };
    // These logins contain what the parser searches for: the score heading, a colon with a number,
    // a comma, quotes. A lone LF inside a login must not count as a wrong line end, and quotes
    // around the login are not part of it.
    const Case cases[] = {
        {"", ""},
        // Not yet cut to 8 characters: the scores move to a later zone.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"X: 1 OVERALL SCORES FOR Y: ", "X: 1 OVERALL SCORES FOR Y: "},
        {"A\nB", "A\nB"},
        {"\"SMITH, JOHN: 3\"", "SMITH, JOHN: 3"},
    };
    for (const Case& c : cases) {
        const ParsedScoreFile parsed = parseScoreFile(scoreFileOfLessonEndedEarly(c.typed).second);
        ASSERT_TRUE(parsed.record) << c.typed << ": " << parsed.problem;
        EXPECT_EQ(parsed.record->login, c.login);
        EXPECT_EQ(parsed.record->section, "") << c.typed;
        EXPECT_EQ(parsed.record->score, 0) << c.typed;
        EXPECT_TRUE(parsed.record->accuracies) << c.typed;
    }
}

TEST(ScoreFileParser, TellsAFileWithoutAStudent)
{
    // The second argument makes the difference: an empty login without it gives a record in the
    // test above, with it a file that has no student and so no record.
    const auto [name, bytes] = scoreFileOfLessonEndedEarly("", true);
    EXPECT_EQ(name, ".QV7");
    const ParsedScoreFile parsed = parseScoreFile(bytes);
    EXPECT_FALSE(parsed.record);
    EXPECT_EQ(parsed.problem, "no student in it (the lesson ended on its title screen)");
}

TEST(ScoreFileParser, ReadsAnOlderFileWithTheAccuraciesUnknown)
{
    const ParsedScoreFile parsed = parseScoreFile(asAnOlderFile(scoreFileOfLesson(kBardox).second));
    ASSERT_TRUE(parsed.record) << parsed.problem;
    EXPECT_EQ(parsed.record->login, "BARDOX.0");
    EXPECT_EQ(parsed.record->score, 180) << "from line 1, line 2 said 0";
    // An older file gives no accuracies at all, so a reader cannot mistake them for ten texts at
    // 0.
    EXPECT_FALSE(parsed.record->accuracies);
}

// Each case spoils a good file in one place, so the message shows which check caught it. Line ends
// and line count are judged before the content, which is why "hello, world" is reported as
// truncated.
TEST(ScoreFileParser, NamesWhatIsWrongWithAFile)
{
    const std::string good = scoreFileOfLesson(kBardox).second;
    struct Case {
        std::string what;
        std::string bytes;
        std::string problem;
    };
    const std::string notAScoreFile = "not a score file: ";
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"LF line ends", everyLineEndAs(good, "\n"), "wrong line ends (not CR LF)"},
        {"CR line ends", everyLineEndAs(good, "\r"), "wrong line ends (not CR LF)"},
        {"one LF line end", replaced(good, " 3. PERCENT ACCURACY:  0\r\n", " 3. PERCENT ACCURACY:  0\n"),
         "wrong line ends (not CR LF)"},
        {"five lines", firstLines(good, 5), "truncated: 5 of 12 lines"},
        {"cut in line 3", firstLines(good, 2) + " 1. PERC", "truncated: 2 of 12 lines and part of one"},
        {"cut in the last line end", good.substr(0, good.size() - 1),
         "truncated: 11 of 12 lines and part of one"},
        {"a text file", "hello, world\r\n", "truncated: 1 of 12 lines"},
        {"an empty line more", good + "\r\n", "more than 12 lines"},
        {"an end mark", good + "\x1a", "data after line 12"},
        {"twelve lines of text", linesOf("x", 12),
         notAScoreFile + "line 1 does not begin with the file's name"},
        {"moved by a blank", " " + good, notAScoreFile + "no date at column 15 of line 1"},
        {"moved by three blanks", "   " + good, notAScoreFile + "line 1 does not begin with the file's name"},
        {"month 13", replaced(good, "03-14-2000", "13-14-2000"),
         notAScoreFile + "no date at column 15 of line 1"},
        {"hour 24", replaced(good, "10:05:27", "24:05:27"), notAScoreFile + "no time at column 29 of line 1"},
        {"time moved", replaced(good, "10:05:27 ", " 10:05:27"),
         notAScoreFile + "no time at column 29 of line 1"},
        {"no scores", replaced(good, "OVERALL SCORES FOR BARDOX.0:  180", ""),
         notAScoreFile + "no \"OVERALL SCORES FOR\" login and score in line 1"},
        {"score over 500", replaced(good, ":  180", ":  501"),
         notAScoreFile + "no \"OVERALL SCORES FOR\" login and score in line 1"},
        {"another login", replaced(good, "FOR BARDOX.0", "FOR BARDOX.1"),
         notAScoreFile + "no \"OVERALL SCORES FOR\" login and score in line 1"},
        {"line 2 short", replaced(good, "SCORE=         180 ", "SCORE= 180 "),
         notAScoreFile + "line 2 is not \"SCORE=\" and a number at column 15"},
        {"accuracy over 100", replaced(good, " 3. PERCENT ACCURACY:  0", " 3. PERCENT ACCURACY:  101"),
         notAScoreFile + "line 5 is not the accuracy of text 3"},
        {"a leading zero", replaced(good, " 3. PERCENT ACCURACY:  0", " 3. PERCENT ACCURACY:  00"),
         notAScoreFile + "line 5 is not the accuracy of text 3"},
        {"slots out of order", replaced(good, " 10. PERCENT", " 11. PERCENT"),
         notAScoreFile + "line 12 is not the accuracy of text 10"},
        {"one report line empty", replaced(good, " 9. PERCENT ACCURACY:  0", ""),
         notAScoreFile + "line 11 is not the accuracy of text 9"},
    };
    for (const Case& c : cases) {
        const ParsedScoreFile parsed = parseScoreFile(c.bytes);
        // A refused file must give no record as well as the exact message, so no half-read values
        // get out.
        EXPECT_FALSE(parsed.record) << c.what;
        EXPECT_EQ(parsed.problem, c.problem) << c.what;
    }
}

}  // namespace
