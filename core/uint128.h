#pragma once

// The core's one unsigned 128-bit integer: the software arithmetic's exact products, quotients
// and sticky bits, the stepping's positions on a grid and the minute, hour and day counters.
// Arithmetic wraps around modulo 2^128, as for any unsigned type, so a signed quantity can be
// kept in two's complement.
//
// GCC and Clang have unsigned __int128, which is a pair of 64-bit registers to them. Other
// compilers, and every build with PELMORO_PORTABLE_INT128=1, get the two-word class below, which
// offers only the operations the core uses, with the same results (a test holds the two together
// wherever the compiler has both).

#include <bit>
#include <compare>
#include <cstdint>

namespace pelmoro {

// Two 64-bit words. Shift counts run from 0 to 127 and divisors are not 0, as for the built-in
// type; every other operation is defined for all operands.
class TwoWordUInt128
{
public:
    constexpr TwoWordUInt128() = default;
    // Implicit, as a built-in integer widens.
    constexpr TwoWordUInt128(std::uint64_t low) : m_low(low) {}

    static constexpr TwoWordUInt128 fromWords(std::uint64_t high, std::uint64_t low)
    {
        TwoWordUInt128 x(low);
        x.m_high = high;
        return x;
    }
    friend constexpr std::uint64_t high64(TwoWordUInt128 x) { return x.m_high; }
    friend constexpr std::uint64_t low64(TwoWordUInt128 x) { return x.m_low; }
    // Keeps the low 64 bits, as the built-in conversion does.
    explicit constexpr operator std::uint64_t() const { return m_low; }

    friend constexpr bool operator==(TwoWordUInt128 a, TwoWordUInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        return a.m_high != b.m_high ? a.m_high <=> b.m_high : a.m_low <=> b.m_low;
    }

    friend constexpr TwoWordUInt128 operator+(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        const std::uint64_t low = a.m_low + b.m_low;
        return fromWords(a.m_high + b.m_high + (low < a.m_low ? 1 : 0), low);
    }
    friend constexpr TwoWordUInt128 operator-(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        return fromWords(a.m_high - b.m_high - (a.m_low < b.m_low ? 1 : 0), a.m_low - b.m_low);
    }
    friend constexpr TwoWordUInt128 operator-(TwoWordUInt128 a) { return TwoWordUInt128() - a; }
    friend constexpr TwoWordUInt128 operator*(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        TwoWordUInt128 product = wideProduct(a.m_low, b.m_low);
        product.m_high += a.m_high * b.m_low + a.m_low * b.m_high; // the rest wraps away
        return product;
    }
    friend constexpr TwoWordUInt128 operator/(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        TwoWordUInt128 remainder;
        return divide(a, b, remainder);
    }
    friend constexpr TwoWordUInt128 operator%(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        TwoWordUInt128 remainder;
        divide(a, b, remainder);
        return remainder;
    }

    friend constexpr TwoWordUInt128 operator&(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        return fromWords(a.m_high & b.m_high, a.m_low & b.m_low);
    }
    friend constexpr TwoWordUInt128 operator|(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        return fromWords(a.m_high | b.m_high, a.m_low | b.m_low);
    }
    friend constexpr TwoWordUInt128 operator^(TwoWordUInt128 a, TwoWordUInt128 b)
    {
        return fromWords(a.m_high ^ b.m_high, a.m_low ^ b.m_low);
    }
    friend constexpr TwoWordUInt128 operator~(TwoWordUInt128 a)
    {
        return fromWords(~a.m_high, ~a.m_low);
    }

    friend constexpr TwoWordUInt128 operator<<(TwoWordUInt128 a, int count)
    {
        if (count == 0)
            return a;
        if (count >= 64)
            return fromWords(a.m_low << (count - 64), 0);
        return fromWords(a.m_high << count | a.m_low >> (64 - count), a.m_low << count);
    }
    friend constexpr TwoWordUInt128 operator>>(TwoWordUInt128 a, int count)
    {
        if (count == 0)
            return a;
        if (count >= 64)
            return TwoWordUInt128(a.m_high >> (count - 64));
        return fromWords(a.m_high >> count, a.m_low >> count | a.m_high << (64 - count));
    }

    constexpr TwoWordUInt128 &operator+=(TwoWordUInt128 b) { return *this = *this + b; }
    constexpr TwoWordUInt128 &operator-=(TwoWordUInt128 b) { return *this = *this - b; }
    constexpr TwoWordUInt128 &operator/=(TwoWordUInt128 b) { return *this = *this / b; }
    constexpr TwoWordUInt128 &operator%=(TwoWordUInt128 b) { return *this = *this % b; }
    constexpr TwoWordUInt128 &operator|=(TwoWordUInt128 b) { return *this = *this | b; }
    constexpr TwoWordUInt128 &operator<<=(int count) { return *this = *this << count; }
    constexpr TwoWordUInt128 &operator>>=(int count) { return *this = *this >> count; }
    constexpr TwoWordUInt128 &operator++() { return *this += 1; }

private:
    // a * b exactly, from 32-bit halves.
    static constexpr TwoWordUInt128 wideProduct(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t kHalf = 0xFFFFFFFF;
        const std::uint64_t low = (a & kHalf) * (b & kHalf);
        const std::uint64_t cross1 = (a & kHalf) * (b >> 32);
        const std::uint64_t cross2 = (a >> 32) * (b & kHalf);
        const std::uint64_t high = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (low >> 32) + (cross1 & kHalf) + (cross2 & kHalf);
        return fromWords(high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
                         middle << 32 | (low & kHalf));
    }

    static constexpr int bitLength(TwoWordUInt128 x)
    {
        return x.m_high != 0 ? 128 - std::countl_zero(x.m_high) : 64 - std::countl_zero(x.m_low);
    }

    // (high * 2^64 + low) / divisor for high < divisor, so that the quotient fits one word, and
    // the remainder: two quotient digits of 32 bits, each estimated from the leading digits of
    // the normalised divisor and corrected at most twice (Knuth's algorithm D, as Hacker's
    // Delight writes it for a two-word dividend).
    static constexpr std::uint64_t divideWords(std::uint64_t high, std::uint64_t low,
                                               std::uint64_t divisor, std::uint64_t &remainder);

    // a / b, and a % b in remainder; b must not be 0. A divisor of one word, which is all the
    // core uses, takes the processor's division and divideWords; a wider one is shifted and
    // subtracted, one quotient bit per pass.
    static constexpr TwoWordUInt128 divide(TwoWordUInt128 a, TwoWordUInt128 b,
                                           TwoWordUInt128 &remainder);

    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};

constexpr std::uint64_t TwoWordUInt128::divideWords(std::uint64_t high, std::uint64_t low,
                                                    std::uint64_t divisor, std::uint64_t &remainder)
{
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t d1 = divisor >> 32;
    const std::uint64_t d0 = divisor & (kDigit - 1);
    const std::uint64_t top = high << shift | (shift == 0 ? 0 : low >> (64 - shift));
    const std::uint64_t rest = low << shift;
    const std::uint64_t n1 = rest >> 32;
    const std::uint64_t n0 = rest & (kDigit - 1);

    std::uint64_t q1 = top / d1;
    std::uint64_t r = top - q1 * d1;
    while (q1 >= kDigit || q1 * d0 > (r << 32 | n1)) {
        --q1;
        r += d1;
        if (r >= kDigit)
            break;
    }
    const std::uint64_t middle = (top << 32 | n1) - q1 * divisor; // exact modulo 2^64
    std::uint64_t q0 = middle / d1;
    r = middle - q0 * d1;
    while (q0 >= kDigit || q0 * d0 > (r << 32 | n0)) {
        --q0;
        r += d1;
        if (r >= kDigit)
            break;
    }
    remainder = ((middle << 32 | n0) - q0 * divisor) >> shift;
    return q1 << 32 | q0;
}

constexpr TwoWordUInt128 TwoWordUInt128::divide(TwoWordUInt128 a, TwoWordUInt128 b,
                                                TwoWordUInt128 &remainder)
{
    if (b.m_high == 0) {
        if (a.m_high == 0) {
            remainder = a.m_low % b.m_low;
            return a.m_low / b.m_low;
        }
        const std::uint64_t quotientHigh = a.m_high / b.m_low;
        std::uint64_t rest = 0;
        const std::uint64_t quotientLow = divideWords(a.m_high % b.m_low, a.m_low, b.m_low, rest);
        remainder = rest;
        return fromWords(quotientHigh, quotientLow);
    }
    if (a < b) {
        remainder = a;
        return 0;
    }
    const int shift = bitLength(a) - bitLength(b);
    TwoWordUInt128 divisor = b << shift;
    TwoWordUInt128 quotient;
    for (int bit = shift; bit >= 0; --bit) {
        quotient <<= 1;
        if (a >= divisor) {
            a -= divisor;
            quotient |= 1;
        }
        divisor >>= 1;
    }
    remainder = a;
    return quotient;
}

#if defined(__SIZEOF_INT128__) && !PELMORO_PORTABLE_INT128

__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t high64(UInt128 x)
{
    return static_cast<std::uint64_t>(x >> 64);
}

constexpr std::uint64_t low64(UInt128 x)
{
    return static_cast<std::uint64_t>(x);
}

#else

using UInt128 = TwoWordUInt128;

#endif

} // namespace pelmoro
