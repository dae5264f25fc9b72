#pragma once

// The hourly production of a mine.

#include "core/calc.h"
#include "core/extended.h"

namespace pelmoro {

// 1.1 raised to a whole level, by repeated squaring (0 gives 1; -2147483648 gives +0).
Extended LevelFactor(Extended level);

// Units per hour; the temperature counts for deuterium only. Raises EOverflow.
Extended HourlyProduction(TResourceKind kind, Extended level, Extended maxTemperature);

} // namespace pelmoro
