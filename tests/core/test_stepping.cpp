#include "core/pipeline.h"
#include "tests/support/extended_values.h"
#include "tests/support/literal_stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace pelmoro;
using pelmoro::testing::ext;
using pelmoro::testing::kX87Max;
using pelmoro::testing::kX87Min;
using pelmoro::testing::kX87MinFrexpExponent;
using pelmoro::testing::kX87TrueMin;
using pelmoro::testing::LiteralResult;
using pelmoro::testing::literalStepToTarget;
using pelmoro::testing::sameBits;
using pelmoro::testing::spacing;

constexpr Counter kMaxLiteralPasses = 3'000'000;

struct StepCase
{
    long double stock;
    long double requirement;
    long double production;
};

// Runs both steppings and compares them; false when the case is beyond the literal loop's reach.
bool expectSameAsLiteral(const StepCase &c)
{
    const Extended stock = ext(c.stock);
    const Extended requirement = ext(c.requirement);
    const Extended production = ext(c.production);
    const LiteralResult literal =
        literalStepToTarget(stock, requirement, production, kMaxLiteralPasses);
    if (literal.outcome == LiteralResult::TooLong)
        return false;
    TResourceState state;
    state.stock = stock;
    state.requirement = requirement;
    state.minuteProduction = production;
    StepToTarget(state);
    const std::string where = "stock " + ::testing::PrintToString(stock) + ", requirement " +
                              ::testing::PrintToString(requirement) + ", production " +
                              ::testing::PrintToString(production);
    if (literal.outcome == LiteralResult::Never) {
        EXPECT_TRUE(state.neverReached) << where;
        return true;
    }
    EXPECT_FALSE(state.neverReached) << where;
    EXPECT_TRUE(state.minutes == literal.minutes) << where << ": " << counterText(state.minutes)
                                                  << " instead of " << counterText(literal.minutes);
    EXPECT_TRUE(sameBits(state.stock, literal.stock))
        << where << ": final stock " << ::testing::PrintToString(state.stock) << " instead of "
        << ::testing::PrintToString(literal.stock);
    return true;
}

TEST(StepToTarget, WorkedCounts)
{
    struct Row
    {
        long double stock, requirement, perHour;
        unsigned minutes;
    } rows[] = {
        {0, 100, 53, 114},
        {500, 10000, 171.051L, 3333},
        {0, 0, 53, 0},
        {100, 100, 53, 0},
    };
    for (const Row &row : rows) {
        TResourceState state;
        state.stock = ext(row.stock);
        state.requirement = ext(row.requirement);
        state.minuteProduction = ext(row.perHour) / Extended::fromInt(60);
        StepToTarget(state);
        EXPECT_FALSE(state.neverReached);
        EXPECT_TRUE(state.minutes == row.minutes) << counterText(state.minutes);
    }
}

TEST(StepToTarget, AdversarialCasesMatchTheLiteralLoop)
{
    const long double tie = 0x1p-33L; // half the spacing just below 2^31
    const std::vector<StepCase> cases = {
        // A negative stock crossing zero, and stocks on powers of two.
        {-1000, 1000, 0.8833333333333333333L},
        {-1, 1, 0.1L},
        {-0x1p-20L, 0x1p-20L, 0x1p-30L},
        {0x1p30L - 100, 0x1p30L + 100, 0.7L},
        {-0x1p30L - 100, -0x1p30L + 100, 0.7L},
        {-0x1p31L, -0x1p31L + 0x1p-12L, 0x1p-32L},
        {-0x1p31L, -0x1p31L + 0x1p-12L, 3 * tie},
        // Ties: the production is an odd number of half spacings.
        {-0x1p31L, -0x1p31L + 0x1p-20L, tie},
        {-0x1p31L + 0x1p-32L, -0x1p31L + 0x1p-20L, tie},
        {0x1p30L, 0x1p30L + 0x1p-20L, 0x1p-34L},
        {0x1p30L + 0x1p-33L, 0x1p30L + 0x1p-20L, 0x1p-34L},
        {0x1p30L + 0x1p-33L, 0x1p30L + 0x1p-20L, 3 * 0x1p-34L},
        {0x1p30L, 0x1p30L + 0x1p-20L, 5 * 0x1p-34L},
        // Below half a spacing: stuck at once, or after one rounding step.
        {0x1p30L, 0x1p31L, 0x1p-35L},
        {-0x1p31L, 0, 0x1p-34L},
        {-1e9L, 0, 1e-12L},
        // The subnormal range and zero.
        {0, kX87TrueMin * 1000, kX87TrueMin},
        {-kX87TrueMin * 1000, kX87TrueMin * 1000, kX87TrueMin * 3},
        {-kX87Min, kX87Min, kX87Min / 5000},
        {-kX87Min * 2, kX87Min * 2, kX87Min / 3000.5L},
        {-0.0L, kX87TrueMin, kX87TrueMin / 2},
        {kX87Min - kX87TrueMin * 100, kX87Min + kX87TrueMin * 2000, kX87TrueMin * 7.5L},
        // Large productions: a few steps across many binades.
        {-0x1p31L, 0x1p31L - 1, 1e4000L},
        {-0x1p31L, 0x1p31L - 1, 1e6L},
        {-1e-300L, 0x1p-25L, 0x1p-40L},
        // Near the top of the range: the sum overflows to infinity, which ends the loop.
        {kX87Max / 2, kX87Max, kX87Max / 3},
        {kX87Max - spacing(kX87Max) * 1000, kX87Max, spacing(kX87Max) * 9.5L},
        // Not numbers and infinities behave as the loop does.
        {-INFINITY, 0, 1},
        {kX87Max / 2, INFINITY, kX87Max / 3},
        {0, 1, INFINITY},
        {0, 1, NAN},
        {NAN, 1, 1},
        {0, NAN, 1},
        // Zero and negative productions never get there.
        {0, 1, 0},
        {0, 1, -0.0L},
        {0, 1, -1},
        {2, 1, -1},
    };
    for (const StepCase &c : cases)
        EXPECT_TRUE(expectSameAsLiteral(c))
            << "beyond the literal loop: " << ::testing::PrintToString(ext(c.stock));
}

// Random stretches of every scale: a stock, a production given in spacings of the stock's binade
// (ties, just below and above half a spacing, whole and random fractions) and a requirement some
// thousands of steps away, often across the next power of two or across zero.
TEST(StepToTarget, RandomCasesMatchTheLiteralLoop)
{
    std::mt19937_64 random(20261216);
    auto uniform = [&](long double lo, long double hi) {
        return lo + (hi - lo) * (static_cast<long double>(random() >> 11) * 0x1p-53L);
    };
    int checked = 0;
    const long double fractions[] = {0.0L, 0.5L, 0.25L, 0.75L, 0.4999999999L, 0.5000000001L};
    for (int i = 0; i < 20000; ++i) {
        int exponent;
        switch (i % 4) {
        case 0:
            exponent = static_cast<int>(random() % 80) - 40;
            break;
        case 1:
            exponent = static_cast<int>(random() % 70) + kX87MinFrexpExponent - 70;
            break;
        case 2:
            exponent = static_cast<int>(random() % 40) - 8;
            break;
        default:
            exponent = static_cast<int>(random() % 32000) - 16000;
            break;
        }
        const bool negative = random() % 2 != 0;
        // Start close below an edge of the binade, or anywhere in it.
        long double magnitude = std::ldexp(uniform(0.5L, 1.0L), exponent);
        if (random() % 2 != 0)
            magnitude = std::ldexp(1.0L, exponent) * (1 - uniform(0, 1e-15L));
        long double stock = negative ? -magnitude : magnitude;
        stock = std::fmax(std::fmin(stock, kX87Max / 4), -kX87Max / 4);
        const long double unit = std::fmax(spacing(stock), kX87TrueMin);

        long double steps;
        switch (random() % 4) {
        case 0:
            steps = static_cast<long double>(random() % 4);
            break;
        case 1:
            steps = static_cast<long double>(random() % 100);
            break;
        default:
            steps = std::ldexp(uniform(0, 1), static_cast<int>(random() % 50));
            break;
        }
        const long double whole = std::floor(steps);
        long double fraction = fractions[random() % std::size(fractions)];
        if (random() % 3 == 0)
            fraction = uniform(0, 1);
        const long double production = (whole + fraction) * unit;
        if (!(production > 0))
            continue;
        long double requirement = stock + production * uniform(1, 3000);
        if (random() % 5 == 0) {
            // Across zero, through every binade between the stock and the production's scale.
            stock = -production * uniform(0, 2000);
            requirement = production * uniform(0, 2000);
        }
        checked += expectSameAsLiteral({stock, requirement, production});
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(checked, 19000) << "too few cases were within the literal loop's reach";
}

// Integer stocks and requirements with the productions real levels give: 3000 cases of one
// random sequence, in slices that run side by side (each case draws five numbers, so a slice
// starts where the one before it ends). The literal loop makes them the longest cases of the
// suite, minutes under the sanitizers or an emulator.
constexpr int kProgramInputCases = 3000;
constexpr int kProgramInputSlices = 6;
constexpr int kDrawsPerProgramInput = 5;

class ProgramInputs : public ::testing::TestWithParam<int>
{
};

TEST_P(ProgramInputs, MatchTheLiteralLoop)
{
    constexpr int sliceCases = kProgramInputCases / kProgramInputSlices;
    static_assert(sliceCases * kProgramInputSlices == kProgramInputCases);
    std::mt19937_64 random(7);
    random.discard(static_cast<unsigned long long>(GetParam()) * sliceCases *
                   kDrawsPerProgramInput);
    for (int i = 0; i < sliceCases; ++i) {
        const auto kind = static_cast<TResourceKind>(random() % 3);
        const int level = static_cast<int>(random() % 60) - 10;
        const int temperature = static_cast<int>(random() % 2000) - 600;
        const long double perMinute = pelmoro::testing::toLongDouble(
            HourlyProduction(kind, Extended::fromInt(level), Extended::fromInt(temperature)) /
            Extended::fromInt(60));
        const auto stock = static_cast<long double>(static_cast<std::int32_t>(random()));
        const long double requirement =
            stock + std::fabs(perMinute) * static_cast<long double>(random() % 200000);
        EXPECT_TRUE(expectSameAsLiteral({stock, std::fmin(requirement, 2147483647.0L), perMinute}));
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(StepToTarget, ProgramInputs, ::testing::Range(0, kProgramInputSlices));

struct SplitCase
{
    const char *name;
    unsigned long long minutes;
    unsigned long long days, hours, rest;
};

const SplitCase kSplits[] = {
    {"none", 0, 0, 0, 0},
    {"under_an_hour", 59, 0, 0, 59},
    {"one_hour", 60, 0, 1, 0},
    {"one_hour_fifty_four", 114, 0, 1, 54},
    {"almost_a_day", 1439, 0, 23, 59},
    {"one_day", 1440, 1, 0, 0},
    {"overview_example", 3333, 2, 7, 33},
    {"largest_32_bit_days", 2147483647ull * 1440 + 1439, 2147483647, 23, 59},
    {"beyond_32_bit_days", 2147483648ull * 1440, 2147483648ull, 0, 0},
};

class SplitMinutesTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitMinutesTest, MovesHoursAndDaysOut)
{
    const SplitCase &c = GetParam();
    TResourceState state;
    state.minutes = c.minutes;
    SplitMinutes(state);
    EXPECT_EQ(counterText(state.days), std::to_string(c.days));
    EXPECT_EQ(counterText(state.hours), std::to_string(c.hours));
    EXPECT_EQ(counterText(state.minutes), std::to_string(c.rest));
}

INSTANTIATE_TEST_SUITE_P(Counts, SplitMinutesTest, ::testing::ValuesIn(kSplits),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CounterText, WritesEvery128BitCount)
{
    EXPECT_EQ(counterText(0), "0");
    EXPECT_EQ(counterText(2147483647), "2147483647");
    EXPECT_EQ(counterText(Counter{1} << 64), "18446744073709551616");
    EXPECT_EQ(counterText(~Counter{0}), "340282366920938463463374607431768211455");
}

} // namespace
