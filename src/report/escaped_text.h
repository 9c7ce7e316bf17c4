// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A name from a score file (code page 437) as UTF-8 for showing. Every code has
// a printable form, so nothing in a name can steer a terminal; code 0 becomes
// a blank.
std::string shownName(std::string_view codes);

// Columns a UTF-8 text takes on a terminal: one for each character.
std::size_t displayWidth(std::string_view utf8);

// A file name as the system gave it, made safe to print: control characters and
// bytes that are not UTF-8 become "?".
std::string printableFileName(std::string_view bytes);

std::string htmlEscaped(std::string_view utf8);

// One CSV field: quoted when it holds a comma, a double quote or a line end,
// and kept from being read as a formula by a spreadsheet.
std::string csvField(std::string_view utf8);

// The letters A to Z made small, every other code kept.
std::string smallLetters(std::string text);

// A number with one decimal: 151 gives "151.0".
std::string oneDecimal(double value);
// A CSV cell of a number with one decimal, empty for none.
std::string csvDecimal(const std::optional<double>& value);
