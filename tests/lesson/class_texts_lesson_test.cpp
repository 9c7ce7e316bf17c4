// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lesson/class_texts.h"
#include "support/lesson_keys.h"

namespace {

using ::testing::HasSubstr;

// At 23 characters this is the longest title the parser takes, so it shows the menu row with no
// room to spare.
const std::string kLongestTitle = "Twenty-three characters";

// Only the texts are passed on and any parse errors are dropped, so the test checks that there are
// three before it uses them.
ClassTexts threeTexts()
{
    return parseClassTexts("our-texts.txt",
                           "Title: Our Trip\n[O]n [M]onday[.]\n"
                           "Title: Commas\n[A]pples[,] pears[.]\n"
                           "Title: " +
                               kLongestTitle + "\n[T]he end[.]\n")
        .texts;
}

// Slots 8 to 10 are slots like the others: listed, chosen, finished; the
// lesson ends once all ten are done, and the score stays that of slots 1 to 5.
TEST(ClassTextsInTheLesson, EndWhenAllTenAreDoneAndStayAfterARestart)
{
    LessonDriver run;
    run.classTexts = threeTexts();
    ASSERT_EQ(run.classTexts.size(), 3U);
    loginAs(run, "KIM", "OPA");
    // The checks are queued and run later, inside run.run(), when the lesson has reached this
    // point; run must therefore outlive them.
    run.then([&] {
        EXPECT_EQ(run.m.row(11), " 8 . Our Trip" + std::string(17, ' ') + "0" + std::string(9, ' '));
        // The prefix of 6, the title of 23 and one blank put the 0 in column 31, the same column
        // as in the row of slot 8 (5 + 8 + 17 blanks).
        EXPECT_EQ(run.m.row(13), " 10 . " + kLongestTitle + " 0" + std::string(9, ' '));
        EXPECT_EQ(run.state().doneCount, 0);
    });
    // Slot 8 has three mistakes, and the 1 passed for it brings its accuracy down to 75 percent,
    // so its row can be told from those at 100.
    for (int slot = 1; slot <= 9; ++slot) {
        finishText(run, slot, slot == 8 ? 1 : 0);
    }
    run.then([&] {
        EXPECT_EQ(run.state().doneCount, 9) << "the lesson goes on while a text is left";
        EXPECT_EQ(run.m.row(11).substr(29, 4), " 75 ");
    });
    // The key 0 chooses slot 10, which holds the third class text, classTexts[2].
    run.type("0" + keysToCorrect(run.classTexts[2]))
        .waitFor("PRESS G TO CONTINUE")
        .type("G")
        .waitFor("PRESS <ENTER> PLEASE.")
        .then([&] {
            EXPECT_EQ(run.state().student(1).score, 500);
            EXPECT_EQ(run.m.trimmedRow(11), "KIM     SCORE:  500");
        })
        .type("\r")
        .waitFor("YOUR CHOICE:")
        .then([&] {
            const std::string& file = run.m.files.files["AKIM.QV7"];
            EXPECT_THAT(file, HasSubstr("\r\n 8. PERCENT ACCURACY:  75\r\n 9. PERCENT ACCURACY:  100\r\n"
                                        " 10. PERCENT ACCURACY:  100\r\n"))
                << file;
        })
        .type("3\r");
    // A second student logs in within the same run: the class texts must still be there, but
    // without the first student's results.
    loginAs(run, "LIN", "OPB");
    run.then([&] {
        EXPECT_EQ(run.m.row(11), " 8 . Our Trip" + std::string(17, ' ') + "0" + std::string(9, ' '));
        EXPECT_EQ(run.state().slot(10).title, kLongestTitle);
        EXPECT_EQ(run.state().slot(10).doneMark, "");
    });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    // An action left over would mean that some queued checks never ran, and the test would have
    // passed without them.
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
