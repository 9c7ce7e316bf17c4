// SPDX-License-Identifier: GPL-3.0-or-later
#include "score_file/score_file_name.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/report_fixtures.h"
#include "score_file/score_file_parser.h"

namespace {

// The bytes of a score file that the lesson writes for a student.
std::string scoreOf(const std::string& login, const std::string& section)
{
    // The name that comes with the bytes is dropped, because the tests store them under names of
    // their own choosing.
    return scoreFileOfLesson({login, section, {2000, 3, 14, 10, 5, 27, 0}, {{1, 0}}}).second;
}

// The letter is the last one of the section here, A for OPA, and the login is cut after six
// characters: BARDOX.0 becomes BARDOX. Small letters stay small, since capitals are the work of
// diskFileName. Without a section the name starts with the login.
TEST(ScoreFileName, IsTheSectionLetterAndSixLettersOfTheLogin)
{
    EXPECT_EQ(scoreFileName("OPA", "BARDOX.0"), "ABARDOX.QV7");
    EXPECT_EQ(scoreFileName("OPB", "LIN"), "BLIN.QV7");
    EXPECT_EQ(scoreFileName("OPC", "bardox"), "Cbardox.QV7");
    EXPECT_EQ(scoreFileName("", ""), ".QV7");
    EXPECT_EQ(scoreFileName("", "BARDOX.03 AND MORE"), "BARDOX.QV7");
}

// Each refused character becomes one underscore and dots stay, so A../../X.QV7 turns into
// A.._.._X.QV7. Codes 0, 1 and 0x1f are replaced too, while 0x7f is kept.
TEST(DiskFileName, CapitalizesAndKeepsTheNameInOneFolderOnAnyDisk)
{
    struct Case {
        std::string name;
        std::string disk;
    };
    // The literals with \x7f are split before the letter b because a hex escape takes in every hex
    // digit that follows it, and b is one.
    const Case cases[] = {
        {"score.qv7", "SCORE.QV7"},
        {"ASmith.QV7", "ASMITH.QV7"},
        {"A../../X.QV7", "A.._.._X.QV7"},
        {"/etc/passwd", "_ETC_PASSWD"},
        {"a\\b", "A_B"},
        {std::string("a\0b", 3), "A_B"},
        {"a\x01\x1f\x7f"
         "b",
         "A__\x7f"
         "B"},
        {"1 -{}~.qv7", "1 -{}~.QV7"},
        // What a FAT stick refuses in a name.
        {"Aa:b*c?.QV7", "AA_B_C_.QV7"},
        {"A\"<>|.QV7", "A____.QV7"},
        // Codes above 127 in UTF-8; only a-z become capitals.
        {"\x80\x87.qv7", "\xc3\x87\xc3\xa7.QV7"},
        {"\xe1\xff", "\xc3\x9f\xc2\xa0"},
        {"..", ".."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(diskFileName(c.name), c.disk) << "for " << c.name;
    }
}

// Number 0 leaves the name as it is, so the numbers 0 to 9 give the plain name and nine with a
// digit. A name that is only an extension becomes the digit and the extension, as in 3.QV7.
TEST(NumberedFileName, PutsTheDigitBeforeTheExtension)
{
    EXPECT_EQ(numberedFileName("ABARDOX.QV7", 0), "ABARDOX.QV7");
    EXPECT_EQ(numberedFileName("ABARDOX.QV7", 1), "ABARDOX1.QV7");
    EXPECT_EQ(numberedFileName("ABARDOX.QV7", 9), "ABARDOX9.QV7");
    EXPECT_EQ(numberedFileName(".QV7", 3), "3.QV7");
    EXPECT_EQ(numberedFileName("Abardox.QV7", 2), "Abardox2.QV7");
}

// What a folder holds, and the name a student's new score file takes there.
TEST(ChooseScoreFileName, TakesTheStudentsOwnFileOrTheFirstFreeNameAndNoOtherFile)
{
    const std::string bardox1 = scoreOf("BARDOX.1", "OPA");
    const std::string bardox2 = scoreOf("BARDOX.2", "OPA");
    const std::string smallBardox = scoreOf("bardox.1", "OPA");
    struct Case {
        const char* what;
        std::map<std::string, std::string> folder;
        std::string login;
        std::optional<std::string> chosen;
        bool replacesEarlier = false;
    };
    // Every numbered name belongs to BARDOX.2, whose login gives the same file name as BARDOX.1
    // once it is cut to six letters.
    std::map<std::string, std::string> allTaken;
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        allTaken[numberedFileName("ABARDOX.QV7", number)] = bardox2;
    }
    // Only the last numbered name differs, so the student's file is found only if the search
    // passes all nine names before it.
    std::map<std::string, std::string> ownAtTheLast = allTaken;
    ownAtTheLast["ABARDOX9.QV7"] = bardox1;
    const Case cases[] = {
        {"an empty folder", {}, "BARDOX.1", "ABARDOX.QV7"},
        {"the same student's earlier file", {{"ABARDOX.QV7", bardox1}}, "BARDOX.1", "ABARDOX.QV7", true},
        {"another student's file", {{"ABARDOX.QV7", bardox2}}, "BARDOX.1", "ABARDOX1.QV7"},
        {"the same student's file at 2, a free name before it",
         {{"ABARDOX.QV7", bardox2}, {"ABARDOX2.QV7", bardox1}},
         "BARDOX.1",
         "ABARDOX2.QV7",
         true},
        {"another student's files at 0 and 1",
         {{"ABARDOX.QV7", bardox2}, {"ABARDOX1.QV7", bardox2}},
         "BARDOX.1",
         "ABARDOX2.QV7"},
        {"small letters are another login", {{"ABARDOX.QV7", smallBardox}}, "BARDOX.1", "ABARDOX1.QV7"},
        {"the login in small letters finds its own file",
         {{"ABARDOX.QV7", smallBardox}},
         "bardox.1",
         "ABARDOX.QV7",
         true},
        {"a file that is no score file", {{"ABARDOX.QV7", "my notes\n"}}, "BARDOX.1", "ABARDOX1.QV7"},
        {"the student's own file cut short",
         {{"ABARDOX.QV7", bardox1.substr(0, bardox1.size() - 1)}},
         "BARDOX.1",
         "ABARDOX1.QV7"},
        {"a file that cannot be read", {{"ABARDOX.QV7", ""}}, "BARDOX.1", "ABARDOX1.QV7"},
        {"all ten another student's: a hashed name", allTaken, "BARDOX.1", "hashed"},
        {"the student's own file the tenth", ownAtTheLast, "BARDOX.1", "ABARDOX9.QV7", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> looked;
        // Notes each name asked for, so that the length of the search can be checked below.
        // std::nullopt means that no such file exists and the name is free; a file that is there
        // but yields no bytes still holds its name.
        const FileLook look = [&](const std::string& name) -> std::optional<std::string> {
            looked.push_back(name);
            const auto found = c.folder.find(name);
            return found == c.folder.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        // The second argument is the student's identity, login and section run together. BARDOX.1
        // and BARDOX.2 share the name ABARDOX.QV7, and only this text, compared with the one in
        // the file, tells them apart.
        const std::optional<ScoreFileChoice> choice =
            chooseScoreFileName(scoreFileName("OPA", c.login), c.login + "OPA", look);
        ASSERT_EQ(choice.has_value(), c.chosen.has_value()) << c.what;
        // The ten numbered names and the first hashed one, which is free.
        EXPECT_LE(looked.size(), 11u) << c.what;
        if (!choice) {
            continue;
        }
        // The word hashed is a marker in the table and not a file name. The test checks only the
        // shape: the section letter in front, and eight characters before the extension.
        if (*c.chosen == "hashed") {
            EXPECT_EQ(choice->diskName.size(), 12u) << choice->diskName;
            EXPECT_TRUE(choice->diskName.starts_with("A") && choice->diskName.ends_with(".QV7"));
        } else {
            EXPECT_EQ(choice->diskName, *c.chosen) << c.what;
        }
        // The two names can differ in capitals, as a login in small letters keeps them in
        // scoreFileName, so the first is converted before the comparison.
        EXPECT_EQ(diskFileName(choice->name), choice->diskName) << c.what;
        EXPECT_EQ(choice->replacesEarlier, c.replacesEarlier) << c.what;
    }
}

// Past the ten numbered names each student has hashed names of its own: one
// that another student holds is passed over, and the student's own file there
// is found again, also behind a free numbered name.
TEST(ChooseScoreFileName, GivesEveryStudentAHashedNameOfItsOwn)
{
    // ROOM7B99 holds all ten numbered names. The logins below are also cut to ROOM7B, so none of
    // them finds a numbered name free.
    std::map<std::string, std::string> folder;
    for (int number = 0; number < kScoreFileNumbers; ++number) {
        folder[numberedFileName("BROOM7B.QV7", number)] = scoreOf("ROOM7B99", "OPB");
    }
    // The folder is captured by reference, so a file added or removed later is seen by the next
    // call.
    const auto choose = [&](const std::string& login) {
        return chooseScoreFileName(scoreFileName("OPB", login), login + "OPB", [&](const std::string& name) {
            const auto found = folder.find(name);
            return found == folder.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    };
    std::map<std::string, std::string> hashedOf;
    for (int pupil = 10; pupil < 40; ++pupil) {
        const std::string login = "ROOM7B" + std::to_string(pupil);
        const std::optional<ScoreFileChoice> choice = choose(login);
        ASSERT_TRUE(choice && !choice->replacesEarlier) << login;
        EXPECT_EQ(choice->name, choice->diskName);
        // The folder has not changed between the two calls, so the name must follow from the
        // student alone, with no chance in it.
        EXPECT_EQ(choose(login)->diskName, choice->diskName) << "the same name each time";
        hashedOf[login] = choice->diskName;
    }
    // The chosen names were never put into the folder, so the thirty choices could not avoid each
    // other. Equal sizes show that they differ by themselves.
    std::set<std::string> distinct;
    for (const auto& [login, name] : hashedOf) {
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), hashedOf.size());

    // Another student holds ROOM7B10's first hashed name: it takes the next.
    const std::string first = hashedOf["ROOM7B10"];
    folder[first] = scoreOf("ROOM7B11", "OPB");
    const std::optional<ScoreFileChoice> next = choose("ROOM7B10");
    ASSERT_TRUE(next);
    EXPECT_NE(next->diskName, first);
    folder[next->diskName] = scoreOf("ROOM7B10", "OPB");
    // Now BROOM7B3.QV7 is free while the student's own file lies under the second hashed name.
    // Taking the first free name would leave this student with two files, so the search must go on
    // past it.
    folder.erase("BROOM7B3.QV7");
    const std::optional<ScoreFileChoice> own = choose("ROOM7B10");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->diskName, next->diskName);
    EXPECT_TRUE(own->replacesEarlier);

    // Empty only once every name holds another file; no hashed name starts with a dot.
    std::vector<std::string> looked;
    // Here every name asked for is taken by a file that is no score file, so the search has to
    // give up at some point instead of trying names forever.
    EXPECT_EQ(chooseScoreFileName(".QV7", "",
                                  [&](const std::string& name) {
                                      looked.push_back(name);
                                      return std::optional<std::string>("notes");
                                  }),
              std::nullopt);
    // Must hold before looked[10] is read: indexes 0 to 9 are the numbered names, and 10 is the
    // first hashed one.
    ASSERT_GT(looked.size(), 11u);
    EXPECT_TRUE(looked[10].starts_with("_")) << looked[10];
}

TEST(ChooseScoreFileName, ALessonEndedOnItsTitleScreenReplacesOnlyItsLike)
{
    // A lesson with neither login nor section is still a whole score file. Its identity is an
    // empty text, which differs from the std::nullopt given for other files, and so it can match.
    const std::string nobody = scoreFileOfLessonEndedEarly("", true).second;
    ASSERT_EQ(namesAndSectionsOf(nobody), "");
    const std::map<std::string, std::string> folder = {{".QV7", nobody}};
    const FileLook look = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = folder.find(name);
        return found == folder.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    const std::optional<ScoreFileChoice> again = chooseScoreFileName(".QV7", "", look);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->diskName, ".QV7");
    EXPECT_TRUE(again->replacesEarlier);
}

// Login and section are joined with nothing between them, BARDOX.0 and OPA to BARDOX.0OPA. A file
// that lacks its last two bytes has no identity, so a damaged file is never taken for the
// student's own.
TEST(NamesAndSectionsOf, IsLineOnesIdentityOfAWholeScoreFileOnly)
{
    const std::string file = scoreOf("BARDOX.0", "OPA");
    EXPECT_EQ(namesAndSectionsOf(file), "BARDOX.0OPA");
    EXPECT_EQ(namesAndSectionsOf(file.substr(0, file.size() - 2)), std::nullopt);
    EXPECT_EQ(namesAndSectionsOf(""), std::nullopt);
    EXPECT_EQ(namesAndSectionsOf(scoreFileOfLessonEndedEarly("BARDOX.03 AND MORE").second),
              "BARDOX.03 AND MORE");
}

// The date is turned from month-day-year to year-month-day, and the colons of the time, which a
// FAT disk refuses, become hyphens. Number 1 adds nothing; 2 adds (2) before the extension.
TEST(EarlierFileName, PutsTheLessonsDateAndTimeBeforeTheExtension)
{
    EXPECT_EQ(earlierFileName("ABARDOX.QV7", "12-24-2026", "10:05:27", 1), "ABARDOX 2026-12-24 10-05-27.QV7");
    EXPECT_EQ(earlierFileName("ABARDOX3.QV7", "03-15-2027", "08:00:00", 2),
              "ABARDOX3 2027-03-15 08-00-00 (2).QV7");
}

TEST(WithFileName, RenamesLineOneAndLeavesEveryZoneWhereItWas)
{
    const std::string file = scoreOf("BARDOX.0", "OPA");
    ASSERT_TRUE(file.starts_with("ABARDOX.QV7   03-14-2000"));
    const std::optional<std::string> renamed = withFileName(file, "ABARDOX3.QV7");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->size(), file.size());
    // The name's zone is 14 characters wide: a name of 11 is followed by three blanks, one of 12
    // by two. The rest of the file therefore keeps its place.
    EXPECT_EQ(renamed->substr(0, 14), "ABARDOX3.QV7  ");
    EXPECT_EQ(renamed->substr(14), file.substr(14));
    const ParsedScoreFile parsed = parseScoreFile(*renamed);
    ASSERT_TRUE(parsed.record) << parsed.problem;
    EXPECT_EQ(parsed.record->login, "BARDOX.0");
    // Renaming back gives the first bytes again, so nothing but the name was touched.
    EXPECT_EQ(withFileName(*renamed, "ABARDOX.QV7"), file);

    EXPECT_EQ(withFileName(file, ""), std::nullopt);
    EXPECT_EQ(withFileName(file, "ABARDOXXX.QV7"), std::nullopt) << "13 characters leave no zone fill";
    EXPECT_EQ(withFileName("ABARDOX.QV7", "B.QV7"), std::nullopt) << "shorter than the name's zone";
    // Only the first 14 characters are spoiled here and in the next check, so the refusal can come
    // from nothing but the name's zone.
    EXPECT_EQ(withFileName(std::string(14, ' ') + file.substr(14), "B.QV7"), std::nullopt) << "no name";
    EXPECT_EQ(withFileName(std::string(14, 'X') + file.substr(14), "B.QV7"), std::nullopt) << "no zone fill";
}

}  // namespace
