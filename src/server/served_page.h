// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A page served as it is or gzipped, made once at the start, with the tag of
// each form (ETag) that lets a browser ask whether it changed.
struct ServedPage {
    std::string bytes;
    std::string gzipped;  // empty when it could not be compressed
    std::string tag;      // "\"HASH\"", and "\"HASH-gzip\"" for the gzipped form
    std::string gzippedTag;
};

ServedPage servedPage(std::string bytes);

// Accept-Encoding takes gzip (not "gzip;q=0").
bool acceptsGzip(std::string_view acceptEncoding);
// If-None-Match names `tag` (or "*"): the browser's copy is current.
bool matchesTag(std::string_view ifNoneMatch, std::string_view tag);
