// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_output.h"

#include <cerrno>
#include <iostream>

#include <unistd.h>

// Puts itself in std::cout's place for as long as it lives and gathers output in buffer_, which
// sync() passes to write(). The first failure stays in error_, and nothing more is written after
// it.
StandardOutput::StandardOutput() : replaced_(std::cout.rdbuf(this))
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::~StandardOutput()
{
    finish();
    std::cout.rdbuf(replaced_);
}

int StandardOutput::finish()
{
    sync();
    return error_;
}

int StandardOutput::overflow(int c)
{
    // sync() empties the buffer, which makes room for c.
    if (sync() != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    const char* from = pbase();
    // write() may take just part of the bytes, so the rest is tried again.
    while (error_ == 0 && from < pptr()) {
        const ssize_t written = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(pptr() - from));
        if (written >= 0) {
            from += written;
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0 ? 0 : -1;
}
