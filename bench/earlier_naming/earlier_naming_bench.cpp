// SPDX-License-Identifier: GPL-3.0-or-later
// The time the class's store takes to keep an upload as earlier/ fills: one
// student's lessons, all of one date and time, each replacing the one before,
// which goes to earlier/ as the next copy of its name. Measured with earlier/
// empty, then in a store opened anew after EARLIER_FILES more copies were put
// there (100 000 by default); prints the median, p99 and worst of UPLOADS
// uploads each (2 000 by default), and the first upload after the opening.
//   earlier_naming FOLDER [EARLIER_FILES] [UPLOADS]
// FOLDER must not exist; it is left with the files for a look.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "score_file/score_file_name.h"
#include "server/folder_store.h"
#include "server/score_files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTime[] = "10:05:27";

// Lesson n of the student: the accuracies of texts 2 to 5 are n's digits in
// base 101, so that every lesson is another.
std::string lesson(long n)
{
    std::string file = scoreFileOf("BARDOX.0", "OPA", kTime, 0);
    for (int text = 2; text <= 5; ++text, n /= 101) {
        const std::string line = " " + std::to_string(text) + ". PERCENT ACCURACY:  0\r\n";
        file.replace(file.find(line), line.size(),
                     " " + std::to_string(text) + ". PERCENT ACCURACY:  " + std::to_string(n % 101) + "\r\n");
    }
    return file;
}

double milliseconds(Clock::duration time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

// Keeps each lesson as the server does (written, then synced); the times in ms.
std::vector<double> keepEach(FolderStore& store, long from, long count)
{
    std::vector<double> times;
    for (long n = from; n < from + count; ++n) {
        const Clock::time_point start = Clock::now();
        std::vector<KeptScore> kept = store.writeAll({lesson(n)});
        store.syncKept(kept);
        times.push_back(milliseconds(Clock::now() - start));
        if (kept[0].outcome != KeptScore::Outcome::stored) {
            std::fprintf(stderr, "lesson %ld: %s\n", n, kept[0].error.c_str());
            std::exit(1);
        }
    }
    return times;
}

void print(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1,
                              static_cast<std::size_t>(share * static_cast<double>(times.size())))];
    };
    std::printf("%-40s median %.3f ms, p99 %.3f ms, worst %.3f ms\n", what, at(0.5), at(0.99), times.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::filesystem::exists(argv[1])) {
        std::fprintf(stderr, "usage: %s NEW_FOLDER [EARLIER_FILES] [UPLOADS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const long earlierFiles = argc > 2 ? std::atol(argv[2]) : 100'000;
    const long uploads = argc > 3 ? std::atol(argv[3]) : 2'000;
    const FolderLimits roomy{10'000'000, std::uint64_t{1} << 40};
    {
        FolderStore store(folder, roomy);
        if (const std::string error = store.open(); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        print("earlier/ empty at first:", keepEach(store, 0, uploads));
    }
    // The copies an earlier term left, written without the store.
    const std::string earlier = folder + "/" + kEarlierFolder;
    for (long n = 0; n < earlierFiles; ++n) {
        const int copy = static_cast<int>(uploads + n);
        std::ofstream(earlier + "/" + earlierFileName("ABARDOX.QV7", "03-14-2000", kTime, copy),
                      std::ios::binary)
            << lesson(uploads + 1 + n);
    }
    FolderStore store(folder, roomy);
    if (const std::string error = store.open(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const long from = 2 * uploads + earlierFiles;
    const std::vector<double> first = keepEach(store, from, 1);
    std::printf("%ld more copies in earlier/, opened anew: the first upload %.3f ms\n", earlierFiles,
                first[0]);
    print("then:", keepEach(store, from + 1, uploads));
    return 0;
}
