// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/folder_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "score_file/score_file_name.h"
#include "server/score_files.h"
#include "server/server_process.h"
#include "server/store_keeping.h"

namespace {

namespace fs = std::filesystem;

// Gives the path of a folder that does not exist: store.open() makes it, and tests that need files
// there beforehand create it themselves.
std::string freshFolder(const std::string& name)
{
    const std::string folder = (fs::current_path() / "store_folders" / name).string();
    fs::remove_all(folder);
    return folder;
}

// The name comes from the login and section on line 1, never from the name the
// device kept the file under, and the file is kept as it was sent.
TEST(FolderStore, ChoosesTheNameByTheStudentOnLineOne)
{
    const std::string bardox = scoreFileOf("BARDOX.0");
    const std::string later = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    const std::string other = scoreFileOf("BARDOX.1");
    std::string numberedOnTheDevice = later;
    numberedOnTheDevice.replace(0, 12, "ABARDOX3.QV7");
    const std::string nobody = scoreFileOf("", "");
    struct Case {
        std::string what;
        std::map<std::string, std::string> existing;
        std::string upload;
        KeptScore::Outcome outcome;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"an empty folder", {}, bardox, KeptScore::Outcome::stored, "ABARDOX.QV7"},
        {"this student's earlier file",
         {{"ABARDOX.QV7", bardox}},
         later,
         KeptScore::Outcome::stored,
         "ABARDOX.QV7"},
        {"the same bytes again",
         {{"ABARDOX.QV7", bardox}},
         bardox,
         KeptScore::Outcome::alreadyKept,
         "ABARDOX.QV7"},
        {"another student's file",
         {{"ABARDOX.QV7", other}},
         bardox,
         KeptScore::Outcome::stored,
         "ABARDOX1.QV7"},
        {"a file that is no score file",
         {{"ABARDOX.QV7", "junk"}},
         bardox,
         KeptScore::Outcome::stored,
         "ABARDOX1.QV7"},
        {"this student's file at 2",
         {{"ABARDOX.QV7", other}, {"ABARDOX2.QV7", bardox}},
         later,
         KeptScore::Outcome::stored,
         "ABARDOX2.QV7"},
        {"small letters", {}, scoreFileOf("bardox.0"), KeptScore::Outcome::stored, "ABARDOX.QV7"},
        {"numbered on the device", {}, numberedOnTheDevice, KeptScore::Outcome::stored, "ABARDOX.QV7"},
        {"numbered on the device, its own file here",
         {{"ABARDOX.QV7", bardox}},
         numberedOnTheDevice,
         KeptScore::Outcome::stored,
         "ABARDOX.QV7"},
        {"a blank login beside a lesson ended on its title screen",
         {{".QV7", titleScreenFileOf()}, {"_.QV7", titleScreenFileOf()}},
         nobody,
         KeptScore::Outcome::stored,
         "_1.QV7"},
        {"a login that starts with a dot",
         {},
         scoreFileOf(".HIDDEN", ""),
         KeptScore::Outcome::stored,
         "_HIDDE.QV7"},
    };
    for (const Case& c : cases) {
        const std::string folder = freshFolder("choice");
        FolderStore store(folder);
        ASSERT_EQ(store.open(), "");
        for (const auto& [name, bytes] : c.existing) {
            std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        }
        const KeptScore kept = keep(store, c.upload);
        EXPECT_EQ(kept.outcome, c.outcome) << c.what << ": " << kept.error;
        EXPECT_EQ(kept.name, c.name) << c.what;
        EXPECT_EQ(readFile(folder + "/" + c.name), c.upload) << c.what;
        for (const auto& [name, bytes] : c.existing) {
            if (name != c.name) {
                EXPECT_EQ(readFile(folder + "/" + name), bytes) << c.what << ": " << name;
            }
        }
    }
}

TEST(FolderStore, KeepsTheReplacedFileInEarlierWithItsDateAndTime)
{
    const std::string folder = freshFolder("replaced");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0", "OPA", "10:05:27", 50);
    const std::string second = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    ASSERT_EQ(keep(store, first).outcome, KeptScore::Outcome::stored);
    ASSERT_EQ(keep(store, second).outcome, KeptScore::Outcome::stored);
    const std::map<std::string, std::string> expected = {
        {"ABARDOX.QV7", second}, {"earlier", "(folder)"}, {"earlier/ABARDOX 2000-03-14 10-05-27.QV7", first}};
    EXPECT_EQ(folderContents(folder), expected);
    ASSERT_EQ(store.earlier().rows.size(), 1u);
    EXPECT_EQ(store.earlier().rows[0].fileName, "earlier/ABARDOX 2000-03-14 10-05-27.QV7");
    EXPECT_EQ(store.bytesOf("earlier/ABARDOX 2000-03-14 10-05-27.QV7"), first);
}

// Logins that schools hand out share their first six letters: every student
// of the section still has a latest file of its own in the folder, found again
// for the next lesson, and the report counts every one.
TEST(FolderStore, EveryStudentOfASectionHasANameOfItsOwn)
{
    const std::string folder = freshFolder("room7b");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (int pupil = 1; pupil <= 30; ++pupil) {
        const std::string login = std::string("ROOM7B") + (pupil < 10 ? "0" : "") + std::to_string(pupil);
        first.push_back(scoreFileOf(login, "OPB", "09:00:00", pupil));
        second.push_back(scoreFileOf(login, "OPB", "10:00:00", pupil + 50));
    }
    // The first lessons arrive together, the second one by one.
    const std::vector<KeptScore> kept = keepAll(store, first);
    std::set<std::string> names;
    for (std::size_t pupil = 0; pupil < kept.size(); ++pupil) {
        ASSERT_EQ(kept[pupil].outcome, KeptScore::Outcome::stored) << pupil << ": " << kept[pupil].error;
        EXPECT_EQ(readFile(folder + "/" + kept[pupil].name), first[pupil]);
        EXPECT_TRUE(kept[pupil].name.starts_with("B")) << kept[pupil].name;
        EXPECT_LE(kept[pupil].name.size(), 12u) << kept[pupil].name;
        names.insert(kept[pupil].name);
    }
    EXPECT_EQ(names.size(), 30u);
    EXPECT_TRUE(names.count("BROOM7B.QV7") == 1 && names.count("BROOM7B9.QV7") == 1);
    for (std::size_t pupil = 0; pupil < second.size(); ++pupil) {
        const KeptScore again = keep(store, second[pupil]);
        EXPECT_EQ(again.outcome, KeptScore::Outcome::stored) << pupil << ": " << again.error;
        EXPECT_EQ(again.name, kept[pupil].name) << pupil;
    }
    EXPECT_EQ(store.latest().rows.size(), 30u);
    EXPECT_EQ(store.earlier().rows.size(), 30u);
}

// Only when the numbered and the hashed names all hold other students' files
// does a file go to earlier/ alone; sent again, it is found there.
TEST(FolderStore, KeepsAFileThatFindsNoNameInEarlier)
{
    const std::string folder = freshFolder("taken");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    std::vector<std::string> names;
    const std::optional<ScoreFileChoice> none =
        chooseScoreFileName("ABARDOX.QV7", "BARDOX.0OPA", [&](const std::string& name) {
            names.push_back(name);
            return std::optional<std::string>("taken");
        });
    ASSERT_FALSE(none);
    for (const std::string& name : names) {
        std::ofstream(folder + "/" + name, std::ios::binary) << scoreFileOf("BARDOX.9");
    }
    const std::string file = scoreFileOf("BARDOX.0");
    const KeptScore kept = keep(store, file);
    EXPECT_EQ(kept.outcome, KeptScore::Outcome::foundNoName) << kept.error;
    EXPECT_EQ(kept.name, "earlier/ABARDOX 2000-03-14 10-05-27.QV7");
    EXPECT_EQ(readFile(folder + "/" + kept.name), file);
    EXPECT_EQ(keep(store, file).outcome, KeptScore::Outcome::alreadyKept);
    EXPECT_EQ(folderContents(folder).size(), names.size() + 2);
}

// The latest is the lesson of the latest date and time on line 1, whatever
// order the lessons arrive in; an older one goes to earlier/ as it arrives.
TEST(FolderStore, TheLatestIsTheLessonOfTheLatestDateAndTime)
{
    const std::string folder = freshFolder("latest");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::string march15 = scoreFileOf("BARDOX.0", "OPA", "08:00:00", 90, "03-15-2027");
    const std::string march14 = scoreFileOf("BARDOX.0", "OPA", "23:00:00", 50, "03-14-2027");
    const std::string december = scoreFileOf("BARDOX.0", "OPA", "09:00:00", 70, "12-01-2026");
    ASSERT_EQ(keep(store, march15).outcome, KeptScore::Outcome::stored);
    const KeptScore older = keep(store, march14);
    EXPECT_EQ(older.outcome, KeptScore::Outcome::storedEarlier) << older.error;
    EXPECT_EQ(older.name, "earlier/ABARDOX 2027-03-14 23-00-00.QV7");
    // Each sent again changes nothing.
    for (const std::string& again : {march15, march14}) {
        EXPECT_EQ(keep(store, again).outcome, KeptScore::Outcome::alreadyKept);
    }
    // In one group, too, the order of arrival does not decide.
    const std::string april = scoreFileOf("BARDOX.0", "OPA", "08:00:00", 100, "04-01-2027");
    for (const KeptScore& kept : keepAll(store, {april, december})) {
        EXPECT_NE(kept.outcome, KeptScore::Outcome::failed) << kept.error;
    }
    const std::map<std::string, std::string> expected = {
        {"ABARDOX.QV7", april},
        {"earlier", "(folder)"},
        {"earlier/ABARDOX 2026-12-01 09-00-00.QV7", december},
        {"earlier/ABARDOX 2027-03-14 23-00-00.QV7", march14},
        {"earlier/ABARDOX 2027-03-15 08-00-00.QV7", march15}};
    EXPECT_EQ(folderContents(folder), expected);
}

// Lessons of one date and time take the next copy's name, found once from the
// disk by a store opened again, and past copies another program made
// meanwhile; a copy sent again is found.
TEST(FolderStore, NumbersCopiesOfOneDateAndTimeOnwards)
{
    const std::string folder = freshFolder("copies");
    std::vector<std::string> lessons;
    for (int accuracy = 10; accuracy <= 60; accuracy += 10) {
        lessons.push_back(scoreFileOf("BARDOX.0", "OPA", "10:05:27", accuracy));
    }
    const auto copy = [](int number) {
        return "earlier/ABARDOX 2000-03-14 10-05-27" +
               (number == 1 ? std::string() : " (" + std::to_string(number) + ")") + ".QV7";
    };
    {
        FolderStore store(folder);
        ASSERT_EQ(store.open(), "");
        for (std::size_t lesson = 0; lesson < 3; ++lesson) {
            ASSERT_EQ(keep(store, lessons[lesson]).outcome, KeptScore::Outcome::stored);
        }
    }
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    ASSERT_EQ(keep(store, lessons[3]).outcome, KeptScore::Outcome::stored);
    const std::string others = scoreFileOf("BARDOX.9");
    writeFile(folder + "/" + copy(4), others);
    writeFile(folder + "/" + copy(5), others);
    ASSERT_EQ(keep(store, lessons[4]).outcome, KeptScore::Outcome::stored);
    ASSERT_EQ(keep(store, lessons[5]).outcome, KeptScore::Outcome::stored);
    EXPECT_EQ(keep(store, lessons[1]).name, copy(2));
    const std::map<std::string, std::string> expected = {
        {"ABARDOX.QV7", lessons[5]}, {"earlier", "(folder)"}, {copy(1), lessons[0]},
        {copy(2), lessons[1]},       {copy(3), lessons[2]},   {copy(4), others},
        {copy(5), others},           {copy(6), lessons[3]},   {copy(7), lessons[4]}};
    EXPECT_EQ(folderContents(folder), expected);
}

// With `earlier` a plain file, a file that would move there fails with the
// reason and ends; the latest stays, and other students are kept.
TEST(FolderStore, EarlierThatIsAPlainFileFailsOnlyWhatNeedsIt)
{
    const std::string folder = freshFolder("earlier_file");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0", "OPA", "10:05:27", 50);
    ASSERT_EQ(keep(store, first).outcome, KeptScore::Outcome::stored);
    std::ofstream(folder + "/earlier") << "notes";
    for (const std::string& upload :
         {scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90), scoreFileOf("BARDOX.0", "OPA", "09:00:00", 10)}) {
        const KeptScore kept = keep(store, upload);
        EXPECT_EQ(kept.outcome, KeptScore::Outcome::failed);
        EXPECT_NE(kept.error.find("earlier in the class's folder is not a folder"), std::string::npos)
            << kept.error;
    }
    EXPECT_EQ(keep(store, scoreFileOf("KID100")).outcome, KeptScore::Outcome::stored);
    EXPECT_EQ(readFile(folder + "/ABARDOX.QV7"), first);
    EXPECT_EQ(readFile(folder + "/earlier"), "notes");
}

// Past the folder's limits a file is refused with the reason, counted from the
// disk by a store opened again; what is there already is still found.
TEST(FolderStore, RefusesFilesPastTheFoldersLimits)
{
    const std::string folder = freshFolder("limits");
    const std::string first = scoreFileOf("KID100");
    {
        FolderStore store(folder, {3, 1 << 20});
        ASSERT_EQ(store.open(), "");
        ASSERT_EQ(keep(store, first).outcome, KeptScore::Outcome::stored);
        ASSERT_EQ(keep(store, scoreFileOf("KID101")).outcome, KeptScore::Outcome::stored);
        ASSERT_EQ(keep(store, scoreFileOf("KID101", "OPA", "11:00:00")).outcome, KeptScore::Outcome::stored);
        const KeptScore full = keep(store, scoreFileOf("KID102"));
        EXPECT_EQ(full.outcome, KeptScore::Outcome::noRoom);
        EXPECT_EQ(full.error, "the class's folder holds 3 files, the most it takes");
    }
    FolderStore store(folder, {3, 1 << 20});
    ASSERT_EQ(store.open(), "");
    EXPECT_EQ(keep(store, scoreFileOf("KID100", "OPA", "11:00:00")).outcome, KeptScore::Outcome::noRoom);
    EXPECT_EQ(keep(store, first).outcome, KeptScore::Outcome::alreadyKept);
    FolderStore bytes(folder, {100, 3 * first.size() + 10});
    ASSERT_EQ(bytes.open(), "");
    EXPECT_EQ(keep(bytes, scoreFileOf("KID103")).outcome, KeptScore::Outcome::noRoom);
    EXPECT_EQ(folderContents(folder).size(), 4u);
}

// Files kept together land as if kept one after another: the same student's
// second lesson replaces the first, which goes to earlier/; another student of
// the same name takes the next number; the same bytes twice are one file.
TEST(FolderStore, KeepsAGroupAsIfOneAfterAnother)
{
    const std::string folder = freshFolder("group");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0");
    const std::string second = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    const std::string other = scoreFileOf("BARDOX.1");
    const std::string kid = scoreFileOf("KID100");
    const std::vector<KeptScore> kept = keepAll(store, {first, other, second, kid, kid});
    const std::vector<std::pair<KeptScore::Outcome, std::string>> expected = {
        {KeptScore::Outcome::stored, "ABARDOX.QV7"},
        {KeptScore::Outcome::stored, "ABARDOX1.QV7"},
        {KeptScore::Outcome::stored, "ABARDOX.QV7"},
        {KeptScore::Outcome::stored, "AKID100.QV7"},
        {KeptScore::Outcome::alreadyKept, "AKID100.QV7"}};
    ASSERT_EQ(kept.size(), expected.size());
    for (std::size_t file = 0; file < kept.size(); ++file) {
        EXPECT_EQ(kept[file].outcome, expected[file].first) << file << ": " << kept[file].error;
        EXPECT_EQ(kept[file].name, expected[file].second) << file;
    }
    const std::map<std::string, std::string> folderHolds = {
        {"ABARDOX.QV7", second},
        {"ABARDOX1.QV7", other},
        {"AKID100.QV7", kid},
        {"earlier", "(folder)"},
        {"earlier/ABARDOX 2000-03-14 10-05-27.QV7", first}};
    EXPECT_EQ(folderContents(folder), folderHolds);
}

// A group of students of their own names shares one sync of the folder.
TEST(FolderStore, SyncsTheFolderOnceForAGroup)
{
    const std::string folder = freshFolder("one_sync");
    std::vector<std::string> synced;
    FolderStore store(folder, {}, [&](const std::string& path) {
        synced.push_back(path);
        return syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    std::vector<std::string> files;
    for (int kid = 100; kid < 130; ++kid) {
        files.push_back(scoreFileOf("KID" + std::to_string(kid)));
    }
    const std::vector<KeptScore> kept = keepAll(store, files);
    for (std::size_t file = 0; file < files.size(); ++file) {
        EXPECT_EQ(kept[file].outcome, KeptScore::Outcome::stored) << file << ": " << kept[file].error;
        EXPECT_EQ(readFile(folder + "/" + kept[file].name), files[file]) << file;
    }
    EXPECT_EQ(synced, std::vector<std::string>{folder});
    // A group that goes to earlier/ alone (a new earlier/ in the folder) is synced too.
    synced.clear();
    const std::vector<KeptScore> older = keepAll(store, {scoreFileOf("KID100", "OPA", "09:00:00", 1)});
    EXPECT_EQ(older[0].outcome, KeptScore::Outcome::storedEarlier) << older[0].error;
    EXPECT_EQ(synced, std::vector<std::string>{folder});
}

// A sync that fails fails every file that waited for it, not only the last;
// once the disk syncs again, each is kept when it is sent again.
TEST(FolderStore, AFailedSyncFailsEveryFileOfItsGroup)
{
    const std::string folder = freshFolder("failed_sync");
    int syncError = 0;
    FolderStore store(folder, {}, [&](const std::string& path) {
        return syncError != 0 ? FileResult{syncError} : syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0");
    ASSERT_EQ(keep(store, first).outcome, KeptScore::Outcome::stored);
    ASSERT_EQ(keep(store, scoreFileOf("KID101")).outcome, KeptScore::Outcome::stored);
    // A replacing file, a new one, and one kept before whose answer may have been lost.
    const std::vector<std::string> group = {scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90),
                                            scoreFileOf("KID100"), scoreFileOf("KID101")};
    syncError = EIO;
    for (const KeptScore& kept : keepAll(store, group)) {
        EXPECT_EQ(kept.outcome, KeptScore::Outcome::failed) << kept.name;
        EXPECT_EQ(kept.error, std::strerror(EIO)) << kept.name;
    }
    syncError = ENOSPC;
    for (const KeptScore& kept : keepAll(store, group)) {
        EXPECT_EQ(kept.outcome, KeptScore::Outcome::noRoom) << kept.name;
    }
    syncError = 0;
    for (const KeptScore& kept : keepAll(store, group)) {
        EXPECT_TRUE(kept.outcome == KeptScore::Outcome::stored ||
                    kept.outcome == KeptScore::Outcome::alreadyKept)
            << kept.name << ": " << kept.error;
    }
    EXPECT_EQ(readFile(folder + "/ABARDOX.QV7"), group[0]);
    EXPECT_EQ(readFile(folder + "/AKID100.QV7"), group[1]);
    EXPECT_EQ(readFile(folder + "/AKID101.QV7"), group[2]);
    EXPECT_EQ(readFile(folder + "/earlier/ABARDOX 2000-03-14 10-05-27.QV7"), first);
}

// A free name that another program takes while a group is written (the
// desktop, for another student of the name) is left to it: the file goes to
// the next free name.
TEST(FolderStore, LeavesAFreeNameTakenMeanwhile)
{
    const std::string folder = freshFolder("taken_meanwhile");
    const std::string desktops = scoreFileOf("KID100X");
    FolderStore store(folder, {}, [&](const std::string& path) {
        // Synced once the replaced file is linked into earlier/, before the writes.
        if (path.ends_with("/earlier")) {
            writeFile(folder + "/AKID100.QV7", desktops);
        }
        return syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    ASSERT_EQ(keep(store, scoreFileOf("BARDOX.0")).outcome, KeptScore::Outcome::stored);
    const std::vector<KeptScore> kept =
        keepAll(store, {scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90), scoreFileOf("KID100")});
    EXPECT_EQ(kept[1].outcome, KeptScore::Outcome::stored) << kept[1].error;
    EXPECT_EQ(kept[1].name, "AKID1001.QV7");
    EXPECT_EQ(readFile(folder + "/AKID100.QV7"), desktops);
    EXPECT_EQ(readFile(folder + "/AKID1001.QV7"), scoreFileOf("KID100"));
}

// The leftovers are written before open(), which clears them in the folder and in earlier/. They
// have a dot in front and .tmp at the end; ABARDOX.QV7 stays, though "kept" is no score file's
// content either.
TEST(FolderStore, OpeningRemovesWhatACutWriteLeft)
{
    const std::string folder = freshFolder("leftovers");
    fs::create_directories(folder + "/earlier");
    std::ofstream(folder + "/.ABARDOX.QV7.a1b2c3.tmp") << "cut";
    std::ofstream(folder + "/earlier/.ABARDOX.QV7.d4e5f6.tmp") << "cut";
    std::ofstream(folder + "/ABARDOX.QV7") << "kept";
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::map<std::string, std::string> expected = {{"ABARDOX.QV7", "kept"}, {"earlier", "(folder)"}};
    EXPECT_EQ(folderContents(folder), expected);
}

TEST(FolderStore, GivesOnlyScoreFilesOfTheFolder)
{
    const std::string folder = freshFolder("downloads");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    std::ofstream(folder + "/ABARDOX.QV7") << "kept";
    std::ofstream(folder + "/.teacher-key") << "secret";
    EXPECT_EQ(store.bytesOf("ABARDOX.QV7"), "kept");
    // The path ../downloads/ABARDOX.QV7 leads back to the very file that is there, so it is the
    // form of the name that is refused, not a missing file. An empty optional tells this from an
    // empty file.
    for (const char* name : {".teacher-key", "../downloads/ABARDOX.QV7", "earlier/../ABARDOX.QV7", "",
                             "earlier/", "/etc/passwd", ".QV7"}) {
        EXPECT_EQ(store.bytesOf(name), std::nullopt) << name;
    }
}

}  // namespace
