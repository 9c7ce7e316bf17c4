// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/roster.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report_fixtures.h"

namespace {

// Section and login as a score file holds them, one a student.
std::vector<std::string> studentsOf(const RosterFile& file)
{
    std::vector<std::string> students;
    for (const RosterStudent& student : file.students) {
        // The line number follows an "@", so a case also checks which line of the file a student
        // was taken from.
        students.push_back(student.section + " " + student.login + " @" + std::to_string(student.line));
    }
    return students;
}

TEST(Roster, TakesStudentsTypedByHandAndFromASchoolsExport)
{
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> students;
    };
    const Case cases[] = {
        {"by hand, with notes, blank lines, tabs and a login with a blank",
         "# 7b\n\nKIM OPA\r\n  SMITH J\tOPB  \nBARDOX.0\tOPA\n",
         {"OPA KIM @3", "OPB SMITH J @4", "OPA BARDOX.0 @5"}},
        {"a byte-order mark, and a capital of the PC's character set",
         "\xEF\xBB\xBFM\xC3\x9CLLER OPA\n",
         {"OPA M\x9aLLER @1"}},
        {"an export: commas, quotes, more columns, the header's names in any capitals, an empty row",
         "First name,\"Last, "
         "name\",Section,Login\r\nKim,Park,OPA,KIM\r\n,,,\r\n\"O\"\"Neil\",X,OPB,\"O'NEIL\"\r\n",
         {"OPA KIM @2", "OPB O'NEIL @4"}},
        {"an export with semicolons and a user name", "Class section;User name\nOPC;LIN\n", {"OPC LIN @2"}},
        {"an export with tabs", "Username\tSection\nLIN\tOPD\n", {"OPD LIN @2"}},
        {"a login the lesson keeps to 8 characters", "ALEXANDRA OPE\n", {"OPE ALEXANDR @1"}},
        {"capitals and small letters are two students",
         "kim OPA\nKIM OPA\nKim OPA\n",
         {"OPA kim @1", "OPA KIM @2", "OPA Kim @3"}},
        {"the same login in two sections is two students",
         "KIM OPA\nKIM OPF\n",
         {"OPA KIM @1", "OPF KIM @2"}},
    };
    for (const Case& c : cases) {
        const RosterFile file = parseRoster("roster.txt", c.bytes);
        // Compared with an empty list rather than tested with empty(), so that a failure prints
        // the messages.
        EXPECT_EQ(file.errors, std::vector<std::string>{}) << c.what;
        EXPECT_EQ(studentsOf(file), c.students) << c.what;
    }
}

// Every error of a file, at once, each with its line and column.
TEST(Roster, SaysWhatIsWrongWithLineAndColumn)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"KIM OPA\nLIN\n  ANNA opa\nBOB OPG\n",
         {"r.txt:2:1: \"LIN\" has no section; write the login, a blank and the section: KIM OPA",
          "r.txt:3:8: the section is \"opa\"; the lesson takes OPA, OPB, OPC, OPD, OPE or OPF, in capitals",
          "r.txt:4:5: the section is \"OPG\"; the lesson takes OPA, OPB, OPC, OPD, OPE or OPF, in capitals"}},
        {"KIM OPA\nALEXANDRA OPB\nKIM OPA\nALEXANDRE OPB\n",
         {"r.txt:3:1: KIM of OPA is on line 1 already, as the lesson keeps a login (its first 8 characters, "
          "capitals and small letters as typed)",
          "r.txt:4:1: ALEXANDR of OPB is on line 2 already, as the lesson keeps a login (its first 8 "
          "characters, capitals and small letters as typed)"}},
        {"BO\xE2\x82\xAC OPA\nA\x01 OPA\n",
         {"r.txt:1:3: the PC's character set has no \"\xE2\x82\xAC\" (U+20AC), so no student can type it",
          "r.txt:2:2: the PC's character set has no control character U+0001, so no student can type it"}},
        {"KIM OPA\nL\xC3IN OPA\nnot read OPA\n",
         {"r.txt:2:2: the file is not UTF-8; save it as UTF-8 text (CSV UTF-8)"}},
        {"# only notes\n\n",
         {"r.txt:2:1: the roster names no student; write each on a line of its own, the "
          "login, a blank and the section: KIM OPA"}},
        {"",
         {"r.txt:1:1: the roster names no student; write each on a line of its own, the login, a blank "
          "and the section: KIM OPA"}},
        {"Name,Class\nKim,7b\n",
         {"r.txt:1:1: the header names no column of logins; name one \"login\" or \"username\" (a line "
          "without commas, semicolons or tabs is a student: KIM OPA)",
          "r.txt:1:1: the header names no column of sections; name one \"section\""}},
        {"login,name,section\nKIM,Kim\n,Ann,OPA\nLIN,\"Lin, A,OPB\nBOB,Bob,\n",
         {"r.txt:2:8: the line has 2 columns; the header names 3 or more", "r.txt:3:1: the login is empty",
          "r.txt:4:5: a \" without the \" that closes it",
          "r.txt:5:9: the section is empty; the lesson takes OPA, OPB, OPC, OPD, OPE or OPF"}},
        {std::string(kLargestRosterBytes + 1, 'x'), {"r.txt:1:1: the file is larger than 64 KiB"}},
    };
    for (const Case& c : cases) {
        const RosterFile file = parseRoster("r.txt", c.bytes);
        // Cut to 80 bytes, because one case is larger than 64 KiB and would flood the output.
        EXPECT_EQ(file.errors, c.errors) << c.bytes.substr(0, 80);
        // One error empties the whole list: KIM OPA on a good first line is not returned either,
        // so a roster is taken in full or not at all.
        EXPECT_TRUE(file.students.empty()) << c.bytes.substr(0, 80);
    }
}

TEST(Roster, CheckRosterListsTheStudentsAsTheReportMatchesThem)
{
    TempFolder folder;
    // The students stand in another order than the one expected, which goes by section and then by
    // login. ALEXANDRA has 9 characters, so she is listed as ALEXANDR and named again in the note
    // below with the line and column of her entry.
    folder.write("roster.txt", "KIM OPB\nALEXANDRA OPA\nM\xC3\x9CLLER OPA\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(checkRoster(folder.file("roster.txt"), out, err), 0);
    EXPECT_EQ(err.str(), "");
    // The login with a letter outside ASCII is printed as UTF-8 again, not as the PC's byte.
    EXPECT_EQ(
        out.str(),
        "OPA: 2 students\n  ALEXANDR\n  M\xC3\x9CLLER\nOPB: 1 student\n  KIM\n\n"
        "Logins the lesson keeps to their first 8 characters:\n  line 2, column 1: ALEXANDRA as ALEXANDR\n");

    // Both failing calls share these streams, so the single check at the end shows that neither
    // printed a list. The error text is compared before the second call adds to it.
    std::ostringstream none;
    std::ostringstream noneErr;
    EXPECT_EQ(checkRoster(folder.file("missing.txt"), none, noneErr), 2);
    EXPECT_EQ(noneErr.str(), folder.file("missing.txt") + ": cannot read: No such file or directory\n");
    EXPECT_EQ(checkRoster(folder.path(), none, noneErr), 2) << "a directory";
    EXPECT_EQ(none.str(), "");
}

}  // namespace
