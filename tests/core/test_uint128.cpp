// The core's own two-word 128-bit integer against the compiler's unsigned __int128, operation by
// operation, on the words' edges (carries, borrows, the top bits) and on random operands of every
// length. Where the compiler has no __int128 there is nothing to hold it against.

#include "core/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using pelmoro::TwoWordUInt128;

#if defined(__SIZEOF_INT128__)

// Builtin is the reference type every result is checked against; __extension__ keeps pedantic
// builds from warning about the non-standard __int128.
__extension__ typedef unsigned __int128 Builtin;

// Rebuilds the reference value as high word shifted up 64 bits, OR'd with the low word, so a
// swapped or dropped word shows up as a mismatch.
Builtin builtin(TwoWordUInt128 x)
{
    return Builtin{high64(x)} << 64 | low64(x);
}

// Splits a reference value into the words fromWords takes: x >> 64 gives the high word, and
// truncating to 64 bits gives the low word.
TwoWordUInt128 twoWord(Builtin x)
{
    return TwoWordUInt128::fromWords(static_cast<std::uint64_t>(x >> 64),
                                     static_cast<std::uint64_t>(x));
}

// Prints high:low as two 16-digit hex words, so a failure shows which word went wrong; 34
// characters including the terminator fit in 40.
std::string hex(Builtin x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%016llx:%016llx", static_cast<unsigned long long>(x >> 64),
                  static_cast<unsigned long long>(x));
    return text;
}

// Fixed edge values around bits 32, 63, 64 and 127 and the maximum, followed by 300 seeded random
// values, so every run uses the same operands.
std::vector<Builtin> operands()
{
    const Builtin one = 1;
    std::vector<Builtin> values = {0,
                                   1,
                                   2,
                                   3,
                                   10,
                                   60,
                                   (one << 32) - 1,
                                   one << 32,
                                   (one << 63) - 1,
                                   one << 63,
                                   (one << 64) - 1,
                                   one << 64,
                                   (one << 64) + 1,
                                   (one << 64) + (one << 63),
                                   (one << 100) + 12345,
                                   (one << 127) - 1,
                                   one << 127,
                                   ~Builtin{0} - 1,
                                   ~Builtin{0}};
    std::mt19937_64 random(128);
    for (int i = 0; i < 300; ++i) {
        const Builtin wide = Builtin{random()} << 64 | random();
        // Shifting a full random 128-bit value right by 0 to 127 spreads bit lengths from 128 down
        // to 1.
        values.push_back(wide >> (random() % 128)); // every bit length
    }
    return values;
}

TEST(TwoWordUInt128, MatchesTheBuiltInType)
{
    const std::vector<Builtin> values = operands();
    int failures = 0;
    // Every mismatch increments failures, but only the first 20 are printed, so one broken
    // operator cannot flood the log across roughly 100,000 pairs.
    auto expect = [&](const char *op, Builtin a, Builtin b, TwoWordUInt128 got, Builtin want) {
        if (builtin(got) == want || ++failures > 20)
            return;
        ADD_FAILURE() << hex(a) << ' ' << op << ' ' << hex(b) << ": " << hex(builtin(got))
                      << " instead of " << hex(want);
    };
    auto expectTrue = [&](const char *op, Builtin a, Builtin b, bool same) {
        if (same || ++failures > 20)
            return;
        ADD_FAILURE() << hex(a) << ' ' << op << ' ' << hex(b);
    };
    for (const Builtin a : values) {
        const TwoWordUInt128 x = twoWord(a);
        expect("~", a, 0, ~x, ~a);
        expect("neg", a, 0, -x, -a);
        // Counts stop at 127 because shifting the builtin by 128 or more is undefined.
        for (int count = 0; count < 128; ++count) {
            expect("<<", a, static_cast<Builtin>(count), x << count, a << count);
            expect(">>", a, static_cast<Builtin>(count), x >> count, a >> count);
        }
        // Increments a copy so that x stays unchanged for the binary operations below.
        TwoWordUInt128 counter = x;
        expect("++", a, 0, ++counter, a + 1);
        expectTrue("to 64 bits", a, 0,
                   static_cast<std::uint64_t>(x) == static_cast<std::uint64_t>(a));
        for (const Builtin b : values) {
            const TwoWordUInt128 y = twoWord(b);
            expect("+", a, b, x + y, a + b);
            expect("-", a, b, x - y, a - b);
            expect("*", a, b, x * y, a * b);
            expect("&", a, b, x & y, a & b);
            expect("|", a, b, x | y, a | b);
            expect("^", a, b, x ^ y, a ^ b);
            // Division and remainder by zero are skipped.
            if (b != 0) {
                expect("/", a, b, x / y, a / b);
                expect("%", a, b, x % y, a % b);
            }
            expectTrue("==", a, b, (x == y) == (a == b));
            expectTrue("<", a, b, (x < y) == (a < b));
            expectTrue("<=", a, b, (x <= y) == (a <= b));
        }
    }
    // The count includes the mismatches that were not printed.
    EXPECT_EQ(failures, 0);
}

#endif

} // namespace
