// The x87 double-extended arithmetic in integers: what the hardware path gets from the x87 unit,
// for processors that have none. Each operation forms the exact result, or one with a sticky bit
// below every bit that matters, in 128 bits and rounds it once.

#include "core/softfloat.h"
#include "core/uint128.h"

#include <bit>
#include <utility>

namespace pelmoro::softfloat {

namespace {

using F = ExtendedFields;

enum class Kind
{
    Zero,
    Finite, // normal, subnormal or pseudo-denormal
    Infinity,
    QuietNaN,
    SignallingNaN,
    Invalid // unnormal, pseudo-infinity or pseudo-NaN
};

Kind classify(const F &x)
{
    const bool integerBit = (x.significand & F::kIntegerBit) != 0;
    if (x.exponent == F::kMaxExponent) {
        if (!integerBit)
            return Kind::Invalid;
        if (x.significand == F::kIntegerBit)
            return Kind::Infinity;
        return (x.significand & F::kQuietBit) != 0 ? Kind::QuietNaN : Kind::SignallingNaN;
    }
    if (x.exponent != 0 && !integerBit)
        return Kind::Invalid;
    return x.significand == 0 ? Kind::Zero : Kind::Finite;
}

bool isNaN(Kind kind)
{
    return kind == Kind::QuietNaN || kind == Kind::SignallingNaN;
}

// The x87's default NaN ("real indefinite"), the result of an invalid operation.
constexpr F kDefaultNaN{true, F::kMaxExponent, F::kIntegerBit | F::kQuietBit};

constexpr F infinity(bool negative)
{
    return {negative, F::kMaxExponent, F::kIntegerBit};
}

constexpr F zero(bool negative)
{
    return {negative, 0, 0};
}

// The result when an operand is a NaN or not a valid operand at all, as the x87 picks it: an
// invalid operand gives the default NaN; otherwise a quiet NaN wins over a signalling one, and of
// two of the same kind the one with the larger significand (the positive one when they are equal).
// A signalling NaN is an invalid operation and comes out quietened.
bool propagateNaN(const F &a, Kind ka, const F &b, Kind kb, F &result, unsigned &errors)
{
    if (ka == Kind::Invalid || kb == Kind::Invalid) {
        errors |= eeInvalid;
        result = kDefaultNaN;
        return true;
    }
    if (!isNaN(ka) && !isNaN(kb))
        return false;
    if (ka == Kind::SignallingNaN || kb == Kind::SignallingNaN)
        errors |= eeInvalid;
    if (isNaN(ka) && isNaN(kb)) {
        if (ka != kb)
            result = ka == Kind::QuietNaN ? a : b;
        else if (a.significand != b.significand)
            result = b.significand > a.significand ? b : a;
        else
            result = a.negative ? b : a; // the positive one, if either is
    } else {
        result = isNaN(ka) ? a : b;
    }
    result.significand |= F::kQuietBit;
    return true;
}

int bitLength(UInt128 m)
{
    if (high64(m) != 0)
        return 128 - std::countl_zero(high64(m));
    return 64 - std::countl_zero(low64(m));
}

// Rounds sign * m * 2^e (m > 0) to nearest, ties to even, on the grid of the result's binade or,
// below the normal range, on the subnormal grid. A caller whose m is not exact has set its lowest
// bit as a sticky bit, at least two bits below the rounding position.
F roundAndPack(bool negative, UInt128 m, int e, unsigned &errors)
{
    const int bits = bitLength(m);
    int shift = bits - F::kSignificandBits; // low bits to drop to keep 64
    int grid = e + shift;
    if (grid < F::kMinGridExponent) {
        shift += F::kMinGridExponent - grid;
        grid = F::kMinGridExponent;
    }

    UInt128 kept;
    if (shift <= 0) {
        kept = m << -shift; // exact
    } else {
        bool roundUp;
        if (shift > 128) {
            kept = 0;
            roundUp = false; // m < 2^128 is below half of 2^shift
        } else if (shift == 128) {
            kept = 0;
            const UInt128 half = UInt128{1} << 127;
            roundUp = m > half; // a tie goes to the even 0
        } else {
            kept = m >> shift;
            const UInt128 rest = m & ((UInt128{1} << shift) - 1);
            const UInt128 half = UInt128{1} << (shift - 1);
            roundUp = rest > half || (rest == half && (kept & 1) != 0);
        }
        if (roundUp)
            ++kept;
    }
    if (kept == UInt128{1} << F::kSignificandBits) {
        kept >>= 1;
        ++grid;
    }

    const std::uint64_t significand = low64(kept);
    if (grid == F::kMinGridExponent && (significand & F::kIntegerBit) == 0)
        return {negative, 0, significand}; // subnormal, or zero after underflow
    const int field = grid - F::kMinGridExponent + 1;
    if (field >= F::kMaxExponent) {
        errors |= eeOverflow;
        return infinity(negative);
    }
    return {negative, static_cast<std::uint16_t>(field), significand};
}

} // namespace

ExtendedFields add(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors)
{
    const Kind ka = classify(a);
    const Kind kb = classify(b);
    F result;
    if (propagateNaN(a, ka, b, kb, result, errors))
        return result;
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == kb && a.negative != b.negative) {
            errors |= eeInvalid;
            return kDefaultNaN;
        }
        return ka == Kind::Infinity ? a : b;
    }
    if (ka == Kind::Zero && kb == Kind::Zero)
        return zero(a.negative && b.negative);

    // Finite, one of them possibly zero. x is the larger in magnitude.
    F x = a;
    F y = b;
    if (x.gridExponent() < y.gridExponent() ||
        (x.gridExponent() == y.gridExponent() && x.significand < y.significand))
        std::swap(x, y);
    // 63 guard bits below x's grid: y is then shifted exactly unless it lies more than 63 bits
    // lower, and only then are bits lost, folded into a sticky bit far below the rounding point.
    constexpr int kGuardBits = 63;
    const UInt128 mx = UInt128{x.significand} << kGuardBits;
    const UInt128 fullY = UInt128{y.significand} << kGuardBits;
    const int distance = x.gridExponent() - y.gridExponent();
    UInt128 my;
    if (distance == 0)
        my = fullY;
    else if (distance < 128)
        my = (fullY >> distance) | ((fullY & ((UInt128{1} << distance) - 1)) != 0 ? 1 : 0);
    else
        my = fullY != 0 ? 1 : 0;

    const UInt128 m = x.negative == y.negative ? mx + my : mx - my;
    if (m == 0)
        return zero(false); // an exact cancellation is +0 when rounding to nearest
    return roundAndPack(x.negative, m, x.gridExponent() - kGuardBits, errors);
}

ExtendedFields multiply(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors)
{
    const Kind ka = classify(a);
    const Kind kb = classify(b);
    F result;
    if (propagateNaN(a, ka, b, kb, result, errors))
        return result;
    const bool negative = a.negative != b.negative;
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == Kind::Zero || kb == Kind::Zero) {
            errors |= eeInvalid;
            return kDefaultNaN;
        }
        return infinity(negative);
    }
    if (ka == Kind::Zero || kb == Kind::Zero)
        return zero(negative);
    const UInt128 m = UInt128{a.significand} * b.significand; // exact
    return roundAndPack(negative, m, a.gridExponent() + b.gridExponent(), errors);
}

ExtendedFields divide(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors)
{
    const Kind ka = classify(a);
    const Kind kb = classify(b);
    F result;
    if (propagateNaN(a, ka, b, kb, result, errors))
        return result;
    const bool negative = a.negative != b.negative;
    if (ka == Kind::Infinity) {
        if (kb == Kind::Infinity) {
            errors |= eeInvalid;
            return kDefaultNaN;
        }
        return infinity(negative);
    }
    if (kb == Kind::Infinity)
        return zero(negative);
    if (kb == Kind::Zero) {
        if (ka == Kind::Zero) {
            errors |= eeInvalid;
            return kDefaultNaN;
        }
        errors |= eeDivideByZero;
        return infinity(negative);
    }
    if (ka == Kind::Zero)
        return zero(negative);

    // Both significands with their top bit set, so that the quotient of (sa * 2^64) / sb lies in
    // (2^63, 2^65); two more quotient bits and a sticky bit for the remainder make it roundable.
    const int za = std::countl_zero(a.significand);
    const int zb = std::countl_zero(b.significand);
    const std::uint64_t sa = a.significand << za;
    const std::uint64_t sb = b.significand << zb;
    const UInt128 numerator = UInt128{sa} << 64;
    UInt128 q = numerator / sb;
    UInt128 r = numerator % sb;
    constexpr int kExtraBits = 2;
    for (int i = 0; i < kExtraBits; ++i) {
        r <<= 1;
        q <<= 1;
        if (r >= sb) {
            r -= sb;
            q |= 1;
        }
    }
    if (r != 0)
        q |= 1;
    const int e = (a.gridExponent() - za) - (b.gridExponent() - zb) - 64 - kExtraBits;
    return roundAndPack(negative, q, e, errors);
}

std::partial_ordering compare(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors)
{
    const Kind ka = classify(a);
    const Kind kb = classify(b);
    if (ka == Kind::Invalid || kb == Kind::Invalid || ka == Kind::SignallingNaN ||
        kb == Kind::SignallingNaN) {
        errors |= eeInvalid;
        return std::partial_ordering::unordered;
    }
    if (ka == Kind::QuietNaN || kb == Kind::QuietNaN)
        return std::partial_ordering::unordered;
    return orderOfNumbers(a, b);
}

} // namespace pelmoro::softfloat
