// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target without libFuzzer: every file of a seed corpus, then a
// fixed number of mutations of them drawn from a fixed seed, so that any
// compiler builds it and a failure can be run again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t kLargestInput = 70 * 1024;
constexpr std::uint32_t kSeed = 20240901;

// Pieces that the parsers look for, to splice into an input.
const std::vector<std::string> kTokens = {
    "\r\n",
    "\n",
    "\r",
    " ",
    ": ",
    "-",
    "0",
    "100",
    "500",
    "501",
    ".QV7",
    "SCORE=",
    "OVERALL SCORES FOR ",
    ". PERCENT ACCURACY: ",
    "12-31-1999",
    "23:59:59",
    std::string(14, ' '),
    std::string(1, '\0'),
    "<script>",
    "\"",
    ",",
    "&",
    "\x81",
    "\xff",
    "B",
    "U",
    "D8",
    "R32767",
    "L32768",
    "C3",
    ";",
    "\t",
    "\a",
    "\f",
    "\x1c",
    "\x1d",
    "\x1e",
    "\x1f",
    "Title: ",
    "[",
    "]",
    "[A]",
    "[.]",
    "#",
    "\xC3\x9C",
    "\xE2\x82\xAC",
    std::string(40, 'w'),
};

void run(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Mostly small changes, so that many inputs stay close to a valid file and
// reach the later checks.
std::string mutated(std::string input, std::mt19937& random)
{
    const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const std::size_t changes = 1 + below(3);
    for (std::size_t k = 0; k < changes; ++k) {
        const std::size_t at = below(input.size() + 1);
        switch (below(8)) {
            case 0:
                if (at < input.size()) {
                    input[at] = static_cast<char>(random());
                }
                break;
            case 1:
                if (at < input.size()) {
                    input[at] = static_cast<char>('0' + below(10));
                }
                break;
            case 2:
                if (at < input.size()) {
                    input[at] = static_cast<char>(' ' + below(95));
                }
                break;
            case 3:
                input.insert(at, 1, static_cast<char>(random()));
                break;
            case 4:
                input.erase(at, 1 + below(4));
                break;
            case 5:
                input.insert(at, kTokens[below(kTokens.size())]);
                break;
            case 6:
                input.insert(at, input.substr(below(input.size() + 1), 1 + below(64)));
                break;
            default:
                if (below(8) == 0) {
                    input.resize(at);
                }
                break;
        }
    }
    if (input.size() > kLargestInput) {
        input.resize(kLargestInput);
    }
    return input;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER MUTATIONS\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream file(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 1;
    }
    // The directory's order is not fixed; the mutations must be.
    std::sort(seeds.begin(), seeds.end());
    for (const std::string& seed : seeds) {
        run(seed);
    }
    const long mutations = std::stol(argv[2]);
    std::mt19937 random(kSeed);
    for (long k = 0; k < mutations; ++k) {
        run(mutated(seeds[random() % seeds.size()], random));
    }
    std::printf("%zu seeds and %ld mutations ran\n", seeds.size(), mutations);
    return 0;
}
