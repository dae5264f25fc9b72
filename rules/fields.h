#pragma once

// The ten inputs of a calculation in the order every front end lists them: pelmoro-calc's fields
// on one line, the page's texts, the fuzz target's input. Each is named as its control is in the
// window and on the page.

#include "core/calc.h"
#include "rules/levels.h"

#include <array>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelmoro {

// Fields: stock, level, requirement for metal, crystal and deuterium, then the maximum
// temperature.
inline constexpr std::size_t kFieldCount = 10;
constexpr std::size_t stockField(TResourceKind kind)
{
    return 3 * static_cast<std::size_t>(kind);
}
constexpr std::size_t levelField(TResourceKind kind)
{
    return stockField(kind) + 1;
}
constexpr std::size_t requirementField(TResourceKind kind)
{
    return stockField(kind) + 2;
}
inline constexpr std::size_t kTemperatureField = 9;

inline constexpr std::array<std::string_view, kFieldCount> kFieldControls{
    "mp", "mpo", "mr", "kp", "kpo", "kr", "dp", "dpo", "dr", "maxt"};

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
