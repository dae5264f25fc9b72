#pragma once

#include <cfenv>

namespace pelmoro {

// Runs the calculation in the arithmetic it is defined for and restores the caller's.
// On entry: the caller's environment is saved, every trap is masked (a trap would raise SIGFPE,
// which a GUI program cannot survive), the x87 unit is set to a 64-bit significand with
// round-to-nearest, and the status flags are cleared. Overflow is then found by reading the
// flags. On exit, whatever happens, the caller's environment and flags come back unchanged.
class FpuGuard
{
public:
    FpuGuard();
    ~FpuGuard();
    FpuGuard(const FpuGuard &) = delete;
    FpuGuard &operator=(const FpuGuard &) = delete;

    // True once an operation since the guard started overflowed.
    bool overflowed() const;

private:
    std::fenv_t m_saved;
};

// The start-up setting of the program: 64-bit significand, round to nearest, every trap masked.
void setCalculationMode();

} // namespace pelmoro
