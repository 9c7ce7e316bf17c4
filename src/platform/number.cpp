// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number.h"

#include <bit>
#include <cassert>
#include <cmath>

namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr int kSingleSignificandBits = 24;

// Rounds to nearest, ties to even: `kept` holds the 64 bits that stay (top bit
// set), `half` is the first bit dropped and `belowHalf` whether any later one is set.
WideNumber rounded(bool negative, std::uint64_t kept, bool half, bool belowHalf, int exponent)
{
    if (half && (belowHalf || (kept & 1) != 0)) {
        ++kept;
        if (kept == 0) {
            kept = kTopBit;
            ++exponent;
        }
    }
    return WideNumber(negative, kept, exponent);
}

// A whole magnitude × 2^scale rounded to single precision, ties to even.
Number singlePrecision(std::uint64_t whole, int scale)
{
    const int dropped = std::bit_width(whole) - kSingleSignificandBits;
    if (dropped > 0) {
        const std::uint64_t rest = whole & ((std::uint64_t{1} << dropped) - 1);
        const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        whole >>= dropped;
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
        scale += dropped;
    }
    return std::ldexp(static_cast<Number>(whole), scale);
}

}  // namespace

WideNumber::WideNumber(Number n) : negative(std::signbit(n))
{
    assert(std::isfinite(n));
    if (n == 0) {
        return;
    }
    int binaryExponent = 0;
    const Number fraction = std::frexp(std::fabs(n), &binaryExponent);
    significand = static_cast<std::uint64_t>(std::ldexp(fraction, kSingleSignificandBits))
                  << (64 - kSingleSignificandBits);
    exponent = binaryExponent - 1;
}

WideNumber operator*(const WideNumber& a, const WideNumber& b)
{
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) {
        return WideNumber(negative, 0, 0);
    }
    // The 128-bit product from 32-bit halves.
    constexpr std::uint64_t kLowHalf = 0xFFFFFFFFu;
    const std::uint64_t aHigh = a.significand >> 32;
    const std::uint64_t aLow = a.significand & kLowHalf;
    const std::uint64_t bHigh = b.significand >> 32;
    const std::uint64_t bLow = b.significand & kLowHalf;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLowHalf) + (highLow & kLowHalf);
    std::uint64_t high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    std::uint64_t low = (middle << 32) | (lowLow & kLowHalf);
    int exponent = a.exponent + b.exponent;
    if ((high & kTopBit) != 0) {
        ++exponent;
    } else {
        high = (high << 1) | (low >> 63);
        low <<= 1;
    }
    return rounded(negative, high, (low & kTopBit) != 0, (low & ~kTopBit) != 0, exponent);
}

WideNumber operator/(const WideNumber& a, const WideNumber& b)
{
    assert(b.significand != 0);
    const bool negative = a.negative != b.negative;
    if (a.significand == 0) {
        return WideNumber(negative, 0, 0);
    }
    // Long division, one bit at a time; `carry` is the remainder's 65th bit.
    const std::uint64_t divisor = b.significand;
    std::uint64_t remainder = a.significand;
    bool carry = false;
    int exponent = a.exponent - b.exponent;
    if (remainder < divisor) {
        // The quotient is below 1: its first bit comes one place later.
        --exponent;
        carry = true;
        remainder <<= 1;
    }
    std::uint64_t quotient = 0;
    for (int bit = 0; bit < 64; ++bit) {
        quotient <<= 1;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
        carry = (remainder & kTopBit) != 0;
        remainder <<= 1;
    }
    const bool half = carry || remainder >= divisor;
    if (half) {
        remainder -= divisor;
    }
    return rounded(negative, quotient, half, remainder != 0, exponent);
}

Number roundDown(const WideNumber& x)
{
    if (x.significand == 0) {
        return x.negative ? -0.0f : 0.0f;
    }
    // The whole part of the magnitude, and whether a fraction was cut off.
    std::uint64_t whole = 0;
    bool fraction = true;
    int scale = 0;
    if (x.exponent >= 63) {
        whole = x.significand;
        fraction = false;
        scale = x.exponent - 63;
    } else if (x.exponent >= 0) {
        const int cut = 63 - x.exponent;
        whole = x.significand >> cut;
        fraction = (x.significand << (64 - cut)) != 0;
    }
    // Toward minus infinity: a negative number with a fraction grows in magnitude.
    if (x.negative && fraction) {
        ++whole;
    }
    const Number magnitude = singlePrecision(whole, scale);
    assert(std::isfinite(magnitude));
    return x.negative ? -magnitude : magnitude;
}
