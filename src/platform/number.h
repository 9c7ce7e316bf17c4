// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Every number of the lesson is stored in single precision and computed with a
// 64-bit significand, rounded to nearest (ties to even) after each operation and
// rounded again when stored. Sums and differences of the lesson's whole numbers
// are exact in single precision; only a quotient and what is made of it need
// the wide form.
using Number = float;

// A number with a 64-bit significand, computed in integers so that every target
// gives the same bits (the native long double has this form on x86-64 only).
// Its value is ±significand × 2^(exponent − 63); the significand's top bit is
// set, or the significand is 0 for zero.
struct WideNumber {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;

    WideNumber() = default;
    WideNumber(bool isNegative, std::uint64_t normalSignificand, int binaryExponent)
        : negative(isNegative), significand(normalSignificand), exponent(binaryExponent)
    {
    }
    // Exact: every single-precision value fits.
    WideNumber(Number n);

    friend bool operator==(const WideNumber&, const WideNumber&) = default;
};

WideNumber operator*(const WideNumber& a, const WideNumber& b);
// The divisor is never 0: the lesson divides only by a count of tries, at least 1.
WideNumber operator/(const WideNumber& a, const WideNumber& b);

// The largest whole number not greater than x, computed before x is stored.
Number roundDown(const WideNumber& x);
