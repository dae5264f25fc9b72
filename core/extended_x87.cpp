// Extended on the x87 unit: the build links this file where long double is the x87's own 80-bit
// type, and core/extended_software.cpp everywhere else.

#include "core/extended.h"
#include "core/x87layout.h"

#include <cfenv>
#include <cstddef>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the x87 implementation needs long double to be the x87 80-bit extended type");

namespace pelmoro {

namespace {

long double hardware(const ExtendedFields &fields)
{
    return x87Value(fields);
}

Extended fromHardware(long double value)
{
    return Extended::fromFields(x87Fields(value));
}

constexpr unsigned kErrorExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void setCalculationControlWords()
{
    // x87 control word: bits 0-5 mask the six exceptions, bits 8-9 select the precision
    // (11 = 64-bit significand), bits 10-11 the rounding (00 = to nearest).
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<std::uint16_t>((cw & ~0x0F3Fu) | 0x033Fu);
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

} // namespace

// The operations are out of line on purpose: a call is a point the compiler cannot move the x87
// instruction past, so a flag test after it sees what the operation raised.
Extended operator+(Extended a, Extended b)
{
    return fromHardware(hardware(a.m_fields) + hardware(b.m_fields));
}

Extended operator*(Extended a, Extended b)
{
    return fromHardware(hardware(a.m_fields) * hardware(b.m_fields));
}

Extended operator/(Extended a, Extended b)
{
    return fromHardware(hardware(a.m_fields) / hardware(b.m_fields));
}

std::partial_ordering Extended::orderOfOthers(Extended a, Extended b)
{
    const long double x = hardware(a.m_fields);
    const long double y = hardware(b.m_fields);
    if (__builtin_isless(x, y))
        return std::partial_ordering::less;
    if (x == y)
        return std::partial_ordering::equivalent;
    if (__builtin_isgreater(x, y))
        return std::partial_ordering::greater;
    return std::partial_ordering::unordered;
}

FpuGuard::FpuGuard()
{
    std::feholdexcept(&m_saved.environment); // saves, clears the flags, masks the traps
    setCalculationControlWords();
    std::feclearexcept(FE_ALL_EXCEPT);
}

FpuGuard::~FpuGuard()
{
    std::fesetenv(&m_saved.environment);
}

unsigned FpuGuard::errors() const
{
    const int raised = std::fetestexcept(static_cast<int>(kErrorExceptions));
    return ((raised & FE_INVALID) != 0 ? eeInvalid : 0u) |
           ((raised & FE_DIVBYZERO) != 0 ? eeDivideByZero : 0u) |
           ((raised & FE_OVERFLOW) != 0 ? eeOverflow : 0u);
}

void FpuGuard::clear()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace pelmoro
