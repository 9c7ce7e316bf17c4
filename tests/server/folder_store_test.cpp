// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/folder_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/score_files.h"
#include "server/server_process.h"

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

TEST(FolderStore, ChoosesTheNameByTheStudentOnLineOne)
{
    const std::string bardox = scoreFileOf("BARDOX.0");
    // This is the same student with another time and accuracy; the next one shares the first six
    // letters, and so the file name, but not the login.
    const std::string later = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    const std::string other = scoreFileOf("BARDOX.1");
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
         {{"ABARDOX.QV7", other}, {"ABARDOX2.QV7", "ABARDOX2.QV7 " + bardox.substr(13)}},
         later,
         KeptScore::Outcome::stored,
         "ABARDOX2.QV7"},
        {"small letters", {}, scoreFileOf("bardox.0"), KeptScore::Outcome::stored, "ABARDOX.QV7"},
    };
    for (const Case& c : cases) {
        const std::string folder = freshFolder("choice");
        FolderStore store(folder);
        ASSERT_EQ(store.open(), "");
        for (const auto& [name, bytes] : c.existing) {
            // The temporary stream closes at the end of the statement, so the bytes are in the
            // file before keep looks.
            std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        }
        const KeptScore kept = store.keep(c.upload);
        EXPECT_EQ(kept.outcome, c.outcome) << c.what << ": " << kept.error;
        EXPECT_EQ(kept.name, c.name) << c.what;
        // Line 1 names the file where it is, when that is another name than its own.
        std::string expected = c.upload;
        if (c.name != "ABARDOX.QV7") {
            expected.replace(0, c.name.size(), c.name);
        }
        EXPECT_EQ(readFile(folder + "/" + c.name), expected) << c.what;
    }
}

TEST(FolderStore, KeepsTheReplacedFileInEarlierWithItsDateAndTime)
{
    const std::string folder = freshFolder("replaced");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0", "OPA", "10:05:27", 50);
    const std::string second = scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90);
    ASSERT_EQ(store.keep(first).outcome, KeptScore::Outcome::stored);
    ASSERT_EQ(store.keep(second).outcome, KeptScore::Outcome::stored);
    const std::map<std::string, std::string> expected = {
        {"ABARDOX.QV7", second}, {"earlier", "(folder)"}, {"earlier/ABARDOX 2000-03-14 10-05-27.QV7", first}};
    // folderContents lists a folder as an entry of its own with the text (folder), so earlier
    // counts beside the file in it.
    EXPECT_EQ(folderContents(folder), expected);
    ASSERT_EQ(store.earlier().rows.size(), 1u);
    // The listed name carries the earlier/ in front, and bytesOf takes it back in the same form.
    EXPECT_EQ(store.earlier().rows[0].fileName, "earlier/ABARDOX 2000-03-14 10-05-27.QV7");
    EXPECT_EQ(store.bytesOf("earlier/ABARDOX 2000-03-14 10-05-27.QV7"), first);
}

TEST(FolderStore, KeepsAFileThatFindsNoNameInEarlier)
{
    const std::string folder = freshFolder("taken");
    FolderStore store(folder);
    ASSERT_EQ(store.open(), "");
    // Takes all ten names, the plain one and 1 to 9, for another student, BARDOX.9.
    for (int number = 0; number <= 9; ++number) {
        const std::string name = number == 0 ? "ABARDOX.QV7" : "ABARDOX" + std::to_string(number) + ".QV7";
        std::ofstream(folder + "/" + name, std::ios::binary) << scoreFileOf("BARDOX.9");
    }
    const std::string file = scoreFileOf("BARDOX.0");
    const KeptScore kept = store.keep(file);
    EXPECT_EQ(kept.outcome, KeptScore::Outcome::keptEarlier) << kept.error;
    EXPECT_EQ(kept.name, "earlier/ABARDOX 2000-03-14 10-05-27.QV7");
    EXPECT_EQ(readFile(folder + "/" + kept.name), file);
    // Sent again, it is found there and not kept twice.
    EXPECT_EQ(store.keep(file).outcome, KeptScore::Outcome::alreadyKept);
    // Ten files of the other student, the folder earlier and the one file in it.
    EXPECT_EQ(folderContents(folder).size(), 12u);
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
    // The order matters: second comes after other, so it must find first, kept moments ago in the
    // same call, and replace it.
    const std::vector<KeptScore> kept = store.keepAll({first, other, second, kid, kid});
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
        {"ABARDOX1.QV7", "ABARDOX1.QV7 " + other.substr(13)},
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
    // The store syncs through this function, which notes the path and then does the real sync.
    FolderStore store(folder, [&](const std::string& path) {
        synced.push_back(path);
        return syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    std::vector<std::string> files;
    for (int kid = 100; kid < 130; ++kid) {
        files.push_back(scoreFileOf("KID" + std::to_string(kid)));
    }
    const std::vector<KeptScore> kept = store.keepAll(files);
    for (std::size_t file = 0; file < files.size(); ++file) {
        EXPECT_EQ(kept[file].outcome, KeptScore::Outcome::stored) << file << ": " << kept[file].error;
        EXPECT_EQ(readFile(folder + "/" + kept[file].name), files[file]) << file;
    }
    // The list covers open() as well as the group, so one entry means one sync for all 30 files.
    EXPECT_EQ(synced, std::vector<std::string>{folder});
}

// A sync that fails fails every file that waited for it, not only the last;
// once the disk syncs again, each is kept when it is sent again.
TEST(FolderStore, AFailedSyncFailsEveryFileOfItsGroup)
{
    const std::string folder = freshFolder("failed_sync");
    // The lambda reads this through a reference, so the test can break and mend the disk while the
    // store is open.
    int syncError = 0;
    FolderStore store(folder, [&](const std::string& path) {
        return syncError != 0 ? FileResult{syncError} : syncFolder(path);
    });
    ASSERT_EQ(store.open(), "");
    const std::string first = scoreFileOf("BARDOX.0");
    ASSERT_EQ(store.keep(first).outcome, KeptScore::Outcome::stored);
    ASSERT_EQ(store.keep(scoreFileOf("KID101")).outcome, KeptScore::Outcome::stored);
    // A replacing file, a new one, and one kept before whose answer may have been lost.
    const std::vector<std::string> group = {scoreFileOf("BARDOX.0", "OPA", "11:00:00", 90),
                                            scoreFileOf("KID100"), scoreFileOf("KID101")};
    syncError = EIO;
    // KID101 was kept before with these very bytes and still has to fail: alreadyKept would
    // promise that it is on the disk, which no sync has confirmed this time.
    for (const KeptScore& kept : store.keepAll(group)) {
        EXPECT_EQ(kept.outcome, KeptScore::Outcome::failed) << kept.name;
        EXPECT_EQ(kept.error, std::strerror(EIO)) << kept.name;
    }
    syncError = 0;
    for (const KeptScore& kept : store.keepAll(group)) {
        // Both are right here, because a file may have reached its name before the sync failed.
        EXPECT_TRUE(kept.outcome == KeptScore::Outcome::stored ||
                    kept.outcome == KeptScore::Outcome::alreadyKept)
            << kept.name << ": " << kept.error;
    }
    EXPECT_EQ(readFile(folder + "/ABARDOX.QV7"), group[0]);
    EXPECT_EQ(readFile(folder + "/AKID100.QV7"), group[1]);
    EXPECT_EQ(readFile(folder + "/AKID101.QV7"), group[2]);
    // The failure in between must not cost the replaced lesson: it is in earlier/ after the second
    // try.
    EXPECT_EQ(readFile(folder + "/earlier/ABARDOX 2000-03-14 10-05-27.QV7"), first);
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
