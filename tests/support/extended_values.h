#pragma once

// Writing extended values in tests on any processor. Inputs are written as long double literals
// and turned into extended values by ext(): exactly where long double is the x87 type, rounded to
// nearest where it is wider (binary128 holds every extended value, so nothing else changes).
// The x87 limits are spelled out because LDBL_MAX and friends belong to whatever long double is.

#include "core/extended.h"

#include <cmath>
#include <cstdint>
#include <ostream>

namespace pelmoro::testing {

using F = ExtendedFields;

inline constexpr long double kX87TrueMin = 0x1p-16445L; // smallest subnormal
inline constexpr long double kX87Min = 0x1p-16382L;     // smallest normal
inline constexpr long double kX87Max = 0x1.fffffffffffffffep16383L;
// frexp's exponent of the smallest normal (its LDBL_MIN_EXP).
inline constexpr int kX87MinFrexpExponent = F::kMinGridExponent + F::kSignificandBits;

// sig * 2^grid for sig > 0 and grid >= the subnormal grid, normalised where it can be.
inline Extended fromGrid(bool negative, std::uint64_t sig, int grid)
{
    while ((sig & F::kIntegerBit) == 0 && grid > F::kMinGridExponent) {
        sig <<= 1;
        --grid;
    }
    if ((sig & F::kIntegerBit) == 0)
        return Extended::fromFields({negative, 0, sig});
    const int field = grid - F::kMinGridExponent + 1;
    if (field >= F::kMaxExponent)
        return Extended::fromFields({negative, F::kMaxExponent, F::kIntegerBit});
    return Extended::fromFields({negative, static_cast<std::uint16_t>(field), sig});
}

inline Extended ext(long double v)
{
    const bool negative = std::signbit(v);
    if (std::isnan(v))
        return Extended::fromFields({negative, F::kMaxExponent, F::kIntegerBit | F::kQuietBit});
    if (std::isinf(v))
        return Extended::fromFields({negative, F::kMaxExponent, F::kIntegerBit});
    if (v == 0)
        return Extended::fromFields({negative, 0, 0});
    int e;
    const long double m = std::frexp(std::fabs(v), &e); // |v| = m * 2^e, m in [0.5, 1)
    long double scaled = std::nearbyint(std::ldexp(m, F::kSignificandBits));
    int grid = e - F::kSignificandBits;
    if (scaled == 0x1p64L) {
        scaled = 0x1p63L;
        ++grid;
    }
    const auto sig = static_cast<std::uint64_t>(scaled);
    if (grid >= F::kMinGridExponent)
        return fromGrid(negative, sig, grid);
    // Too small for a normal: round the exact value once onto the subnormal grid.
    const long double onGrid =
        std::nearbyint(std::ldexp(std::fabs(v), -F::kMinGridExponent)); // exact in binary128 too
    if (onGrid == 0)
        return Extended::fromFields({negative, 0, 0});
    return fromGrid(negative, static_cast<std::uint64_t>(onGrid), F::kMinGridExponent);
}

inline long double toLongDouble(Extended x)
{
    const F f = x.fields();
    if (f.exponent == F::kMaxExponent)
        return f.significand == F::kIntegerBit ? (f.negative ? -INFINITY : INFINITY) : NAN;
    const long double magnitude =
        std::ldexp(static_cast<long double>(f.significand), f.gridExponent());
    return f.negative ? -magnitude : magnitude;
}

inline Extended negate(Extended x)
{
    F f = x.fields();
    f.negative = !f.negative;
    return Extended::fromFields(f);
}

// The spacing of extended values at x: the distance to the next larger magnitude.
inline long double spacing(long double x)
{
    return std::ldexp(1.0L, ext(x).fields().gridExponent());
}

inline bool sameBits(Extended a, Extended b)
{
    return a.fields() == b.fields();
}

} // namespace pelmoro::testing

namespace pelmoro {

// GoogleTest prints extended values by their fields.
inline void PrintTo(const Extended &x, std::ostream *out)
{
    const ExtendedFields f = x.fields();
    const auto flags = out->flags();
    *out << (f.negative ? "-" : "+") << std::hex << f.exponent << ":" << f.significand << " (~"
         << std::dec << static_cast<double>(testing::toLongDouble(x)) << ")";
    out->flags(flags);
}

} // namespace pelmoro
