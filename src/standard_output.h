// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <streambuf>

// The buffer of std::cout while the program runs: it writes to standard
// output itself, so that the reason of a failed write (a full disk, a closed
// pipe) is kept for the message at the end, where stdio would have lost it.
class StandardOutput final : public std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes out what is buffered; then the errno of the first write that
    // failed, or 0.
    int finish();

protected:
    int overflow(int c) override;
    int sync() override;

private:
    std::streambuf* replaced_;
    char buffer_[4096];
    int error_ = 0;
};
