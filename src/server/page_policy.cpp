// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/page_policy.h"

#include <array>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {

// 'sha256-BASE64' of each text between `open` and `close` in the page.
std::string hashesOf(std::string_view page, std::string_view open, std::string_view close)
{
    std::string hashes;
    // The tag must match to the letter: a `<script>` written with attributes is not found and gets
    // no hash.
    for (std::size_t at = page.find(open); at != std::string_view::npos; at = page.find(open, at)) {
        at += open.size();
        const std::size_t end = page.find(close, at);
        if (end == std::string_view::npos) {
            break;
        }
        std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
        SHA256(reinterpret_cast<const unsigned char*>(page.data() + at), end - at, digest.data());
        // 32 digest bytes make 44 base64 characters, and EVP_EncodeBlock adds a terminating NUL;
        // the 4 * 32 / 3 + 4 = 46 bytes hold all 45.
        std::array<unsigned char, 4 * SHA256_DIGEST_LENGTH / 3 + 4> base64{};
        const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest.size()));
        // The leading space lets pagePolicy put the hashes straight after a directive's name.
        hashes += " 'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), length) + "'";
        at = end;
    }
    return hashes;
}

}  // namespace

std::string pagePolicy(std::string_view page, std::string_view alsoStylesOf)
{
    std::string policy = "default-src 'none'";
    // A page with no such script gets neither directive, so default-src 'none' then governs its
    // scripts and its requests.
    if (const std::string scripts = hashesOf(page, "<script>", "</script>"); !scripts.empty()) {
        policy += "; script-src" + scripts + "; connect-src 'self'";
    }
    const std::string styles =
        hashesOf(page, "<style>", "</style>") + hashesOf(alsoStylesOf, "<style>", "</style>");
    if (!styles.empty()) {
        policy += "; style-src" + styles;
    }
    // These three do not fall back to default-src, so they have to be spelled out.
    return policy + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}
