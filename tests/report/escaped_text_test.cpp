// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReportText, PrintsAFileNameSafely)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ABARDOX.QV7", "ABARDOX.QV7"},
        {"\xC3\x84"
         "BC.QV7",
         "\xC3\x84"
         "BC.QV7"},                                        // Ä stays
        {"A\x1B[2J.QV7", "A?[2J.QV7"},                     // a control character
        {"A\xC2\x85.QV7", "A?.QV7"},                       // a C1 control character
        {"A\x7F.QV7", "A?.QV7"},                           // delete
        {"A\xE2\x94.QV7", "A??.QV7"},                      // a sequence cut short: each byte
        {"A\xC0\xAE.QV7", "A??.QV7"},                      // an overlong "."
        {"A\xED\xA0\x80.QV7", "A???.QV7"},                 // a surrogate
        {"\xF0\x9F\x98\x80.QV7", "\xF0\x9F\x98\x80.QV7"},  // beyond the code page, still UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableFileName(c.bytes), c.shown) << c.bytes;
    }
}

}  // namespace
