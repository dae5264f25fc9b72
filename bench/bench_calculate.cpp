// Calculate on the slowest and on a typical input, beside the literal minute-by-minute loop.
//   build/default/bench/pelmoro_bench

#include "core/calc.h"
#include "core/pipeline.h"
#include "tests/support/literal_stepping.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pelmoro;

TCalcInput worstCase()
{
    // The widest deficit at the slowest metal mine: 4.86e9 literal passes.
    TCalcInput in;
    in.stock = {"-2147483648", "-2147483648", "-2147483648"};
    in.level = {1, 0, 1};
    in.requirement = {"2147483647", "2147483647", "2147483647"};
    in.maxTemperature = "639";
    return in;
}

TCalcInput typicalCase()
{
    TCalcInput in;
    in.stock = {"125000", "500", "20000"};
    in.level = {22, 18, 15};
    in.requirement = {"1500000", "900000", "450000"};
    in.maxTemperature = "40";
    return in;
}

void BM_CalculateWorstCase(benchmark::State &state)
{
    const TCalcInput in = worstCase();
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate(in));
}
BENCHMARK(BM_CalculateWorstCase);

void BM_CalculateTypicalCase(benchmark::State &state)
{
    const TCalcInput in = typicalCase();
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate(in));
}
BENCHMARK(BM_CalculateTypicalCase);

// The same stepping by fast counting and by the literal loop, on 10^7 passes.
const Extended kPerMinute = Extended::fromInt(53) / Extended::fromInt(60);
const Extended kTenMillionPasses =
    Extended::fromInt(10'000'000) * kPerMinute + Extended::fromInt(-1);

void BM_StepFast10M(benchmark::State &state)
{
    for (auto _ : state) {
        TResourceState s;
        s.requirement = kTenMillionPasses;
        s.minuteProduction = kPerMinute;
        StepToTarget(s);
        benchmark::DoNotOptimize(s.minutes);
    }
}
BENCHMARK(BM_StepFast10M);

void BM_StepLiteral10M(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            testing::literalStepToTarget(Extended(), kTenMillionPasses, kPerMinute, ~Counter{0})
                .minutes);
}
BENCHMARK(BM_StepLiteral10M)->Unit(benchmark::kMillisecond);

} // namespace
