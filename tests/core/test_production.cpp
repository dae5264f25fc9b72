#include "core/calc.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace pelmoro;

std::uint64_t significandBits(long double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits); // x87 layout: the 64-bit significand comes first
    return bits;
}

TEST(LevelFactor, GrowthBaseIsTheNearestExtendedToOnePointOne)
{
    EXPECT_EQ(significandBits(LevelFactor(1)), 0x8CCCCCCCCCCCCCCDull);
    EXPECT_EQ(LevelFactor(1), 1.1L);
}

TEST(LevelFactor, EdgeLevels)
{
    EXPECT_EQ(LevelFactor(0), 1.0L);
    EXPECT_EQ(LevelFactor(-1), 1.0L / 1.1L);
    EXPECT_EQ(LevelFactor(2), 1.1L * 1.1L);
    // 1.1^5 by squaring: 1.1 * ((1.1 * 1.1) * (1.1 * 1.1)), each product rounded.
    const long double square = 1.1L * 1.1L;
    EXPECT_EQ(LevelFactor(5), 1.1L * (square * square));
    const long double lowest = LevelFactor(-2147483648.0L);
    EXPECT_EQ(lowest, 0.0L);
    EXPECT_FALSE(std::signbit(lowest));
}

struct ProductionCase
{
    const char *name;
    TResourceKind kind;
    long double level;
    long double temperature;
    long double expected;
    long double tolerance; // relative
};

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
    {"metal_lowest_level", rkMetal, -2147483648.0L, 0, 20.0L, 0},
    {"crystal_lowest_level", rkCrystal, -2147483648.0L, 0, 10.0L, 0},
    {"deuterium_lowest_level", rkDeuterium, -2147483648.0L, 0, 0.0L, 0},
    {"metal_deepest_computable_level", rkMetal, -119153, 0, 20.0L, 0},
};

class ProductionTest : public ::testing::TestWithParam<ProductionCase>
{
};

TEST_P(ProductionTest, MatchesReference)
{
    const ProductionCase &c = GetParam();
    const long double perHour = HourlyProduction(c.kind, c.level, c.temperature);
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
    long double level;
    long double temperature;
    bool overflows;
};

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
    {"metal_minus_2147483648", rkMetal, -2147483648.0L, 0, false},
    {"deuterium_minus_2147483648_hot", rkDeuterium, -2147483648.0L, 2147483647, false},
};

class OverflowTest : public ::testing::TestWithParam<OverflowCase>
{
};

TEST_P(OverflowTest, RaisesOnlyBeyondTheExtendedRange)
{
    const OverflowCase &c = GetParam();
    if (!c.overflows) {
        const long double perHour = HourlyProduction(c.kind, c.level, c.temperature);
        EXPECT_TRUE(std::isfinite(perHour));
        return;
    }
    try {
        HourlyProduction(c.kind, c.level, c.temperature);
        FAIL() << "no overflow reported";
    } catch (const EOverflow &error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OverflowTest, ::testing::ValuesIn(kOverflows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Production, SignOfNegativeLevels)
{
    for (int level = -1; level >= -43; --level)
        EXPECT_LT(HourlyProduction(rkMetal, level, 0), 0) << level;
    EXPECT_GT(HourlyProduction(rkMetal, -44, 0), 0);
    for (int level = -1; level >= -47; --level)
        EXPECT_LT(HourlyProduction(rkCrystal, level, 0), 0) << level;
    EXPECT_GT(HourlyProduction(rkCrystal, -48, 0), 0);
    for (int level : {-1, -100, -5000, -119153})
        EXPECT_LT(HourlyProduction(rkDeuterium, level, 0), 0) << level;
}

TEST(Production, HotPlanetsMakeNoDeuterium)
{
    EXPECT_LE(HourlyProduction(rkDeuterium, 10, 640), 0);
    EXPECT_LT(HourlyProduction(rkDeuterium, 10, 641), 0);
    EXPECT_GT(HourlyProduction(rkDeuterium, 10, 639), 0);
}

// The caller's floating-point environment comes back as it was, even after an overflow.
TEST(Production, RestoresTheCallersEnvironment)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    EXPECT_THROW(HourlyProduction(rkMetal, 200000, 0), EOverflow);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // Rounding upward outside must not leak in: results are the round-to-nearest ones.
    EXPECT_EQ(HourlyProduction(rkMetal, 1, 0), 53.0L);
    std::fesetround(FE_TONEAREST);
}

} // namespace
