#pragma once

// The stepping as literally defined: compare, count, add one rounded per-minute production,
// one pass per minute. Too slow for the program (billions of passes); the tests, the benchmark
// and the fuzz targets hold the fast stepping against it.

#include "core/calc.h"

namespace pelmoro::testing {

struct LiteralResult
{
    enum Outcome
    {
        Reached,
        Never,
        TooLong
    } outcome = Reached;
    Counter minutes = 0;
    long double stock = 0; // the stock after the last pass
};

inline LiteralResult literalStepToTarget(long double stock, long double requirement,
                                         long double production, Counter maxPasses)
{
    LiteralResult result;
    while (stock < requirement) {
        if (result.minutes == maxPasses) {
            result.outcome = LiteralResult::TooLong;
            break;
        }
        ++result.minutes;
        const long double next = stock + production;
        // A stock that did not grow repeats the same pass forever.
        if (next <= stock) {
            result.outcome = LiteralResult::Never;
            break;
        }
        stock = next;
    }
    result.stock = stock;
    return result;
}

} // namespace pelmoro::testing
