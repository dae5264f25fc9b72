#pragma once

// The minute-by-minute accumulation up to the requirement and the split into days, hours and
// minutes.

#include "core/extended.h"
#include "core/uint128.h"

#include <string>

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

// Adds minuteProduction to stock, one rounded step per minute, while stock < requirement, and
// counts the steps in minutes; sets neverReached instead when that would never end.
void StepToTarget(TResourceState &state);

// Moves whole hours out of minutes and whole days out of hours.
void SplitMinutes(TResourceState &state);

// Decimal text of a counter: no sign, no leading zeros, no grouping.
std::string counterText(Counter counter);

} // namespace pelmoro
