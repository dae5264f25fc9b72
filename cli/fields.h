#pragma once

// The ten fields of one pelmoro-calc line, in their order, turned into a calculation's input.
// Shared by pelmoro-calc and the fuzz target that feeds Calculate the same way.

#include "core/calc.h"
#include "core/levels.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelmoro {

// Fields: stock, level, requirement for metal, crystal and deuterium, then the maximum
// temperature.
inline constexpr std::size_t kFieldCount = 10;
constexpr std::size_t stockField(TResourceKind kind)
{
    return 3 * kind;
}
constexpr std::size_t levelField(TResourceKind kind)
{
    return 3 * kind + 1;
}
constexpr std::size_t requirementField(TResourceKind kind)
{
    return 3 * kind + 2;
}
inline constexpr std::size_t kTemperatureField = 9;

// A level that is not an integer text counts as its control's minimum, unclamped.
template <class Fields> TCalcInput calcInputFromFields(const Fields &fields)
{
    TCalcInput input;
    for (TResourceKind kind : kResourceKinds) {
        input.stock[kind] = fields[stockField(kind)];
        input.level[kind] =
            readLevel(std::string_view(fields[levelField(kind)]), kLevelLimits[kind]);
        input.requirement[kind] = fields[requirementField(kind)];
    }
    input.maxTemperature = fields[kTemperatureField];
    return input;
}

} // namespace pelmoro
