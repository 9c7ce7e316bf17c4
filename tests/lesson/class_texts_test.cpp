// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/class_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The width of a screen line. Texts are stored as one string with each line but the last padded to
// this width, so line k begins at offset k * 40.
constexpr std::size_t kLineWidth = 40;
constexpr char kFileName[] = "our-texts.txt";

// The first text has 12 bracketed mistakes and the second 4. Both the parsing test and the slot
// test rely on these counts and titles.
const std::string kExample =
    "# Lines that begin with # are notes for the teacher and are left out.\n"
    "Title: Our Trip\n"
    "[O]n [M]onday our class went to the [Z]oo in [A]lbany[.] [W]e saw seals[,] bears\n"
    "and two lions[.] [I]t[']s the best trip we[']ve had[.]\n"
    "\n"
    "Title: Commas\n"
    "[A]pples[,] pears[,] plums and figs grow here[.]\n";

// The capitals a bracket may hold besides A to Z, in code page 437, each
// followed by its small letter: Ä ä, Å å, Æ æ, Ç ç, É é, Ñ ñ, Ö ö, Ü ü.
const std::string kAccentedPairs = "\x8E\x84\x8F\x86\x92\x91\x80\x87\x90\x82\xA5\xA4\x99\x94\x9A\x81";

// The fixed file name is what each expected error message begins with, before its line and column.
ClassTextsFile parsed(const std::string& bytes)
{
    return parseClassTexts(kFileName, bytes);
}

// n words of nine characters, four to a line of the screen.
std::string nineLetterWords(int n)
{
    std::string words;
    for (int k = 0; k < n; ++k) {
        words += k > 0 ? " " : "";
        // A word takes ten bytes in the file but eight cells on the screen, as the brackets are
        // dropped. Four words and their blanks fill 35 cells; a fifth would need 44, so it goes to
        // the next line.
        words += "[W]ordword";
    }
    return words;
}

// True if the exercise may show the second character where the correct text has the first: a
// capital becomes its own small letter, a mark becomes a blank. Anything else, such as a digit or
// a small letter on the correct side, is no valid mistake.
bool isMistakePair(char correct, char exercise)
{
    if (correct >= 'A' && correct <= 'Z') {
        return exercise == correct - 'A' + 'a';
    }
    // Capitals stand at the even offsets and each small letter right after its capital, so the
    // step of two never takes a small letter for a capital.
    for (std::size_t k = 0; k < kAccentedPairs.size(); k += 2) {
        if (correct == kAccentedPairs[k]) {
            return exercise == kAccentedPairs[k + 1];
        }
    }
    return std::string(".,'-?!;:\"").find(correct) != std::string::npos && exercise == ' ';
}

// What the lesson relies on in every slot: both versions of one length, the
// count of the differing positions, each a lowered capital or a blanked
// mark, and at most 12 lines of 40, each as full as the greedy fill makes it.
void expectFitForASlot(const ClassText& text)
{
    SCOPED_TRACE(text.title);
    // The loop below reads both strings with one index, so unequal lengths must end the check
    // here. The assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(text.correctText.size(), text.exerciseText.size());
    int differences = 0;
    for (std::size_t k = 0; k < text.correctText.size(); ++k) {
        if (text.correctText[k] != text.exerciseText[k]) {
            ++differences;
            EXPECT_TRUE(isMistakePair(text.correctText[k], text.exerciseText[k])) << "at " << k + 1;
        }
    }
    // The stored count must equal the differences found by comparing the texts; a count that is
    // too high would ask the student for a mistake that is not there.
    EXPECT_EQ(text.mistakeCount, differences);
    EXPECT_GE(text.mistakeCount, 1);
    EXPECT_FALSE(text.title.empty());
    EXPECT_LE(text.title.size(), 23U);
    const std::string& correct = text.correctText;
    EXPECT_LE(correct.size(), 12 * kLineWidth);
    // Only the lines before the last are padded to 40, so the whole text ends with the last
    // character of its last word.
    EXPECT_NE(correct.back(), ' ') << "the last line is not filled";
    // Here end is the offset where the next line begins, so each pass judges the line before it.
    // The last line has no successor and is not judged.
    for (std::size_t end = kLineWidth; end < correct.size(); end += kLineWidth) {
        // The next line's first word would not have fitted on this one.
        const std::size_t used = correct.find_last_not_of(' ', end - 1) + 1 - (end - kLineWidth);
        // The next word ends at the next blank, or at the end of the text if none follows. In the
        // README example the first line uses 38 cells and "Albany." has 7: 38 + 1 + 7 = 46, more
        // than 40, so the break is right.
        const std::size_t nextWord = std::min(correct.find(' ', end), correct.size()) - end;
        EXPECT_GT(used + 1 + nextWord, kLineWidth) << "the line ending at " << end;
    }
}

// The bytes are the file as saved, in UTF-8, while the expected texts are in code page 437 and
// already laid out in lines of 40. That is why Ü is C3 9C in one and 9A in the other.
struct GoodFile {
    const char* what;
    std::string bytes;
    std::vector<ClassText> texts;
};

TEST(ClassTexts, TakesGoodFiles)
{
    // Each expected text lists title, correct text, exercise text and number of mistakes. In the
    // case with a word of 40, that word fills its line exactly, so "next" follows with no blank
    // between them: the line break alone parts the two words.
    const GoodFile cases[] = {
        {"the example of the README",
         kExample,
         {{"Our Trip",
           "On Monday our class went to the Zoo in  "
           "Albany. We saw seals, bears and two     "
           "lions. It's the best trip we've had.",
           "on monday our class went to the zoo in  "
           "albany  we saw seals  bears and two     "
           "lions  it s the best trip we ve had ",
           12},
          {"Commas", "Apples, pears, plums and figs grow here.", "apples  pears  plums and figs grow here ",
           4}}},
        {"lines joined by one blank, blank runs and tabs made one, blank lines left out",
         "Title:   Spaced  Title \t\n  [T]wo   lines\t of\n\n\n text[.]  \n",
         {{"Spaced  Title", "Two lines of text.", "two lines of text ", 2}}},
        {"a byte order mark, CR LF line ends and notes inside a paragraph",
         "\xEF\xBB\xBFTitle: Bees\r\n[B]ee\r\n# not part of the text\r\nhive[.]\r\n",
         {{"Bees", "Bee hive.", "bee hive ", 2}}},
        {"every mark, blanked",
         "Title: Marks\n[.][,]['][-][?][!][;][:][\"]\n",
         {{"Marks", ".,'-?!;:\"", "         ", 9}}},
        {"the capitals of the PC's character set besides A to Z",
         "Title: \xC3\x9C"
         "ber\n"
         "[\xC3\x84][\xC3\x85][\xC3\x86][\xC3\x87][\xC3\x89][\xC3\x91][\xC3\x96][\xC3\x9C]\n",
         {{"\x9A"
           "ber",
           "\x8E\x8F\x92\x80\x90\xA5\x99\x9A", "\x84\x86\x91\x87\x82\xA4\x94\x81", 8}}},
        {"capitals and marks outside brackets are no mistakes",
         "Title: U.S.\n[T]he U.S. (a big one)\n",
         {{"U.S.", "The U.S. (a big one)", "the U.S. (a big one)", 1}}},
        {"a title of 23 characters and a word of 40",
         "Title: " + std::string(23, 'T') + "\n[A]" + std::string(39, 'x') + " next\n",
         {{std::string(23, 'T'), "A" + std::string(39, 'x') + "next", "a" + std::string(39, 'x') + "next",
           1}}},
        {"three texts",
         "Title: One\n[A]\nTitle: Two\n[B]\nTitle: Three\n[C]\n",
         {{"One", "A", "a", 1}, {"Two", "B", "b", 1}, {"Three", "C", "c", 1}}},
    };
    for (const GoodFile& c : cases) {
        SCOPED_TRACE(c.what);
        const ClassTextsFile file = parsed(c.bytes);
        EXPECT_EQ(file.errors, std::vector<std::string>{});
        // The sizes must agree before the loop indexes both lists; the assertion stops the test
        // instead of reading past the end.
        ASSERT_EQ(file.texts.size(), c.texts.size());
        for (std::size_t k = 0; k < c.texts.size(); ++k) {
            EXPECT_EQ(file.texts[k].title, c.texts[k].title);
            EXPECT_EQ(file.texts[k].correctText, c.texts[k].correctText);
            EXPECT_EQ(file.texts[k].exerciseText, c.texts[k].exerciseText);
            EXPECT_EQ(file.texts[k].mistakeCount, c.texts[k].mistakeCount);
            // The general rules are checked as well as the literal strings, so a slip in an
            // expected text that breaks the layout is found too.
            expectFitForASlot(file.texts[k]);
        }
    }
}

TEST(ClassTexts, LaysOutTwelveLinesAndNoMore)
{
    // Twelve lines of four words make 48, the most that fits for words of this length.
    const ClassTextsFile twelve = parsed("Title: Long\n" + nineLetterWords(48) + "\n");
    ASSERT_EQ(twelve.texts.size(), 1U);
    const ClassText& text = twelve.texts[0];
    const std::string line = "Wordword Wordword Wordword Wordword";
    // The first eleven lines carry five blanks after their 35 cells; the twelfth is compared
    // without any, as the last line is not padded.
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(text.correctText.substr(k * kLineWidth, kLineWidth), line + "     ") << "line " << k + 1;
    }
    EXPECT_EQ(text.correctText.substr(11 * kLineWidth), line);
    EXPECT_EQ(text.mistakeCount, 48);
    expectFitForASlot(text);

    // The 49th word begins line 13, in column 1 + 48 × 11 of the file.
    EXPECT_EQ(
        parsed("Title: Long\n" + nineLetterWords(49) + "\n").errors,
        std::vector<std::string>{
            "our-texts.txt:2:529: the text needs 13 lines; 12 fit on the screen (line 13 begins here)"});
}

// Errors are written as file:line:column: message, counted from 1. Columns count characters and
// not bytes: in the case with the euro sign, that sign is at column 20 and the control character,
// one blank further on, at 22, though the sign takes three bytes.
struct BadFile {
    const char* what;
    std::string bytes;
    std::vector<std::string> errors;
};

TEST(ClassTexts, RefusesEveryFaultWithItsPlace)
{
    // The message begins with the bracket as the file has it, so each case puts that text in front
    // of this shared ending.
    const std::string bracketRule =
        ": a bracket holds one capital letter or one of the marks . , ' - ? ! ; : \"";
    // The cases also fix how far reading goes on after a fault. Faults in brackets are all listed,
    // but text before the first title is told once for two such lines, and a byte that is not
    // UTF-8 ends the reading, so the bad bracket after it is not reported.
    const BadFile cases[] = {
        {"text before the first title, told once",
         "  [O]nce upon a time[.]\nthe end[.]\nTitle: Later\n[A]\n",
         {"our-texts.txt:1:3: text before the first \"Title:\" line"}},
        {"an empty title", "Title:   \n[A]\n", {"our-texts.txt:1:7: the title is empty"}},
        {"a title of 24 characters",
         "Title: " + std::string(24, 'T') + "\n[A]\n",
         {"our-texts.txt:1:8: the title is 24 characters long; at most 23 fit in the menu"}},
        {"a paragraph with no mistake",
         "Title: Plain\nNothing in brackets here.\n",
         {"our-texts.txt:1:1: the text has no mistake in brackets, so it could never be finished"}},
        {"a title with no paragraph",
         "Title: Alone\n# a note only\n\nTitle: Next\n[A]\n",
         {"our-texts.txt:1:1: the text has no paragraph"}},
        {"brackets that do not hold one allowed character",
         "Title: Brackets\n[a] [] [AB] [ ] [1] [A\nx] [B]\n",
         {"our-texts.txt:2:1: [a]" + bracketRule, "our-texts.txt:2:5: []" + bracketRule,
          "our-texts.txt:2:8: [AB]" + bracketRule, "our-texts.txt:2:13: [ ]" + bracketRule,
          "our-texts.txt:2:17: [1]" + bracketRule, "our-texts.txt:2:21: a [ without its ]",
          "our-texts.txt:3:2: a ] without its ["}},
        {"characters the PC cannot show, named (a low quote is no typographic mark taken as plain)",
         "Title: Tom\xE2\x80\x9Es Trip\n[A] ticket costs 5 \xE2\x82\xAC \x07 [\xC5\x92]\n",
         {"our-texts.txt:1:11: the PC's character set has no \"\xE2\x80\x9E\" (U+201E)",
          "our-texts.txt:2:20: the PC's character set has no \"\xE2\x82\xAC\" (U+20AC)",
          "our-texts.txt:2:22: the PC's character set has no control character U+0007",
          "our-texts.txt:2:24: [\xC5\x92]" + bracketRule}},
        {"a word of 41 characters",
         "Title: Long word\n[A]" + std::string(40, 'x') + "\n",
         {"our-texts.txt:2:1: a word of 41 characters; a line holds 40"}},
        {"an ellipsis is three characters of its word, and no mark in brackets",
         "Title: Dots\n[A]" + std::string(37, 'x') + "\xE2\x80\xA6 [\xE2\x80\xA6]\n",
         {"our-texts.txt:2:1: a word of 41 characters; a line holds 40",
          "our-texts.txt:2:43: [\xE2\x80\xA6]" + bracketRule}},
        {"a fourth text",
         "Title: A\n[A]\nTitle: B\n[B]\nTitle: C\n[C]\nTitle: D\n[D]\n",
         {"our-texts.txt:7:1: a fourth text; a file holds at most three, for the slots 8, 9 and 10"}},
        {"not UTF-8 (a Latin-1 byte): nothing after it is read",
         "Title: M\xFCller\n[a]\n",
         {"our-texts.txt:1:9: the file is not UTF-8; save it as UTF-8 text"}},
        {"larger than 64 KiB",
         "Title: Big\n[A]\n" + std::string(64 * 1024, '#'),
         {"our-texts.txt:1:1: the file is larger than 64 KiB"}},
        {"an empty file",
         "",
         {"our-texts.txt:1:1: the file holds no text; begin each text with a line \"Title: \" and its "
          "title"}},
        {"every error of the file at once, in file order",
         "Title:\n[a]b\nTitle: Fine\nno mistake\n",
         {"our-texts.txt:1:7: the title is empty", "our-texts.txt:2:1: [a]" + bracketRule,
          "our-texts.txt:3:1: the text has no mistake in brackets, so it could never be finished"}},
    };
    for (const BadFile& c : cases) {
        const ClassTextsFile file = parsed(c.bytes);
        // Whole lists are compared, so a missing, extra or misplaced message fails the case as
        // well as a wrong one.
        EXPECT_EQ(file.errors, c.errors) << c.what;
        // One fault withholds every text of the file, even a good one: the first case has a valid
        // text named Later, and it is not returned either.
        EXPECT_TRUE(file.texts.empty()) << c.what;
    }
}

// What a word processor puts in for the plain marks is taken as them, inside
// brackets too, and each is listed with its place in the file.
TEST(ClassTexts, TakesTypographicMarksAsPlainOnes)
{
    struct Case {
        const char* what;
        std::string bytes;
        ClassText text;
        // The replacements expected, in file order: line, column, the UTF-8 bytes found and the
        // plain text put in their place.
        std::vector<TypographicMark> replaced;
    };
    // Places refer to the file before anything is replaced. The ellipsis at column 22 becomes
    // three dots, yet the no-break space after it is still at column 23.
    const Case cases[] = {
        {"outside brackets",
         "Title: Tom\xE2\x80\x99s \xE2\x80\x9CTrip\xE2\x80\x9D\n"
         "[I]t\xE2\x80\x98s \xE2\x80\x93 so far \xE2\x80\x94 fun\xE2\x80\xA6\xC2\xA0yes[.]\n",
         {"Tom's \"Trip\"", "It's - so far - fun... yes.", "it's - so far - fun... yes ", 2},
         {{1, 11, "\xE2\x80\x99", "'"},
          {1, 14, "\xE2\x80\x9C", "\""},
          {1, 19, "\xE2\x80\x9D", "\""},
          {2, 5, "\xE2\x80\x98", "'"},
          {2, 8, "\xE2\x80\x93", "-"},
          {2, 17, "\xE2\x80\x94", "-"},
          {2, 22, "\xE2\x80\xA6", "..."},
          {2, 23, "\xC2\xA0", " "}}},
        {"inside brackets, as the mark a bracket holds",
         "Title: "
         "Marks\n[\xE2\x80\x99][\xE2\x80\x98][\xE2\x80\x9C][\xE2\x80\x9D][\xE2\x80\x93][\xE2\x80\x94]\n",
         {"Marks", "''\"\"--", "      ", 6},
         {{2, 2, "\xE2\x80\x99", "'"},
          {2, 5, "\xE2\x80\x98", "'"},
          {2, 8, "\xE2\x80\x9C", "\""},
          {2, 11, "\xE2\x80\x9D", "\""},
          {2, 14, "\xE2\x80\x93", "-"},
          {2, 17, "\xE2\x80\x94", "-"}}},
        {"in notes and blank lines: left out, not listed",
         "# Don\xE2\x80\x99t\n\xC2\xA0\nTitle: A\n[A]\n",
         {"A", "A", "a", 1},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClassTextsFile file = parsed(c.bytes);
        EXPECT_EQ(file.errors, std::vector<std::string>{});
        ASSERT_EQ(file.texts.size(), 1u);
        EXPECT_EQ(file.texts[0].title, c.text.title);
        EXPECT_EQ(file.texts[0].correctText, c.text.correctText);
        EXPECT_EQ(file.texts[0].exerciseText, c.text.exerciseText);
        EXPECT_EQ(file.texts[0].mistakeCount, c.text.mistakeCount);
        // The lengths are settled first because the loop reads both lists by the same index.
        ASSERT_EQ(file.replaced.size(), c.replaced.size());
        for (std::size_t k = 0; k < c.replaced.size(); ++k) {
            // The fields are compared one by one, with the index in the message, so a failure
            // names the mark and the part of it that differs.
            EXPECT_EQ(file.replaced[k].line, c.replaced[k].line) << k;
            EXPECT_EQ(file.replaced[k].column, c.replaced[k].column) << k;
            EXPECT_EQ(file.replaced[k].from, c.replaced[k].from) << k;
            EXPECT_EQ(file.replaced[k].to, c.replaced[k].to) << k;
        }
    }
}

// The limit itself is still allowed: 65536 bytes are taken, while the refused file in the test of
// faults has 15 more.
TEST(ClassTexts, TakesAFileOfExactly64KiB)
{
    std::string bytes = "Title: Big\n[A]\n";
    // The 15 bytes already there count towards the limit, so 65521 are added. They begin a line
    // with #, which makes them one long note that adds nothing to the text.
    bytes += std::string(64 * 1024 - bytes.size(), '#');
    EXPECT_EQ(parsed(bytes).texts.size(), 1U);
}

TEST(ClassTexts, FillTheSlotsAfterTheCatalogue)
{
    const ClassTexts texts = parsed(kExample).texts;
    LessonState state;
    // Class texts go in file order into the slots from 8 on, and slot 7 keeps its title from the
    // catalogue.
    loadCatalogue(state, texts);
    EXPECT_EQ(state.slot(7).title, "At Sea");
    EXPECT_EQ(state.slot(8).title, "Our Trip");
    EXPECT_EQ(state.slot(8).exerciseText, texts[0].exerciseText);
    EXPECT_EQ(state.slot(8).mistakeCount, 12);
    EXPECT_EQ(state.slot(8).doneMark, "");
    EXPECT_EQ(state.slot(9).title, "Commas");
    EXPECT_EQ(state.slot(9).doneMark, "");
    EXPECT_EQ(state.slot(10).title, "");
    // With two texts in the file, slot 10 gets none. It has no title and carries the done mark
    // from the start, unlike slots 8 and 9, which are still to be worked.
    EXPECT_EQ(state.slot(10).doneMark, kDoneMark);
}

}  // namespace
