#include "core/production.h"

#include <cassert>
#include <cstdint>
#include <optional>

namespace pelmoro {

namespace {

using F = ExtendedFields;

// The nearest extended values to 1.1, -0.002 and 1.28, by their fields.
const Extended kGrowthBase = Extended::fromFields({false, F::kExponentBias, 0x8CCCCCCCCCCCCCCD});
const Extended kTemperatureSlope =
    Extended::fromFields({true, F::kExponentBias - 9, 0x83126E978D4FDF3B});
const Extended kTemperatureOffset =
    Extended::fromFields({false, F::kExponentBias, 0xA3D70A3D70A3D70A});

// |level| when the level is a whole number of magnitude at most 2^31 - 1, else nothing.
std::optional<std::uint32_t> smallWholeMagnitude(const ExtendedFields &level)
{
    if (level.exponent == 0)
        return level.significand == 0 ? std::optional<std::uint32_t>(0) : std::nullopt;
    const int unbiased = level.exponent - F::kExponentBias;
    if (unbiased < 0 || unbiased > 30)
        return std::nullopt; // a fraction, or 2^31 and more
    const int fractionBits = F::kSignificandBits - 1 - unbiased;
    if ((level.significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(level.significand >> fractionBits);
}

} // namespace

Extended LevelFactor(Extended level)
{
    const ExtendedFields fields = level.fields();
    const std::optional<std::uint32_t> magnitude = smallWholeMagnitude(fields);
    if (!magnitude) {
        // Levels come from 32-bit integers, so this is -2147483648, the one whose magnitude is
        // 2^31. Its factor is 1.1^L = e^(L ln 1.1), and L ln 1.1 is about -2.05e8, far below ln of
        // the smallest subnormal (about -11400): the exact factor rounds to +0, an underflow and
        // no error, whichever way it is evaluated.
        assert(fields.negative && fields.exponent == F::kExponentBias + 31 &&
               fields.significand == F::kIntegerBit);
        return Extended();
    }
    std::uint32_t n = *magnitude;
    const Extended one = Extended::fromInt(1);
    if (n == 0)
        return one;

    Extended result = one;
    Extended square = kGrowthBase;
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
    if (fields.negative)
        result = one / result;
    return result;
}

Extended HourlyProduction(TResourceKind kind, Extended level, Extended maxTemperature)
{
    FpuGuard guard;
    const Extended factor = LevelFactor(level);
    Extended perHour;
    switch (kind) {
    case rkMetal:
        perHour = factor * (level * Extended::fromInt(30)) + Extended::fromInt(20);
        break;
    case rkCrystal:
        perHour = factor * (level * Extended::fromInt(20)) + Extended::fromInt(10);
        break;
    case rkDeuterium:
        perHour = (factor * (level * Extended::fromInt(10))) *
                  ((maxTemperature * kTemperatureSlope) + kTemperatureOffset);
        break;
    }
    // Whole levels and temperatures can only overflow: an invalid operation or a division by
    // zero needs an infinity or a zero divisor that no finite input reaches without overflowing.
    if ((guard.errors() & eeOverflow) != 0)
        throw EOverflow("Floating point overflow");
    return perHour;
}

} // namespace pelmoro
