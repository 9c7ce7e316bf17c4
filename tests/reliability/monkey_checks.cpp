// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/monkey_checks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "lesson/lesson_state.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/screen_reader.h"
#include "score_file/score_file_format.h"
#include "score_file/score_file_name.h"
#include "score_file/plain_text.h"
#include "score_file/score_file_parser.h"

namespace {

// Holds a lesson's records against one another, the text catalogue, the stop screen and the
// written score file, and reports mismatches through the fail callback. The functions keep no
// state and do not change the records. They carry on after a mismatch where they can and return
// early where the following steps would compare or index unsuitable data. stopScreenScore() reads
// a number back from the pixels, and checkScoreFile() takes that number along with the file and
// compares both with the sum of the accuracies in the records.
constexpr int kFirstTextRow = 2;
constexpr int kLastBoxRow = 13;
// The score is the sum of the accuracies of slots 1 to 5, so with accuracies of at most 100 it
// does not pass 500.
constexpr int kScoredSlots = 5;
// The test clock's day; only its time of day moves.
constexpr std::string_view kTestDate = "03-14-2000";

bool isWhole(Number n)
{
    // The conversion to long drops the fraction: 2.5 becomes 2 and no longer equals n. A negative
    // whole number such as -3 passes, so callers test the sign themselves.
    return static_cast<Number>(static_cast<long>(n)) == n;
}

// While a slot is corrected, workingText differs from exerciseText exactly at
// the positions corrected so far, each holding the correct character; once
// the corrections reach the mistakes, the slot carries its done mark and the
// accuracy of its tries.
void checkChosenSlot(const LessonState& state, int chosen, const Fail& fail)
{
    const TextSlot& slot = state.slot(chosen);
    // An empty slot may be chosen without that being a failure, as long as no text was opened in
    // it.
    if (slot.title.empty()) {
        if (!slot.workingText.empty()) {
            fail("an empty slot has a working text");
        }
        return;
    }
    if (state.correctionsFound > slot.mistakeCount) {
        fail("correctionsFound above mistakeCount");
    }
    // An empty workingText means the text was not opened yet, so there is nothing to compare and
    // no correction can have been counted.
    if (slot.workingText.empty()) {
        if (state.correctionsFound != 0) {
            fail("corrections counted before the text was opened");
        }
        return;
    }
    // Returns because the loop below uses positions in workingText as indexes into the other
    // version as well.
    if (slot.workingText.size() != slot.exerciseText.size()) {
        fail("workingText has " + std::to_string(slot.workingText.size()) + " characters, exerciseText " +
             std::to_string(slot.exerciseText.size()));
        return;
    }
    int corrected = 0;
    for (std::size_t i = 0; i < slot.workingText.size(); ++i) {
        // Compared with exerciseText first, so only changed positions count. With "the cat" as the
        // exercise, "The Cat" as the correct text and "The cat" as the working text, one position
        // is corrected.
        if (slot.workingText[i] == slot.exerciseText[i]) {
            continue;
        }
        if (slot.workingText[i] != slot.correctText[i]) {
            fail("workingText holds neither version at position " + std::to_string(i + 1));
            return;
        }
        ++corrected;
    }
    // At least one try is required because tries is the divisor. The division is in whole numbers:
    // 7 corrections in 9 tries give 700 / 9 = 77.
    if (state.correctionsFound == slot.mistakeCount && state.tries >= 1) {
        const long accuracy =
            100 * static_cast<long>(state.correctionsFound) / static_cast<long>(state.tries);
        if (slot.doneMark != kDoneMark) {
            fail("a fully corrected text without its done mark");
        } else if (slot.accuracy != static_cast<Number>(accuracy)) {
            fail("a finished text with the accuracy " + std::to_string(slot.accuracy) + " for " +
                 std::to_string(accuracy) + " %");
        }
    }
    // A done text keeps its corrections while correctionsFound may be back at 0, so the number of
    // changed positions is compared with the counter only for a text that is not done.
    if (slot.doneMark == kDoneMark) {
        if (slot.workingText != slot.correctText) {
            fail("a done slot is not fully corrected");
        }
        if (state.correctionsFound != slot.mistakeCount && state.correctionsFound != 0) {
            fail("correctionsFound of a done slot is neither its mistakeCount nor reset");
        }
    } else if (corrected != state.correctionsFound) {
        fail(std::to_string(corrected) + " positions corrected, correctionsFound " +
             std::to_string(state.correctionsFound));
    }
}

// A filled slot holds its catalogue text, in two versions that differ only by
// lowered capitals and blanked punctuation, as many times as its mistakeCount.
void checkFilledSlot(const TextSlot& slot, const CatalogueText& text, const std::string& where,
                     const Fail& fail)
{
    // Once this has passed, the two versions in the slot equal the catalogue's, so the layout and
    // difference checks below test the catalogue's own data as well.
    if (slot.title != text.title || slot.correctText != text.correctText ||
        slot.exerciseText != text.exerciseText ||
        slot.mistakeCount != static_cast<Number>(text.mistakeCount)) {
        fail(where + "does not hold its catalogue text");
        return;
    }
    // Rows 2 to 13 are 12 rows of kTextColumns characters. The equal length is also what lets the
    // loop use one index for both versions.
    if (slot.correctText.size() != slot.exerciseText.size() ||
        slot.correctText.size() >
            static_cast<std::size_t>(kTextColumns * (kLastBoxRow - kFirstTextRow + 1))) {
        fail(where + "the two versions do not share a layout within the box's rows");
        return;
    }
    int differences = 0;
    for (std::size_t i = 0; i < slot.correctText.size(); ++i) {
        const char right = slot.correctText[i];
        const char shown = slot.exerciseText[i];
        if (right == shown) {
            continue;
        }
        ++differences;
        // Works in one direction only: a correct 'T' may be shown as 't', but a correct 't' shown
        // as 'T' is a difference of neither kind. Likewise punctuation may turn into a blank, not
        // a blank into punctuation.
        const bool lowered = right >= 'A' && right <= 'Z' && shown == right - 'A' + 'a';
        const bool blanked = std::string_view(".,'-").find(right) != std::string_view::npos && shown == ' ';
        if (!lowered && !blanked) {
            fail(where + "a difference of neither kind at position " + std::to_string(i + 1));
        }
    }
    if (differences != text.mistakeCount) {
        fail(where + std::to_string(differences) + " differences for a mistakeCount of " +
             std::to_string(text.mistakeCount));
    }
    // Empty is allowed here, as the text may not have been opened yet.
    if (!slot.workingText.empty() && slot.workingText.size() != slot.correctText.size()) {
        fail(where + "workingText of another length");
    }
    if (slot.doneMark == kDoneMark && slot.workingText != slot.correctText) {
        fail(where + "done but not corrected");
    }
    if (!slot.doneMark.empty() && slot.doneMark != kDoneMark) {
        fail(where + "doneMark \"" + slot.doneMark + "\"");
    }
}

bool isPrintable(const std::string& text)
{
    // Accepts the codes 32 to 126, and an empty text as well. stopScreenScore() uses it to tell
    // whether the login could have disturbed the screen.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            return false;
        }
    }
    return true;
}

// The student and the score of a file against the records.
void checkStudent(const ScoreRecord& record, const LessonState& state, long score,
                  const std::optional<long>& stopScore, const Fail& fail)
{
    const Student& student = state.student(1);
    // The report cannot tell trailing blanks of a section from the zone's fill.
    if (record.login != student.loginName || record.section != withoutTrailingBlanks(student.classSection)) {
        fail("the score file names \"" + record.login + "\" of \"" + record.section + "\"");
    }
    if (record.score != score) {
        fail("the score file's score is " + std::to_string(record.score) + ", the accuracies add up to " +
             std::to_string(score));
    }
    // The stop score is missing when the screen was not read or showed no usable number; then only
    // the file is compared.
    if (stopScore && *stopScore != score) {
        fail("the stop screen showed " + std::to_string(*stopScore) + ", the accuracies add up to " +
             std::to_string(score));
    }
    if (record.date != kTestDate) {
        fail("the score file is dated " + record.date);
    }
    // Returns because the loop below reads the accuracies without testing again.
    if (!record.accuracies) {
        fail("the score file has no report lines");
        return;
    }
    // Goes over all the slots, also those that do not count towards the score. Slots are numbered
    // from 1 and the parsed accuracies from 0.
    for (int s = 1; s <= kSlotCount; ++s) {
        const int written = (*record.accuracies)[static_cast<std::size_t>(s - 1)];
        if (static_cast<Number>(written) != state.slot(s).accuracy) {
            fail("the score file gives text " + std::to_string(s) + " " + std::to_string(written) +
                 " %, the records " + std::to_string(state.slot(s).accuracy));
        }
    }
}

}  // namespace

void checkRecords(const LessonState& state, const Fail& fail)
{
    if (!isWhole(state.tries) || !isWhole(state.correctionsFound) || state.correctionsFound < 0) {
        fail("tries or correctionsFound is no whole number of 0 or more");
    }
    // Together with the test for a negative correctionsFound this also rules out negative tries:
    // -1 tries would lie below 0 corrections.
    if (state.tries < state.correctionsFound) {
        fail("tries " + std::to_string(state.tries) + " below correctionsFound " +
             std::to_string(state.correctionsFound));
    }
    const BoxCursor& box = state.cursor;
    // Row 0 with column 0 stands for a box not yet placed. Only the pair is excused: row 0 with
    // column 5 is reported.
    const bool unset = box.row == 0 && box.column == 0;
    if (!unset && (!isWhole(box.row) || !isWhole(box.column) || box.row < kFirstTextRow ||
                   box.row > kLastBoxRow || box.column < 1 || box.column > kTextColumns)) {
        fail("the box stands at row " + std::to_string(box.row) + ", column " + std::to_string(box.column));
    }
    const Number chosen = state.chosenSlot;
    // The range is tested before the conversion to int and before any slot is looked up. 0 means
    // that no slot is chosen and passes without a look at the slots.
    if (!isWhole(chosen) || chosen < 0 || chosen > kSlotCount) {
        fail("chosenSlot is " + std::to_string(chosen));
    } else if (chosen >= 1) {
        checkChosenSlot(state, static_cast<int>(chosen), fail);
    }
}

void checkSlots(const LessonState& state, const Fail& fail)
{
    // The title of slot 1 decides for the whole set: with it empty, the other slots must be empty
    // too.
    const bool loaded = !state.slot(1).title.empty();
    for (int s = 1; s <= kSlotCount; ++s) {
        const TextSlot& slot = state.slot(s);
        const std::string where = "slot " + std::to_string(s) + ": ";
        if (!isWhole(slot.accuracy) || slot.accuracy < 0 || slot.accuracy > 100) {
            fail(where + "accuracy " + std::to_string(slot.accuracy));
        }
        if (slot.doneMark != kDoneMark && slot.accuracy != 0) {
            fail(where + "an accuracy without the done mark");
        }
        // Before the texts are loaded a slot must hold nothing, not even a mark. Afterwards a slot
        // beyond the catalogue has no text and accuracy 0 but must carry the done mark. The
        // continue below also keeps s - 1 within the catalogue.
        if (s > kCatalogueSize || !loaded) {
            const std::string mark = loaded ? kDoneMark : "";
            if (!slot.title.empty() || !slot.correctText.empty() || !slot.exerciseText.empty() ||
                !slot.workingText.empty() || slot.mistakeCount != 0 || slot.doneMark != mark ||
                slot.accuracy != 0) {
                fail(where + "an empty slot holds something");
            }
            continue;
        }
        checkFilledSlot(slot, kTextCatalogue[static_cast<std::size_t>(s - 1)], where, fail);
    }
}

std::optional<long> stopScreenScore(const Framebuffer& framebuffer, const LessonState& state,
                                    const Fail& fail)
{
    // The rows are joined without a break, so a label or number that runs over the end of a row is
    // still found in one piece.
    std::string rows;
    for (int r = 11; r <= 19; ++r) {
        rows += rowText(framebuffer, r);
    }
    const std::string label = "     SCORE: ";
    // Takes the last match, so the same words further up, for instance in a login, are not read as
    // the label.
    const std::size_t at = rows.rfind(label);
    if (at == std::string::npos) {
        // A login with control codes may have moved or overwritten the label, so its absence is a
        // failure only for a printable login.
        if (isPrintable(state.student(1).loginName)) {
            fail("the stop screen shows no score");
        }
        return std::nullopt;
    }
    // If only blanks follow the label the search gives npos, which min() turns into the end of the
    // text, so substr() gets a valid start and yields nothing.
    const std::size_t digits = std::min(rows.find_first_not_of(' ', at + label.size()), rows.size());
    // Takes the characters up to the next blank: in "     SCORE:   85 " they start at 14, the
    // blank is at 16, and "85" is read. Without a further blank the length becomes very large and
    // substr() stops at the end.
    const std::optional<int> score =
        decimalNumber(std::string_view(rows).substr(digits, rows.find(' ', digits) - digits), 3);
    if (!score) {
        fail("the stop screen's score is no number");
        return std::nullopt;
    }
    return *score;
}

// The result says whether the catalogue's texts are all done and does not depend on any failure
// reported on the way.
bool checkScoreFile(const WrittenScoreFile& file, const LessonState& state, const Fail& fail)
{
    const Student& student = state.student(1);
    std::string name;
    // The name is the last character of the section, six characters of the login at most, and the
    // ending: section "7B" with login "STUDENT1" gives "BSTUDEN.QV7". The test is needed because
    // back() must not be called on an empty string.
    if (!student.classSection.empty()) {
        name += student.classSection.back();
    }
    name += student.loginName.substr(0, 6) + ".QV7";
    const std::string& diskName = file.diskName;
    if (diskName.empty() || diskName.find('/') != std::string::npos || diskName == "." || diskName == "..") {
        fail("the score file \"" + diskName + "\" is not in the current directory");
    }
    if (diskName != diskFileName(name)) {
        fail("the score file is named \"" + diskName + "\"");
    }
    if (file.content.compare(0, name.size(), name) != 0) {
        fail("line 1 of the score file does not begin with its name");
    }

    long score = 0;
    for (int s = 1; s <= kScoredSlots; ++s) {
        score += static_cast<long>(state.slot(s).accuracy);
    }
    const ParsedScoreFile parsed = parseScoreFile(file.content);
    // Without a student the parser must give no record and must say so in its problem text; any
    // other outcome is reported.
    if (state.studentCount == 0) {
        if (parsed.record || parsed.problem.find("no student") == std::string::npos) {
            fail("a score file without a student reads as \"" + parsed.problem + "\"");
        }
    } else if (!parsed.record) {
        fail("the report reads no score file: " + parsed.problem);
    } else {
        checkStudent(*parsed.record, state, score, file.stopScore, fail);
    }
    // Line 2 ends in the score, as the display form writes it.
    const std::size_t line2 = file.content.find("\r\n");
    const std::size_t line2End = line2 == std::string::npos ? line2 : file.content.find("\r\n", line2 + 2);
    // The blanks on both sides keep a longer number from passing: a line ending in " 185 " does
    // not match " 85 ".
    const std::string scoreEnd = " " + std::to_string(score) + " ";
    if (line2End == std::string::npos || line2End < line2 + 2 + scoreEnd.size() ||
        file.content.compare(line2End - scoreEnd.size(), scoreEnd.size(), scoreEnd) != 0) {
        fail("line 2 of the score file does not end in the score " + std::to_string(score));
    }

    // Stops at the catalogue's size, because the slots beyond it carry the done mark as soon as
    // the texts are loaded and say nothing about the student's work.
    bool allDone = true;
    for (int s = 1; s <= kCatalogueSize; ++s) {
        allDone = allDone && state.slot(s).doneMark == kDoneMark;
    }
    return allDone;
}
