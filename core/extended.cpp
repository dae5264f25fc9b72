#include "core/extended.h"

#if PELMORO_X87_HARDWARE
#include <cmath>
#endif

namespace pelmoro {

#if PELMORO_X87_HARDWARE

namespace {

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

// The arithmetic is out of line on purpose: a call is a point the compiler cannot move the x87
// instruction past, so a flag test after it sees what the operation raised.
Extended Extended::fromInt(std::int32_t value)
{
    return Extended(static_cast<long double>(value));
}

Extended operator+(Extended a, Extended b)
{
    return Extended(a.m_value + b.m_value);
}

Extended operator*(Extended a, Extended b)
{
    return Extended(a.m_value * b.m_value);
}

Extended operator/(Extended a, Extended b)
{
    return Extended(a.m_value / b.m_value);
}

Extended naturalExp(Extended x)
{
    return Extended(std::exp(x.hardware()));
}

Extended naturalLog(Extended x)
{
    return Extended(std::log(x.hardware()));
}

FpuGuard::FpuGuard()
{
    std::feholdexcept(&m_saved); // saves, clears the flags, masks the traps
    setCalculationControlWords();
    std::feclearexcept(FE_ALL_EXCEPT);
}

FpuGuard::~FpuGuard()
{
    std::fesetenv(&m_saved);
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

#else // the software path

namespace {

// The error flags of this thread, like the hardware's status word.
thread_local unsigned t_errors = 0;

} // namespace

Extended Extended::fromInt(std::int32_t value)
{
    return fromFields(softfloat::fromInt(value));
}

Extended Extended::fromFields(const ExtendedFields &fields)
{
    Extended x;
    x.m_fields = fields;
    return x;
}

ExtendedFields Extended::fields() const
{
    return m_fields;
}

Extended operator+(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::add(a.m_fields, b.m_fields, t_errors));
}

Extended operator*(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::multiply(a.m_fields, b.m_fields, t_errors));
}

Extended operator/(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::divide(a.m_fields, b.m_fields, t_errors));
}

bool operator==(Extended a, Extended b)
{
    return softfloat::compare(a.m_fields, b.m_fields, t_errors) == 0;
}

bool operator<(Extended a, Extended b)
{
    return softfloat::compare(a.m_fields, b.m_fields, t_errors) == -1;
}

bool operator<=(Extended a, Extended b)
{
    const int order = softfloat::compare(a.m_fields, b.m_fields, t_errors);
    return order == -1 || order == 0;
}

FpuGuard::FpuGuard() : m_saved(t_errors)
{
    t_errors = 0;
}

FpuGuard::~FpuGuard()
{
    t_errors = m_saved;
}

unsigned FpuGuard::errors() const
{
    return t_errors;
}

void FpuGuard::clear()
{
    t_errors = 0;
}

#endif

} // namespace pelmoro
