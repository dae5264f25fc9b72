#pragma once

// The one place that knows the x87 double-extended real: a sign, a 15-bit biased exponent and a
// 64-bit significand whose top bit is the explicit integer bit. Every value of a calculation is
// an Extended, and every operation rounds to nearest (ties to even) at the full 64-bit
// significand, with gradual underflow to subnormals and overflow to infinity, as the x87 does.
//
// Two implementations of this one interface give the same bits, and the build links one of
// them: core/extended_x87.cpp, where long double is the x87 type (GCC or Clang on x86), lets the
// hardware compute; core/extended_software.cpp, everywhere else or when the build asks for it
// (PELMORO_SOFT_EXTENDED), computes with our own integer arithmetic (core/softfloat.h), which a
// differential test holds against the hardware.
//
// The status flags that count as errors are collected per thread on both paths and are read
// through FpuGuard: invalid operation, division by zero and overflow. Underflow, denormal
// operands and inexact results are never errors and are not kept.

#include <bit>
#include <cfenv>
#include <compare>
#include <cstdint>

namespace pelmoro {

// The fields of an extended value, with the format's constants. A finite value is
// significand * 2^gridExponent(); exponent field 0 (zero and subnormals) shares the grid of
// field 1, the smallest normals.
struct ExtendedFields
{
    static constexpr int kExponentBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF; // infinities and NaNs
    static constexpr int kSignificandBits = 64;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62; // NaNs
    // The exponent of the significand's lowest bit for exponent field 1.
    static constexpr int kMinGridExponent = 1 - kExponentBias - (kSignificandBits - 1);

    bool negative = false;
    std::uint16_t exponent = 0; // biased: 0 ... kMaxExponent
    std::uint64_t significand = 0;

    constexpr int gridExponent() const
    {
        return (exponent == 0 ? 1 : exponent) - 1 + kMinGridExponent;
    }
    // Zeros, subnormals, pseudo-denormals, normals and infinities; not NaNs, nor the invalid
    // operands (unnormals, pseudo-infinities, pseudo-NaNs) that lack the integer bit.
    constexpr bool isNumber() const
    {
        if (exponent == kMaxExponent)
            return significand == kIntegerBit;
        return exponent == 0 || (significand & kIntegerBit) != 0;
    }
    constexpr bool operator==(const ExtendedFields &) const = default;
};

// The order of two numbers (isNumber()): the zeros are equal whatever their signs, and a value of
// either exponent field 0 or 1 lies on the grid of field 1, so magnitudes are in (grid exponent,
// significand) order. Compares raise no flag for numbers, so both implementations share this.
constexpr std::partial_ordering orderOfNumbers(const ExtendedFields &a, const ExtendedFields &b)
{
    if (a.significand == 0 && b.significand == 0)
        return std::partial_ordering::equivalent;
    if (a.negative != b.negative)
        return a.negative ? std::partial_ordering::less : std::partial_ordering::greater;
    // Of two negative numbers, the one of the greater magnitude is the smaller.
    const ExtendedFields &lower = a.negative ? b : a;
    const ExtendedFields &upper = a.negative ? a : b;
    const int el = lower.gridExponent();
    const int eu = upper.gridExponent();
    return el != eu ? el <=> eu : lower.significand <=> upper.significand;
}

// The status flags that count as errors.
enum ExtendedError : unsigned
{
    eeInvalid = 1u << 0,
    eeDivideByZero = 1u << 1,
    eeOverflow = 1u << 2,
};

class Extended
{
public:
    constexpr Extended() = default; // +0

    // Exact, and raising nothing, so the same on both implementations.
    static constexpr Extended fromInt(std::int32_t value);
    static constexpr Extended fromFields(const ExtendedFields &fields)
    {
        Extended x;
        x.m_fields = fields;
        return x;
    }
    constexpr ExtendedFields fields() const { return m_fields; }

    constexpr bool isFinite() const { return m_fields.exponent != ExtendedFields::kMaxExponent; }

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);

    // Ordered comparisons: false whenever a NaN is involved (!= is then true). Like the x87's
    // quiet comparisons they raise invalid operation for signalling NaNs and invalid operands only.
    friend bool operator==(Extended a, Extended b)
    {
        return order(a, b) == std::partial_ordering::equivalent;
    }
    friend bool operator<(Extended a, Extended b)
    {
        return order(a, b) == std::partial_ordering::less;
    }
    friend bool operator<=(Extended a, Extended b)
    {
        const std::partial_ordering o = order(a, b);
        return o == std::partial_ordering::less || o == std::partial_ordering::equivalent;
    }
    friend bool operator!=(Extended a, Extended b) { return !(a == b); }
    friend bool operator>(Extended a, Extended b) { return b < a; }
    friend bool operator>=(Extended a, Extended b) { return b <= a; }

private:
    // Numbers are compared inline, in integers, as the stepping compares at every step; a NaN or
    // an invalid operand goes to the implementation, which raises the flags the x87 raises.
    static std::partial_ordering order(Extended a, Extended b)
    {
        if (a.m_fields.isNumber() && b.m_fields.isNumber())
            return orderOfNumbers(a.m_fields, b.m_fields);
        return orderOfOthers(a, b);
    }
    static std::partial_ordering orderOfOthers(Extended a, Extended b);

    // Both implementations keep the fields, which the stepping reads and builds at every step;
    // the x87 one loads them into the hardware for each operation.
    ExtendedFields m_fields;
};

constexpr Extended Extended::fromInt(std::int32_t value)
{
    if (value == 0)
        return Extended();
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                 : static_cast<std::uint64_t>(value);
    const int leading = std::countl_zero(magnitude);
    const int field =
        ExtendedFields::kExponentBias + (ExtendedFields::kSignificandBits - 1) - leading;
    return fromFields({negative, static_cast<std::uint16_t>(field), magnitude << leading});
}

// Runs a calculation in the arithmetic it is defined for and gives the caller's back.
// On entry the caller's floating-point state and flags are saved and the error flags cleared; on
// the hardware every trap is masked (a trap would raise SIGFPE, which a GUI program cannot
// survive) and the x87 unit is set to a 64-bit significand with round-to-nearest. Errors are then
// found by reading the flags. On exit, whatever happens, the caller's state and flags come back.
class FpuGuard
{
public:
    FpuGuard();
    ~FpuGuard();
    FpuGuard(const FpuGuard &) = delete;
    FpuGuard &operator=(const FpuGuard &) = delete;

    // The ExtendedError flags raised since the guard started or was last cleared.
    unsigned errors() const;
    void clear();

private:
    // The caller's state as each implementation keeps it: the hardware's whole floating-point
    // environment, or the error flags the software arithmetic collects.
    union Saved {
        std::fenv_t environment;
        unsigned errors;
    } m_saved;
};

} // namespace pelmoro
