#pragma once

// The stepping as literally defined: compare, count, add one rounded per-minute production,
// one pass per minute. Too slow for the program (billions of passes); the tests, the benchmark
// and the fuzz targets hold the fast stepping against it.

#include "core/pipeline.h"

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
    Extended stock; // the stock after the last pass
};

inline LiteralResult literalStepToTarget(Extended stock, Extended requirement, Extended production,
                                         Counter maxPasses)
{
    LiteralResult result;
    while (stock < requirement) {
        if (result.minutes == maxPasses) {
            result.outcome = LiteralResult::TooLong;
            break;
        }
        ++result.minutes;
        const Extended next = stock + production;
        // A stock that did not grow repeats the same pass forever. StepToTarget stops on
        // next == stock instead, and the two agree: it sets a production <= 0 aside before it
        // loops, and for a positive one rounding to nearest never makes the sum smaller, so
        // next <= stock only when next == stock. A NaN fails both tests and the loop's own.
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
