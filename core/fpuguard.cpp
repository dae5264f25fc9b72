#include "core/fpuguard.h"

#include <cstdint>

namespace pelmoro {

namespace {

void setControlWords()
{
    // x87 control word: bits 0-5 mask the six exceptions, bits 8-9 select the precision
    // (11 = 64-bit significand), bits 10-11 the rounding (00 = to nearest).
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<std::uint16_t>((cw & ~0x0F3Fu) | 0x033Fu);
    __asm__ volatile("fldcw %0" : : "m"(cw));
    // SSE control: mask all exceptions (bits 7-12), round to nearest (bits 13-14 = 00).
    std::uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr = (mxcsr & ~0x6000u) | 0x1F80u;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

} // namespace

void setCalculationMode()
{
    setControlWords();
}

FpuGuard::FpuGuard()
{
    std::feholdexcept(&m_saved); // saves, clears the flags, masks the traps
    setControlWords();
    std::feclearexcept(FE_ALL_EXCEPT);
}

FpuGuard::~FpuGuard()
{
    std::fesetenv(&m_saved);
}

bool FpuGuard::overflowed() const
{
    return std::fetestexcept(FE_OVERFLOW) != 0;
}

} // namespace pelmoro
