// SPDX-License-Identifier: GPL-3.0-or-later
// The zip of the class's files, read back by the tools a teacher has.
#include "server/zip_archive.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

std::vector<ArchivedFile> tinyFiles(std::size_t count)
{
    std::vector<ArchivedFile> files;
    files.reserve(count);
    for (std::size_t file = 0; file < count; ++file) {
        files.push_back({"earlier/F" + std::to_string(file) + ".QV7", std::to_string(file * 7)});
    }
    return files;
}

// Each archive through unzip's test, zipinfo's count of its entries and
// Python's reader, which checks every entry's name, bytes and checksum.
TEST(ZipArchive, IsReadWholeBelowAndPast65535Entries)
{
    if (std::system("unzip -v >/dev/null 2>&1") != 0 || std::system("python3 -c '' 2>/dev/null") != 0) {
        GTEST_SKIP() << "unzip or python3 is missing";
    }
    const fs::path folder = fs::current_path() / "zip_archives";
    fs::create_directories(folder);
    for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{65535}, std::size_t{65537}}) {
        const std::string path = (folder / ("files" + std::to_string(count) + ".zip")).string();
        writeFile(path, zipArchive(tinyFiles(count)));
        // unzip says an empty archive is empty, with a status of its own.
        if (count > 0) {
            EXPECT_EQ(std::system(("unzip -tqq '" + path + "'").c_str()), 0) << count;
        }
        // The count its end records give, where a 16-bit count would wrap.
        const std::string counted =
            "zipinfo -h '" + path + "' | grep -q 'number of entries: " + std::to_string(count) + "$'";
        EXPECT_EQ(std::system(counted.c_str()), 0) << count;
        const std::string check =
            "python3 -c \"import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "names = z.namelist()\n"
            "assert len(names) == int(sys.argv[2]), len(names)\n"
            "assert z.testzip() is None\n"
            "for n, name in enumerate(names):\n"
            "    assert name == 'earlier/F%d.QV7' % n, name\n"
            "    assert z.read(name) == str(n * 7).encode(), name\n"
            "\" '" +
            path + "' " + std::to_string(count);
        EXPECT_EQ(std::system(check.c_str()), 0) << count;
    }
}

}  // namespace
