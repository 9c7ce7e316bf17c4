// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/class_figures.h"
#include "report/roster.h"

// A roster beside the files: a file's student is on the roster when a line
// has its section and its login, compared code for code (capitals and small
// letters distinct, as the lesson compares them).
struct RosterView {
    std::string name;  // the roster's file, as the report names it
    std::size_t rosterStudents = 0;
    std::vector<RosterStudent> students;    // the roster's, in its order
    std::vector<RosterStudent> notYetDone;  // on the roster, without a file
    struct Stranger {
        std::size_t student;  // in ClassReport::students
        // A roster line it may stand for: the same login in another section,
        // or in other capitals ("KIM in OPA"); empty when none.
        std::string near;
    };
    std::vector<Stranger> notOnRoster;
    std::vector<bool> onRoster;  // for each student
};

// The students of the rows by the roster's lines.
RosterView rosterView(std::string name, const std::vector<RosterStudent>& roster,
                      const std::vector<ScoreFileRow>& rows, const std::vector<StudentFiles>& students);
