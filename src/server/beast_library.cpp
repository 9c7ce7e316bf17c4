// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled part of Asio, its TLS streams and Beast, once for the server:
// the target defines BOOST_ASIO_SEPARATE_COMPILATION and
// BOOST_BEAST_SEPARATE_COMPILATION, so http_server.cpp includes their
// declarations only.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
