#pragma once

// The steps inside Calculate(), for it, the tests and the benchmark; the windows and
// pelmoro-calc need only core/calc.h.

#include "core/calc.h"
#include "core/extended.h"
#include "core/uint128.h"

#include <string>
#include <string_view>

namespace pelmoro {

// Minute, hour and day counters. An extended real would stop counting at 2^64; the slowest
// resource that still gets there takes about 2^66 minutes, so 128 bits hold every count.
using Counter = UInt128;

// The working record of one resource during a run.
struct TResourceState
{
    Extended stock;
    Extended requirement;
    Extended hourlyProduction;
    Extended minuteProduction;
    Counter minutes = 0;
    Counter hours = 0;
    Counter days = 0;
    bool neverReached = false; // set by StepToTarget when the stock can never get there
};

// An empty text is exactly 0; anything else must be an integer text or EConvertError is raised.
Extended ParseIntegerField(std::string_view text);

// 1.1 raised to a whole level, by repeated squaring (0 gives 1; -2147483648 gives +0).
Extended LevelFactor(Extended level);

// Units per hour; the temperature counts for deuterium only. Raises EOverflow.
Extended HourlyProduction(TResourceKind kind, Extended level, Extended maxTemperature);

// Adds minuteProduction to stock, one rounded step per minute, while stock < requirement, and
// counts the steps in minutes; sets neverReached instead when that would never end.
void StepToTarget(TResourceState &state);

// Moves whole hours out of minutes and whole days out of hours.
void SplitMinutes(TResourceState &state);

// Decimal text of a counter: no sign, no leading zeros, no grouping.
std::string counterText(Counter counter);

} // namespace pelmoro
