// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/served_page.h"

#include <array>

#include <openssl/sha.h>
#include <zlib.h>

#include "server/header_text.h"

namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib's window, with a gzip wrapper
// The highest level zlib takes: more memory for speed and a better ratio.
constexpr int kMemoryLevel = 9;
// The first 12 bytes of the digest give a tag of 24 hexadecimal digits.
constexpr std::size_t kTagBytes = 12;

std::string gzipOf(std::string_view bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // deflateBound gives room for the worst case, so that a single deflate call with Z_FINISH can
    // complete.
    std::string gzipped(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    // zlib's input pointer is not const here, but deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(gzipped.data());
    stream.avail_out = static_cast<uInt>(gzipped.size());
    // Anything short of Z_STREAM_END is an incomplete stream; the result is then emptied, so a
    // cut-off page is never returned.
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    gzipped.resize(done ? stream.total_out : 0);
    deflateEnd(&stream);
    return gzipped;
}

std::string hashOf(std::string_view bytes)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash;
    for (std::size_t k = 0; k < kTagBytes; ++k) {
        hash += kDigits[digest[k] >> 4];
        hash += kDigits[digest[k] & 0xf];
    }
    return hash;
}

}  // namespace

ServedPage servedPage(std::string bytes)
{
    ServedPage page;
    // The hash and the gzipped form are both made from `bytes`, so they must come before the move.
    const std::string hash = hashOf(bytes);
    page.gzipped = gzipOf(bytes);
    page.bytes = std::move(bytes);
    // The quotes belong to the ETag's syntax. Each form has its own tag because its bytes differ.
    page.tag = "\"" + hash + "\"";
    page.gzippedTag = "\"" + hash + "-gzip\"";
    return page;
}

bool acceptsGzip(std::string_view acceptEncoding)
{
    bool accepted = false;
    forEachItem(acceptEncoding, [&](std::string_view item) {
        const std::size_t semicolon = item.find(';');
        if (!sameLetters(trimmed(item.substr(0, semicolon)), "gzip")) {
            return;
        }
        const std::string_view weight =
            semicolon == std::string_view::npos ? "" : trimmed(item.substr(semicolon + 1));
        // Only a weight made up of nothing but "q=0." characters is a refusal: "q=0" and "q=0.000"
        // refuse, while "q=0.5" accepts because of its 5. An item without a weight accepts.
        accepted = !(weight.starts_with("q=0") && weight.find_first_not_of("q=0.") == std::string_view::npos);
    });
    return accepted;
}

bool matchesTag(std::string_view ifNoneMatch, std::string_view tag)
{
    bool matched = false;
    forEachItem(ifNoneMatch, [&](std::string_view item) {
        // If-None-Match compares weakly, so W/"abc" matches the tag "abc" with its quotes.
        if (item.starts_with("W/")) {
            item.remove_prefix(2);
        }
        matched = matched || item == "*" || item == tag;
    });
    return matched;
}
