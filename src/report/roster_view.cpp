// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/roster_view.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "report/escaped_text.h"

namespace {

using StudentKey = std::pair<std::string, std::string>;  // section, login

// The roster's line that a file not on it may stand for.
std::string nearLine(const std::vector<RosterStudent>& roster, const ScoreRecord& record)
{
    // Called for a student whose section and login together are not on the roster, so a line with
    // the same login must be in another section.
    const auto sameLogin = std::find_if(roster.begin(), roster.end(), [&](const RosterStudent& student) {
        return student.login == record.login;
    });
    // For a file of "kim" in OPA, the line "KIM OPA" gives "KIM in OPA". The section is not
    // compared, so the line may be of another one.
    const auto otherCapitals = std::find_if(roster.begin(), roster.end(), [&](const RosterStudent& student) {
        return smallLetters(student.login) == smallLetters(record.login);
    });
    // The exact login wins even when a line in other capitals comes earlier in the roster.
    const auto found = sameLogin != roster.end() ? sameLogin : otherCapitals;
    if (found == roster.end()) {
        return {};
    }
    return shownName(found->login) + " in " + shownName(found->section);
}

}  // namespace

RosterView rosterView(std::string name, const std::vector<RosterStudent>& roster,
                      const std::vector<ScoreFileRow>& rows, const std::vector<StudentFiles>& students)
{
    RosterView view;
    view.name = std::move(name);
    view.rosterStudents = roster.size();
    view.students = roster;
    std::set<StudentKey> onRoster;
    for (const RosterStudent& student : roster) {
        onRoster.insert({student.section, student.login});
    }
    std::set<StudentKey> withFiles;
    for (std::size_t s = 0; s < students.size(); ++s) {
        // All of a student's files share one section and login here, so the first row stands for
        // them.
        const ScoreRecord& record = rows[students[s].firstRow].record;
        const StudentKey key{record.section, record.login};
        withFiles.insert(key);
        // One entry is added for each student, in order, so `onRoster` has the same indexes as
        // `students`.
        view.onRoster.push_back(onRoster.count(key) > 0);
        if (!view.onRoster.back()) {
            view.notOnRoster.push_back({s, nearLine(roster, record)});
        }
    }
    for (const RosterStudent& student : roster) {
        // The same test turned round: roster lines that no file's student matched.
        if (withFiles.count({student.section, student.login}) == 0) {
            view.notYetDone.push_back(student);
        }
    }
    // Sorts only this list, by section and then login; `view.students` stays in the roster's
    // order.
    std::sort(view.notYetDone.begin(), view.notYetDone.end(),
              [](const RosterStudent& a, const RosterStudent& b) {
                  return std::tie(a.section, a.login) < std::tie(b.section, b.login);
              });
    return view;
}
