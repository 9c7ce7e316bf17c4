// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc_keys.h"
#include "support/lesson_keys.h"

// A text finished in a lesson: its slot and the wrong answers given first.
struct FinishedText {
    int slot = 1;
    int wrongTries = 0;
};

struct LessonRun {
    std::string login;
    std::string section;
    CalendarTime clock;
    std::vector<FinishedText> texts;
};

// The score file that the real lesson writes for a student who logs in,
// finishes the texts and presses F10 at the menu: its disk name and bytes.
inline std::pair<std::string, std::string> scoreFileOfLesson(const LessonRun& lesson,
                                                             const ClassTexts& classTexts = {})
{
    LessonDriver run;
    run.m.clock.advances = false;
    run.m.clock.start = lesson.clock;
    run.classTexts = classTexts;
    loginAs(run, lesson.login, lesson.section);
    for (const FinishedText& text : lesson.texts) {
        finishText(run, text.slot, text.wrongTries);
    }
    endTheLesson(run);
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
    EXPECT_EQ(run.m.files.files.size(), 1u);
    return *run.m.files.files.begin();
}

// The score file of a lesson ended by F10 pressed while the login was typed,
// which takes effect when the entry ends and before the login is cut; or by
// F10 on the title screen.
inline std::pair<std::string, std::string> scoreFileOfLessonEndedEarly(const std::string& typedLogin,
                                                                       bool atTitleScreen = false)
{
    LessonDriver run;
    run.m.clock.advances = false;
    run.waitFor("PRESS S TO START THE LESSON");
    if (!atTitleScreen) {
        run.type("S").waitFor("? ").type(typedLogin).press(scanKey(kScanF10)).type("\r");
    } else {
        run.press(scanKey(kScanF10));
    }
    enterAtTheStopScreen(run);
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.m.files.files.size(), 1u);
    return *run.m.files.files.begin();
}

// A file as the lesson wrote it before lines 2 to 12 were always filled: 0 on
// line 2 and empty report lines.
inline std::string asAnOlderFile(const std::string& file)
{
    std::string older = file.substr(0, file.find("\r\n") + 2) + "SCORE=         0 \r\n";
    for (int line = 3; line <= 12; ++line) {
        older += "\r\n";
    }
    return older;
}

// A folder of its own under the temporary directory, removed with all it holds.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-report-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << name;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};
