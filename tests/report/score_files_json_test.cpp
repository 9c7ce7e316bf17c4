// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/score_files_json.h"

#include <gtest/gtest.h>

#include <string>

#include "report/escaped_text.h"
#include "report_fixtures.h"

namespace {

// The row the class report reads from the file of a lesson of this login.
ScoreFileRow rowOfLesson(const std::string& login)
{
    const auto [name, bytes] = scoreFileOfLesson({login, "OPA", {2026, 12, 24, 10, 5, 27, 0}, {}});
    const ParsedScoreFile parsed = parseScoreFile(bytes);
    EXPECT_TRUE(parsed.record) << parsed.problem;
    return {name, parsed.record.value_or(ScoreRecord{})};
}

TEST(ScoreFilesJson, EscapesEveryOddCharacterOfANameAndListsEveryFile)
{
    const std::string cases[][2] = {
        // login typed (code page 437), as the listing says it (UTF-8, escaped)
        {std::string("BAR\0DOX", 7), "BAR DOX"},  // a key without a character: code 0
        {"M\x9ALLER", "M\xC3\x9CLLER"},           // non-ASCII
        {"O\"NEIL", "O\\\"NEIL"},                 // a double quote inside the name
        {"<B>", "\\u003cB\\u003e"},               // markup
        {"K\tM\\", "K\xE2\x97\x8BM\\\\"},         // a tab (its glyph, as printed) and a backslash
    };
    FolderScan scan;
    std::string expected = "{\"files\":[";
    for (const auto& [login, shown] : cases) {
        scan.rows.push_back(rowOfLesson(login));
        const std::string name = printableFileName(scan.rows.back().fileName);
        expected += std::string(scan.rows.size() > 1 ? "," : "") + "{\"file\":" + jsonString(name) +
                    ",\"date\":\"12-24-2026\",\"time\":\"10:05:27\",\"login\":\"" + shown +
                    "\",\"section\":\"OPA\"}";
    }
    scan.skipped.push_back({"NOTES\x01.QV7", "no date at column 15 of line 1"});
    expected += "],\"skipped\":[{\"file\":\"NOTES?.QV7\",\"reason\":\"no date at column 15 of line 1\"}]}";
    EXPECT_EQ(scoreFilesJson(scan), expected);
}

TEST(ScoreFilesJson, AnEmptyFolderIsTwoEmptyLists)
{
    EXPECT_EQ(scoreFilesJson({}), "{\"files\":[],\"skipped\":[]}");
}

TEST(JsonString, EscapesWhatJsonAndMarkupNeedAndKeepsTheRest)
{
    EXPECT_EQ(jsonString(std::string("a\0b\t", 4)), "\"a\\u0000b\\u0009\"");
    EXPECT_EQ(jsonString("\"\\/\r\n\x7F"), "\"\\\"\\\\/\\u000d\\u000a\\u007f\"");
    EXPECT_EQ(jsonString("</script>&'"), "\"\\u003c/script\\u003e&'\"");
    EXPECT_EQ(jsonString("\xC3\x9C\xE2\x80\x99"), "\"\xC3\x9C\xE2\x80\x99\"");
}

}  // namespace

namespace {

// Who is done, who is not yet, and a file on no roster line, as a page that
// shows the roster live reads them.
TEST(RosterJson, ListsTheRosterInItsOrderAndTheFilesOnNoLine)
{
    const RosterFile roster = parseRoster("roster.txt", "LIN OPA\nKIM OPA\n<B> OPA\n");
    ASSERT_TRUE(roster.errors.empty());
    const ClassReport report = buildClassReport({rowOfLesson("KIM"), rowOfLesson("kim")}, {},
                                                NamedRoster{"7b/roster.txt", roster.students});
    EXPECT_EQ(
        rosterJson(report),
        R"({"roster":"7b/roster.txt","students":[{"section":"OPA","login":"LIN","state":"not yet done"},)"
        R"({"section":"OPA","login":"KIM","state":"done"},)"
        R"({"section":"OPA","login":"\u003cB\u003e","state":"not yet done"}],)"
        R"("notOnRoster":[{"section":"OPA","login":"kim","near":"KIM in OPA"}]})");
    EXPECT_EQ(rosterJson(buildClassReport({rowOfLesson("KIM")}, {})), "null");
}

}  // namespace
