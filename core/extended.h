#pragma once

// The one place that knows the x87 double-extended real: a sign, a 15-bit biased exponent and a
// 64-bit significand whose top bit is the explicit integer bit. Every value of a calculation is
// an Extended, and every operation rounds to nearest (ties to even) at the full 64-bit
// significand, with gradual underflow to subnormals and overflow to infinity, as the x87 does.
//
// Two implementations give the same bits. Where long double is the x87 type (GCC or Clang on
// x86) the hardware computes: PELMORO_X87_HARDWARE is 1 and Extended wraps a long double.
// Everywhere else, or when the build forces it (PELMORO_SOFT_EXTENDED), our own integer
// arithmetic below computes instead; a differential test holds it against the hardware.
//
// The status flags that count as errors are collected per thread on both paths and are read
// through FpuGuard: invalid operation, division by zero and overflow. Underflow, denormal
// operands and inexact results are never errors and are not kept.

#include <cstdint>

#if PELMORO_X87_HARDWARE
#include <cfenv>
#include <cstring>
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the hardware path needs long double to be the x87 80-bit extended type");
#endif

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
    constexpr bool operator==(const ExtendedFields &) const = default;
};

// The status flags that count as errors.
enum ExtendedError : unsigned
{
    eeInvalid = 1u << 0,
    eeDivideByZero = 1u << 1,
    eeOverflow = 1u << 2,
};

// The software arithmetic on fields; `errors` collects the ExtendedError flags an operation
// raises. Operands that integer inputs never produce are treated as the x87 treats them:
// signalling NaNs are quietened with an invalid-operation error, pseudo-denormals (field 0 with
// the integer bit set) count as exponent 1, and unnormals, pseudo-infinities and pseudo-NaNs
// (a missing integer bit at a non-zero field) are invalid operands that give the default NaN.
namespace softfloat {

ExtendedFields add(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);
ExtendedFields multiply(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);
ExtendedFields divide(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);
ExtendedFields fromInt(std::int32_t value);

// -1, 0 or +1 for less, equal or greater; 2 when unordered (a NaN or an invalid operand). Raises
// invalid operation for signalling NaNs and invalid operands only, like a quiet comparison.
int compare(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);

} // namespace softfloat

class Extended
{
public:
    constexpr Extended() = default; // +0

    static Extended fromInt(std::int32_t value); // exact
    static Extended fromFields(const ExtendedFields &fields);
    ExtendedFields fields() const;

    bool isFinite() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);

    // Ordered comparisons: false whenever a NaN is involved (!= is then true).
    friend bool operator==(Extended a, Extended b);
    friend bool operator<(Extended a, Extended b);
    friend bool operator<=(Extended a, Extended b);
    friend bool operator!=(Extended a, Extended b) { return !(a == b); }
    friend bool operator>(Extended a, Extended b) { return b < a; }
    friend bool operator>=(Extended a, Extended b) { return b <= a; }

#if PELMORO_X87_HARDWARE
    explicit Extended(long double value) : m_value(value) {}
    long double hardware() const
    {
        return m_value;
    }

private:
    long double m_value = 0;
#else
private:
    ExtendedFields m_fields;
#endif
};

#if PELMORO_X87_HARDWARE
// Reading and building by fields and comparing are inline: the stepping does them at every step,
// and they raise no flag that matters (a comparison only for signalling NaNs).
namespace x87layout {
// In memory an x87 extended value is its significand (8 bytes, little-endian) followed by the
// sign bit and the 15-bit biased exponent (2 bytes).
inline constexpr std::size_t kSignificandOffset = 0;
inline constexpr std::size_t kSignExponentOffset = 8;
inline constexpr std::uint16_t kSignBit = 0x8000;
} // namespace x87layout

inline Extended Extended::fromFields(const ExtendedFields &fields)
{
    using namespace x87layout;
    const auto signExponent =
        static_cast<std::uint16_t>((fields.negative ? kSignBit : 0) | fields.exponent);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes + kSignificandOffset, &fields.significand, sizeof fields.significand);
    std::memcpy(bytes + kSignExponentOffset, &signExponent, sizeof signExponent);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return Extended(value);
}

inline ExtendedFields Extended::fields() const
{
    using namespace x87layout;
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &m_value, sizeof bytes);
    ExtendedFields fields;
    std::uint16_t signExponent;
    std::memcpy(&fields.significand, bytes + kSignificandOffset, sizeof fields.significand);
    std::memcpy(&signExponent, bytes + kSignExponentOffset, sizeof signExponent);
    fields.negative = (signExponent & kSignBit) != 0;
    fields.exponent = static_cast<std::uint16_t>(signExponent & ExtendedFields::kMaxExponent);
    return fields;
}

inline bool operator==(Extended a, Extended b)
{
    return a.m_value == b.m_value;
}

inline bool operator<(Extended a, Extended b)
{
    return __builtin_isless(a.m_value, b.m_value);
}

inline bool operator<=(Extended a, Extended b)
{
    return __builtin_islessequal(a.m_value, b.m_value);
}

// e^x and ln x by the hardware's library, for the one level whose factor is defined through them.
Extended naturalExp(Extended x);
Extended naturalLog(Extended x);
#endif

inline bool Extended::isFinite() const
{
    return fields().exponent != ExtendedFields::kMaxExponent;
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
#if PELMORO_X87_HARDWARE
    std::fenv_t m_saved;
#else
    unsigned m_saved;
#endif
};

} // namespace pelmoro
