#pragma once

// The ten fields of one pelmoro-calc line, in their order, turned into a calculation's input.
// Shared by pelmoro-calc and the fuzz target that feeds Calculate the same way.

#include "core/calc.h"
#include "core/levels.h"

#include <cstdint>
#include <string_view>

namespace pelmoro {

// Fields: stock, level, requirement for metal, crystal and deuterium, then the maximum
// temperature. A level that is not an integer text counts as its control's minimum, unclamped.
template <class Fields> TCalcInput calcInputFromFields(const Fields &fields)
{
    TCalcInput input;
    for (TResourceKind kind : kResourceKinds) {
        input.stock[kind] = fields[3 * kind];
        input.level[kind] = readLevel(std::string_view(fields[3 * kind + 1]), kLevelLimits[kind]);
        input.requirement[kind] = fields[3 * kind + 2];
    }
    input.maxTemperature = fields[9];
    return input;
}

} // namespace pelmoro
