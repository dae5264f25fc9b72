#include "core/calc.h"
#include "core/fpuguard.h"

#include <cmath>

namespace pelmoro {

namespace {

constexpr long double kGrowthBase = 1.1L;
constexpr long double kTemperatureSlope = -0.002L;
constexpr long double kTemperatureOffset = 1.28L;

// Keeps the compiler from moving the computation of `value` past the flag test that follows.
inline void settle(long double &value)
{
    __asm__ volatile("" : "+m"(value) : : "memory");
}

} // namespace

long double LevelFactor(long double level)
{
    if (level == 0)
        return 1.0L;
    // Whole exponents up to 2^31 - 1 in magnitude go by repeated squaring. Anything else, which
    // among 32-bit levels is only -2147483648, is e^(L ln 1.1): far below the smallest
    // extended value, so exactly 0 (an underflow, not an error).
    const long double magnitude = std::fabs(level);
    if (!(magnitude <= 2147483647.0L) || std::trunc(level) != level)
        return std::exp(level * std::log(kGrowthBase));

    auto n = static_cast<std::uint32_t>(magnitude);
    long double result = 1.0L;
    long double square = kGrowthBase;
    for (;;) {
        const bool bit = (n & 1u) != 0;
        n >>= 1;
        if (bit) {
            result = result * square;
            if (n == 0)
                break; // the last square is never formed, so it cannot overflow on its own
        }
        square = square * square;
    }
    if (level < 0)
        result = 1.0L / result;
    return result;
}

long double HourlyProduction(TResourceKind kind, long double level, long double maxTemperature)
{
    FpuGuard guard;
    const long double factor = LevelFactor(level);
    long double perHour = 0;
    switch (kind) {
    case rkMetal:
        perHour = factor * (level * 30.0L) + 20.0L;
        break;
    case rkCrystal:
        perHour = factor * (level * 20.0L) + 10.0L;
        break;
    case rkDeuterium:
        perHour = (factor * (level * 10.0L)) *
                  ((maxTemperature * kTemperatureSlope) + kTemperatureOffset);
        break;
    }
    settle(perHour);
    if (guard.overflowed())
        throw EOverflow("Floating point overflow");
    return perHour;
}

} // namespace pelmoro
