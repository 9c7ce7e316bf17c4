// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <ostream>

// Shows a failing number as its sign, significand and exponent.
void PrintTo(const WideNumber& x, std::ostream* out)
{
    *out << (x.negative ? "-" : "+") << "0x" << std::hex << x.significand << std::dec << " * 2^("
         << x.exponent << " - 63)";
}

namespace {

// Where the native long double is the x87 format, it computes exactly as the
// lesson's numbers should, and every result is checked against it too.
constexpr bool kNativeIsX87 = std::numeric_limits<long double>::digits == 64;

// Splits x into the fields of a WideNumber. frexp gives a fraction from 0.5 up to but not
// including 1, so scaling it by 2^64 fills all 64 bits with the top one set, and the exponent
// drops by one to match: 53 is 53/64 * 2^6, which becomes 0xD400000000000000 with exponent 5. x
// must be finite.
WideNumber fromNative(long double x)
{
    // Zero has no leading one bit, so it gets exponent 0 here; the general path would give it -1.
    // signbit is used because -0.0 == 0 is true and a comparison would lose the sign.
    if (x == 0) {
        return WideNumber(std::signbit(x), 0, 0);
    }
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);
    return WideNumber(std::signbit(x), static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 1);
}

// Undoes fromNative: significand * 2^(exponent - 63). The significand converts exactly where long
// double has 64 digits.
long double toNative(const WideNumber& x)
{
    const long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
    return x.negative ? -magnitude : magnitude;
}

// The accuracy of a text: corrections found in tries, in per cent.
WideNumber accuracy(int found, int tries)
{
    // Divides first and then multiplies, so two roundings take place and their order matters: 53 /
    // 100 rounds down, and times 100 that gives 53 - 2^-58. tries must not be 0.
    return WideNumber(found) / WideNumber(tries) * 100;
}

long double nativeAccuracy(int found, int tries)
{
    // Both operands are converted before the division; as ints, 53 / 100 would be 0.
    return static_cast<long double>(found) / static_cast<long double>(tries) * 100;
}

}  // namespace

TEST(WideNumber, AgreesWithX87ForEveryAccuracy)
{
    if (!kNativeIsX87) {
        GTEST_SKIP() << "the native long double is not the x87 format here";
    }
    int mismatches = 0;
    for (int tries = 1; tries <= 1000; ++tries) {
        for (int found = 0; found <= tries; ++found) {
            const long double quotient = static_cast<long double>(found) / static_cast<long double>(tries);
            const long double native = nativeAccuracy(found, tries);
            const WideNumber wide = accuracy(found, tries);
            const bool same = WideNumber(found) / WideNumber(tries) == fromNative(quotient) &&
                              wide == fromNative(native) &&
                              roundDown(wide) == static_cast<Number>(std::floor(native));
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << found << " / " << tries << " * 100 gives " << testing::PrintToString(wide)
                              << ", x87 gives " << testing::PrintToString(fromNative(native));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(WideNumber, GivesEveryAccuracyAsExactArithmeticButForTwoFractions)
{
    // 53 / 100 and 59 / 100, times 100, land just below 53 and 59; every other
    // accuracy is the whole part of the exact quotient.
    for (int tries = 1; tries <= 1000; ++tries) {
        for (int found = 0; found <= tries; ++found) {
            // Reducing the fraction finds the two exceptions in all their forms: 106 / 200 has the
            // common divisor 2 and becomes 53 / 100, so 53 - 1 = 52 is expected. For found = 0 the
            // divisor is tries itself, which gives 0 / 1.
            const int common = std::gcd(found, tries);
            const bool justBelow = tries / common == 100 && (found / common == 53 || found / common == 59);
            const Number expected = static_cast<Number>(100 * found / tries - (justBelow ? 1 : 0));
            const Number actual = roundDown(accuracy(found, tries));
            if (actual != expected) {
                ADD_FAILURE() << found << " / " << tries << " * 100 rounds down to " << actual << ", not "
                              << expected;
                return;
            }
        }
    }
}

TEST(WideNumber, GivesTheBitsOfX87ForEveryAccuracyOnEveryTarget)
{
    // A digest of every accuracy's sign, significand and exponent, as x87 computes them.
    std::uint64_t digest = 14695981039346656037u;
    // Takes the low byte first by shifting, which makes the digest independent of the host's byte
    // order. The multiplication wraps modulo 2^64, and since it follows each XOR, the order of the
    // values counts too.
    const auto mix = [&digest](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            digest = (digest ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211u;
        }
    };
    for (int tries = 1; tries <= 1000; ++tries) {
        for (int found = 0; found <= tries; ++found) {
            const WideNumber wide = accuracy(found, tries);
            mix(wide.significand, 8);
            mix(static_cast<std::uint32_t>(wide.exponent), 4);
        }
    }
    // The constant belongs to this loop order, these ranges and these byte counts; changing one of
    // them calls for a new value.
    EXPECT_EQ(digest, 0x252c57c3367a6f10u);
}

TEST(WideNumber, RoundsEachResultToNearestEven)
{
    struct Case {
        const char* what;
        WideNumber actual;
        long double native;
        WideNumber expected;
    };
    // Three times this is 2^64 + 2^63 + 3, one bit too long. Halved, it lies midway between
    // 0xC000000000000001 and 0xC000000000000002, and the even one is taken.
    const WideNumber oneAboveTop(false, 0x8000000000000001u, 0);
    // Here half the product lies midway between 0xC000000000000004 and 0xC000000000000005, so the
    // even one is below.
    const WideNumber threeAboveTop(false, 0x8000000000000003u, 0);
    // Times 9: 64 ones and then the bits 110, which round up to 16.
    const WideNumber nearlySixteen(false, 0xE38E38E38E38E38Eu, 0);
    const Case cases[] = {
        {"1 / 3 rounds up", WideNumber(1) / WideNumber(3), 1.0L / 3,
         WideNumber(false, 0xAAAAAAAAAAAAAAABu, -2)},
        {"2 / 3 rounds up", WideNumber(2) / WideNumber(3), 2.0L / 3,
         WideNumber(false, 0xAAAAAAAAAAAAAAABu, -1)},
        {"1 / 3 * 3 is 1 again", WideNumber(1) / WideNumber(3) * 3, 1.0L / 3 * 3, WideNumber(1)},
        {"53 / 100 rounds down", WideNumber(53) / WideNumber(100), 53.0L / 100,
         WideNumber(false, 0x87AE147AE147AE14u, -1)},
        {"53 / 100 * 100 is below 53", WideNumber(53) / WideNumber(100) * 100, 53.0L / 100 * 100,
         WideNumber(false, 0xD3FFFFFFFFFFFFFFu, 5)},
        {"3 / 5 * 100 is just above 60", WideNumber(3) / WideNumber(5) * 100, 3.0L / 5 * 100,
         WideNumber(false, 0xF000000000000001u, 5)},
        {"a tie rounds up to even", oneAboveTop * 3, toNative(oneAboveTop) * 3,
         WideNumber(false, 0xC000000000000002u, 1)},
        {"a tie rounds down to even", threeAboveTop * 3, toNative(threeAboveTop) * 3,
         WideNumber(false, 0xC000000000000004u, 1)},
        {"a carry out of the top bit", nearlySixteen * 9, toNative(nearlySixteen) * 9, WideNumber(16)},
        {"signs", WideNumber(-1) / WideNumber(4) * -2, -1.0L / 4 * -2, WideNumber(0.5f)},
        {"zero keeps its sign", WideNumber(-0.0f) / WideNumber(7), -0.0L / 7, WideNumber(-0.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
        if (kNativeIsX87) {
            EXPECT_EQ(fromNative(c.native), c.expected) << c.what << ", as x87 computes it";
        }
    }
}

// roundDown has to take the floor before it narrows to Number: 53 / 100 * 100 is 53 - 2^-58, which
// would be stored as 53 and then give 53 in place of 52. Negative values go to the next lower
// whole number, so -0.5 gives -1.
TEST(RoundDown, WorksOnTheExtendedValueBeforeItIsStored)
{
    struct Case {
        const char* what;
        WideNumber x;
        long double native;
        Number expected;
    };
    const WideNumber largest(false, 0xFFFFFFFFFFFFFFFFu, 63);
    // A Number keeps 24 significant bits, so its neighbours just above 2^63 are 2^40 apart. This
    // value, 2^63 + 2^39, is midway, and the even neighbour is 2^63 itself.
    const WideNumber tie(false, 0x8000008000000000u, 63);
    // 2^63 + 2^40 + 2^39 lies midway between an odd and an even neighbour; the even one is 2^63 +
    // 2^41, so this tie goes up.
    const WideNumber oddTie(false, 0x8000018000000000u, 63);
    const Case cases[] = {
        // 53 / 100 is not exact; times 100 it lands just below 53.
        {"53 / 100 * 100", accuracy(53, 100), nativeAccuracy(53, 100), 52.0f},
        {"29 / 50 * 100", accuracy(29, 50), nativeAccuracy(29, 50), 58.0f},
        {"3 / 5 * 100", accuracy(3, 5), nativeAccuracy(3, 5), 60.0f},
        {"90.909...", WideNumber(1000) / WideNumber(11), 1000.0L / 11, 90.0f},
        {"83.33...", WideNumber(250) / WideNumber(3), 250.0L / 3, 83.0f},
        {"100", WideNumber(100), 100.0L, 100.0f},
        {"0", WideNumber(0), 0.0L, 0.0f},
        {"0.999...", WideNumber(999) / WideNumber(1000), 999.0L / 1000, 0.0f},
        {"-0.5", WideNumber(-1) / WideNumber(2), -1.0L / 2, -1.0f},
        {"-83.33...", WideNumber(-250) / WideNumber(3), -250.0L / 3, -84.0f},
        {"-3", WideNumber(-3), -3.0L, -3.0f},
        {"2^64 - 1 stored", largest, toNative(largest), 18446744073709551616.0f},
        {"a tie stored to even, down", tie, toNative(tie), 9223372036854775808.0f},
        {"a tie stored to even, up", oddTie, toNative(oddTie), 9223374235878031360.0f},
        {"1E30", WideNumber(1e30f), static_cast<long double>(1e30f), 1e30f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundDown(c.x), c.expected) << c.what;
        if (kNativeIsX87) {
            EXPECT_EQ(fromNative(c.native), c.x) << c.what << ", as x87 computes it";
            EXPECT_EQ(static_cast<Number>(std::floor(c.native)), c.expected)
                << c.what << ", as x87 rounds it down";
        }
    }
}

// 0.0f and -0.0f compare equal, so the sign bit is read directly.
TEST(RoundDown, KeepsTheSignOfZero)
{
    EXPECT_FALSE(std::signbit(roundDown(WideNumber(0.0f))));
    EXPECT_TRUE(std::signbit(roundDown(WideNumber(-0.0f))));
}
