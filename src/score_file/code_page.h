// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Code page 437 inside, UTF-8 at the edges. The mapping is one to one: codes
// 1-31 and 127 are the graphics the screen shows for them (☺ ... ▼, ⌂), code 0
// is U+0000 and code 255 the no-break space U+00A0.
char32_t unicodeOfCode(unsigned char code);
[[nodiscard]] std::optional<unsigned char> codeOfUnicode(char32_t character);

// Decodes one character at text[at], advancing at; empty for a malformed,
// overlong or truncated sequence, a surrogate or a value beyond U+10FFFF.
[[nodiscard]] std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at);

std::string utf8FromCodes(std::string_view codes);
// Empty when the text is not valid UTF-8 or holds a character outside the code
// page (the control characters U+0001-U+001F and U+007F among them).
[[nodiscard]] std::optional<std::string> codesFromUtf8(std::string_view utf8);
