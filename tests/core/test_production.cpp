/*
 * Checks HourlyProduction and LevelFactor on the core's Extended type. It compares exact bits
 * where rounding matters and reference values with a relative tolerance elsewhere. It also fixes
 * the levels at which EOverflow is raised and the processor state left behind. Each table becomes
 * named gtest instances, while perHour() and level() only wrap fromInt and toLongDouble. The flag
 * and rounding tests set up the caller's state first, then check it after the call.
 */
#include "core/pipeline.h"
#include "tests/support/extended_values.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using namespace pelmoro;
using pelmoro::testing::ext;
using pelmoro::testing::sameBits;
using pelmoro::testing::toLongDouble;

// The nearest extended value to 1.1, used below as the growth base from which expected level
// factors are rebuilt.
const Extended kOnePointOne =
    Extended::fromFields({false, ExtendedFields::kExponentBias, 0x8CCCCCCCCCCCCCCD});

Extended level(std::int32_t value)
{
    return Extended::fromInt(value);
}

TEST(LevelFactor, GrowthBaseIsTheNearestExtendedToOnePointOne)
{
    EXPECT_TRUE(sameBits(LevelFactor(level(1)), kOnePointOne));
    // The neighbours on either side are farther from 1.1 (in units of 2^-63 around 1.1).
    const long double nearest = toLongDouble(kOnePointOne);
    // 0x1p-64 is half a unit in the last place at 1.1, so a smaller distance means no neighbour is
    // nearer.
    EXPECT_LT(std::fabs(nearest - 1.1L), 0x1p-64L);
}

TEST(LevelFactor, EdgeLevels)
{
    const Extended one = Extended::fromInt(1);
    EXPECT_TRUE(sameBits(LevelFactor(level(0)), one));
    EXPECT_TRUE(sameBits(LevelFactor(level(-1)), one / kOnePointOne));
    // Level 2 is a single product, and level 5 follows the square-and-multiply order below. Each
    // intermediate is rounded, so another order could differ in the last bit and fail sameBits.
    EXPECT_TRUE(sameBits(LevelFactor(level(2)), kOnePointOne * kOnePointOne));
    // 1.1^5 by squaring: 1.1 * ((1.1 * 1.1) * (1.1 * 1.1)), each product rounded.
    const Extended square = kOnePointOne * kOnePointOne;
    EXPECT_TRUE(sameBits(LevelFactor(level(5)), kOnePointOne * (square * square)));
}

// e^(-2147483648 ln 1.1) lies far below the smallest subnormal: +0, and no error on either path.
TEST(LevelFactor, LowestLevelIsPositiveZeroWithoutError)
{
    const FpuGuard guard;
    const Extended lowest = LevelFactor(level(-2147483647 - 1));
    // Extended() stands here for positive zero, so the factor must underflow to exactly +0, not a
    // subnormal or -0.
    EXPECT_TRUE(sameBits(lowest, Extended())) << ::testing::PrintToString(lowest);
    EXPECT_EQ(guard.errors(), 0u);
}

struct ProductionCase
{
    const char *name;
    TResourceKind kind;
    std::int32_t level;
    std::int32_t temperature;
    long double expected;
    // Zero asks for an exact match; otherwise the ratio to expected must lie within this of 1.
    long double tolerance; // relative
};

// The rows fit metal = 30 * L * 1.1^L + 20 and crystal = 20 * L * 1.1^L + 10. For example, metal
// level 1 is 33 + 20 = 53, and crystal level 5 is 100 * 1.61051 + 10 = 171.051. Deuterium fits 10
// * L * 1.1^L * (1.28 - 0.002 * T), giving 14.08 at 0 and 13.2 at 40. At the lowest level the
// factor is +0, leaving 20, 10 or 0.
const ProductionCase kProductions[] = {
    {"metal_level_1", rkMetal, 1, 0, 53.0L, 0},
    {"crystal_level_1", rkCrystal, 1, 0, 32.0L, 0},
    {"deuterium_level_1_at_0", rkDeuterium, 1, 0, 14.08L, 1e-18L},
    {"deuterium_level_1_at_minus_100", rkDeuterium, 1, -100, 10 * 1.1L * 1.48L, 1e-18L},
    {"deuterium_level_1_at_40", rkDeuterium, 1, 40, 10 * 1.1L * 1.2L, 1e-18L},
    {"crystal_level_5", rkCrystal, 5, 0, 171.051L, 1e-18L},
    {"metal_level_10", rkMetal, 10, 0, 798.12274L, 1e-8L},
    {"metal_level_100", rkMetal, 100, 0, 41341857.02L, 1e-10L},
    {"metal_level_0", rkMetal, 0, 1000, 20.0L, 0},
    {"crystal_level_0", rkCrystal, 0, -1000, 10.0L, 0},
    {"deuterium_level_0", rkDeuterium, 0, 40, 0.0L, 0},
    {"metal_level_minus_1", rkMetal, -1, 0, -30.0L / 1.1L + 20, 1e-18L},
    {"metal_lowest_level", rkMetal, -2147483647 - 1, 0, 20.0L, 0},
    {"crystal_lowest_level", rkCrystal, -2147483647 - 1, 0, 10.0L, 0},
    {"deuterium_lowest_level", rkDeuterium, -2147483647 - 1, 0, 0.0L, 0},
    {"metal_deepest_computable_level", rkMetal, -119153, 0, 20.0L, 0},
};

// Every rounding of the formula, in its order: the fields come from
// tests/core/rounding_reference.py (exact fractions, rounded once per operation), not from the code
// under test. Each row is one where re-associating the deuterium product as factor * ((level * 10)
// * temperature term) gives a neighbouring value instead.
struct RoundingCase
{
    const char *name;
    TResourceKind kind;
    std::int32_t level;
    std::int32_t temperature;
    ExtendedFields expected;
};

using F = ExtendedFields;
// The tolerance table would accept a result one bit off, but these rows need the exact bits, so
// changing the order of operations fails here.
const RoundingCase kRoundings[] = {
    {"deuterium_level_5_at_12", rkDeuterium, 5, 12, F{false, 0x4005, 0xCA47B1C0010C6F7B}},
    {"deuterium_level_36_at_7", rkDeuterium, 36, 7, F{false, 0x400C, 0xDC230D992EF92796}},
    {"deuterium_level_minus_3_at_40", rkDeuterium, -3, 40, F{true, 0x4003, 0xD860F0093B6E97F1}},
};

class RoundingTest : public ::testing::TestWithParam<RoundingCase>
{
};

TEST_P(RoundingTest, RoundsEachOperationInTurn)
{
    const RoundingCase &c = GetParam();
    const Extended perHour =
        HourlyProduction(c.kind, Extended::fromInt(c.level), Extended::fromInt(c.temperature));
    EXPECT_TRUE(sameBits(perHour, Extended::fromFields(c.expected)))
        << ::testing::PrintToString(perHour);
}

INSTANTIATE_TEST_SUITE_P(Reference, RoundingTest, ::testing::ValuesIn(kRoundings),
                         [](const auto &info) { return std::string(info.param.name); });

class ProductionTest : public ::testing::TestWithParam<ProductionCase>
{
};

TEST_P(ProductionTest, MatchesReference)
{
    const ProductionCase &c = GetParam();
    const long double perHour = toLongDouble(
        HourlyProduction(c.kind, Extended::fromInt(c.level), Extended::fromInt(c.temperature)));
    if (c.tolerance == 0)
        EXPECT_EQ(perHour, c.expected);
    else
        EXPECT_NEAR(static_cast<double>(perHour / c.expected), 1.0,
                    static_cast<double>(c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Reference, ProductionTest, ::testing::ValuesIn(kProductions),
                         [](const auto &info) { return std::string(info.param.name); });

struct OverflowCase
{
    const char *name;
    TResourceKind kind;
    std::int32_t level;
    std::int32_t temperature;
    bool overflows;
};

// Each pair brackets a boundary: metal overflows at 118996, crystal at 119000, deuterium at
// 119004. Negative levels overflow from -119154 down to -2147483647, yet -2147483648 does not,
// matching its +0 factor.
const OverflowCase kOverflows[] = {
    {"metal_118995", rkMetal, 118995, 0, false},
    {"metal_118996", rkMetal, 118996, 0, true},
    {"crystal_118999", rkCrystal, 118999, 0, false},
    {"crystal_119000", rkCrystal, 119000, 0, true},
    {"deuterium_119003_at_0", rkDeuterium, 119003, 0, false},
    {"deuterium_119004_at_0", rkDeuterium, 119004, 0, true},
    {"crystal_200000", rkCrystal, 200000, 0, true},
    {"crystal_minus_200000", rkCrystal, -200000, 0, true},
    {"metal_highest_level", rkMetal, 2147483647, 0, true},
    {"metal_minus_119153", rkMetal, -119153, 0, false},
    {"crystal_minus_119153", rkCrystal, -119153, 0, false},
    {"deuterium_minus_119153", rkDeuterium, -119153, 0, false},
    {"metal_minus_119154", rkMetal, -119154, 0, true},
    {"crystal_minus_119154", rkCrystal, -119154, 0, true},
    {"deuterium_minus_119154", rkDeuterium, -119154, 0, true},
    {"metal_minus_2147483647", rkMetal, -2147483647, 0, true},
    {"deuterium_minus_2147483647", rkDeuterium, -2147483647, 0, true},
    {"metal_minus_2147483648", rkMetal, -2147483647 - 1, 0, false},
    {"deuterium_minus_2147483648_hot", rkDeuterium, -2147483647 - 1, 2147483647, false},
};

class OverflowTest : public ::testing::TestWithParam<OverflowCase>
{
};

TEST_P(OverflowTest, RaisesOnlyBeyondTheExtendedRange)
{
    const OverflowCase &c = GetParam();
    const Extended lv = Extended::fromInt(c.level);
    const Extended temperature = Extended::fromInt(c.temperature);
    if (!c.overflows) {
        // A row that must not overflow must also give a finite value, not just avoid the throw.
        EXPECT_TRUE(HourlyProduction(c.kind, lv, temperature).isFinite());
        return;
    }
    try {
        HourlyProduction(c.kind, lv, temperature);
        FAIL() << "no overflow reported";
    } catch (const EOverflow &error) {
        // what() holds the same text that Calculate's overflow errors report as their message.
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OverflowTest, ::testing::ValuesIn(kOverflows),
                         [](const auto &info) { return std::string(info.param.name); });

long double perHour(TResourceKind kind, std::int32_t lv, std::int32_t temperature)
{
    return toLongDouble(
        HourlyProduction(kind, Extended::fromInt(lv), Extended::fromInt(temperature)));
}

TEST(Production, SignOfNegativeLevels)
{
    // Metal at -43 is 20 - 1290 / 1.1^43 ≈ 20 - 21.4 < 0, and at -44 it is 20 - 1320 / 1.1^44 ≈ 20
    // - 19.9 > 0. Crystal flips between -47 and -48 the same way around 10. Deuterium has no
    // constant term, so it stays negative.
    for (int lv = -1; lv >= -43; --lv)
        EXPECT_LT(perHour(rkMetal, lv, 0), 0) << lv;
    EXPECT_GT(perHour(rkMetal, -44, 0), 0);
    for (int lv = -1; lv >= -47; --lv)
        EXPECT_LT(perHour(rkCrystal, lv, 0), 0) << lv;
    EXPECT_GT(perHour(rkCrystal, -48, 0), 0);
    for (int lv : {-1, -100, -5000, -119153})
        EXPECT_LT(perHour(rkDeuterium, lv, 0), 0) << lv;
}

TEST(Production, HotPlanetsMakeNoDeuterium)
{
    // At 640 the temperature term 1.28 - 0.002 * 640 is about zero, so only <= is asked; 641 and
    // 639 fall clearly on either side.
    EXPECT_LE(perHour(rkDeuterium, 10, 640), 0);
    EXPECT_LT(perHour(rkDeuterium, 10, 641), 0);
    EXPECT_GT(perHour(rkDeuterium, 10, 639), 0);
}

// The caller's error flags come back as they were, even after an overflow.
TEST(Production, RestoresTheCallersFlags)
{
    const FpuGuard caller;
    // Metal level 200000 overflows, and the guard made before the call must still see no error
    // flags.
    EXPECT_THROW(HourlyProduction(rkMetal, Extended::fromInt(200000), Extended()), EOverflow);
    EXPECT_EQ(caller.errors(), 0u);
}

// Whatever the caller set, the calculation rounds to nearest at 64 bits: the x87 unit is set so
// inside, and the software arithmetic never reads the processor's rounding mode.
// WebAssembly has one rounding mode, and its library accepts a request for another and ignores
// it: there is no caller's rounding to ignore, and the test is not built there.
#if !defined(__EMSCRIPTEN__)
TEST(Production, IgnoresTheCallersRounding)
{
    // ASSERT stops here if the platform refuses upward rounding, so nothing below runs under an
    // unexpected mode.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    ASSERT_EQ(std::fegetround(), FE_UPWARD);
    const long double metal = perHour(rkMetal, 1, 0);
    const long double crystal = perHour(rkCrystal, 5, 0);
    // The calculation hands the caller's rounding mode back unchanged.
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The mode goes back to nearest before comparing, so the perHour call below runs in the
    // default mode and later tests do not inherit upward rounding.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(metal, 53.0L);
    // Crystal computed under upward rounding equals crystal computed under nearest, showing that
    // the caller's mode never reached the arithmetic.
    EXPECT_EQ(crystal, perHour(rkCrystal, 5, 0));
}
#endif

} // namespace
