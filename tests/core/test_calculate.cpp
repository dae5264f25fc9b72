/*
 * Runs Calculate end to end on text inputs and checks three things: the nine output texts, the
 * exception raised for bad input, and the floating-point state left afterwards. Each table row is
 * built with input() and becomes one named gtest instance. texts() flattens the output so that a
 * row's expected array lines up with it slot for slot. The error table fixes the order in which
 * Calculate checks its inputs: the three stocks, then the temperature, then production overflow,
 * then the three requirements. Only the first failure is reported.
 */
#include "core/calc.h"
#include "core/extended.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pelmoro;

// The arrays run metal, crystal, deuterium, the same order texts() uses. An empty text reads as
// zero, as the all-empty row giving nine "0" texts shows.
TCalcInput input(std::array<std::string, 3> stock, std::array<std::int32_t, 3> level,
                 std::array<std::string, 3> requirement, std::string temperature)
{
    TCalcInput in;
    in.stock = std::move(stock);
    in.level = level;
    in.requirement = std::move(requirement);
    in.maxTemperature = std::move(temperature);
    return in;
}

// Nine texts in days, hours, minutes order, resource by resource.
std::array<std::string, 9> texts(const TCalcOutput &out)
{
    std::array<std::string, 9> all;
    // Slot 3 * kind + n only fits the nine slots if every kind in kResourceKinds is 0, 1 or 2.
    for (TResourceKind kind : kResourceKinds) {
        all[3 * kind] = out.resource[kind].days;
        all[3 * kind + 1] = out.resource[kind].hours;
        all[3 * kind + 2] = out.resource[kind].minutes;
    }
    return all;
}

// An empty expected text leaves that slot unchecked. The days_beyond_32_bits row uses this for
// deuterium, whose days are checked by their shape in DaysBeyond32BitsAreWrittenInFull instead.
struct CalculateCase
{
    const char *name;
    TCalcInput in;
    std::array<std::string, 9> expected;
};

using A9 = std::array<std::string, 9>;
// The text a resource gets in all three of its slots when its stock never reaches the requirement.
const std::string inf(kNeverText);

// Minutes are rounded up. In overview_example, crystal level 5 makes 171.051 an hour, so the 9500
// deficit takes 9500 / (171.051 / 60) ≈ 3332.3 minutes, which becomes 3333 = 2 days 7 hours 33
// minutes. In metal_level_1_to_100, 100 at 53 an hour is 113.2 minutes, which becomes 1 hour 54. A
// stock at or above its requirement gives zeros, including "$64" and "x64", hex for 100. So does a
// never-producing resource that is already at its requirement.
const CalculateCase kCalculations[] = {
    {"everything_empty",
     input({"", "", ""}, {1, 1, 1}, {"", "", ""}, ""),
     {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"overview_example",
     input({"", "500", ""}, {1, 5, 1}, {"", "10000", ""}, ""),
     {"0", "0", "0", "2", "7", "33", "0", "0", "0"}},
    {"metal_level_1_to_100",
     input({"", "", ""}, {1, 1, 1}, {"100", "", ""}, ""),
     {"0", "1", "54", "0", "0", "0", "0", "0", "0"}},
    {"deuterium_level_10_at_40",
     input({"", "", ""}, {1, 1, 10}, {"", "", "50000"}, "40"),
     {"0", "0", "0", "0", "0", "0", "6", "16", "39"}},
    {"metal_level_10_to_a_million",
     input({"", "", ""}, {10, 1, 1}, {"1000000", "", ""}, ""),
     {"52", "4", "57", "0", "0", "0", "0", "0", "0"}},
    {"stock_equals_requirement",
     input({"100", "$64", "x64"}, {1, 1, 1}, {"100", "100", "100"}, ""),
     {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"stock_above_requirement",
     input({"5", "5", "5"}, {1, 1, 1}, {"-5", "-5", "-5"}, ""),
     {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"exactly_sixty_minutes",
     input({"", "", ""}, {1, 1, 1}, {"53", "", ""}, ""),
     {"0", "1", "0", "0", "0", "0", "0", "0", "0"}},
    {"exactly_one_day",
     input({"", "", ""}, {1, 1, 1}, {"1272", "", ""}, ""),
     {"1", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"deuterium_level_0_never",
     input({"", "", ""}, {1, 1, 0}, {"100", "100", "100"}, ""),
     {"0", "1", "54", "0", "3", "8", inf, inf, inf}},
    {"deuterium_hot_planet_never",
     input({"", "", ""}, {1, 1, 5}, {"", "", "1"}, "640"),
     {"0", "0", "0", "0", "0", "0", inf, inf, inf}},
    {"deuterium_lowest_level_never",
     input({"", "", ""}, {1, 1, -2147483647 - 1}, {"", "", "1"}, ""),
     {"0", "0", "0", "0", "0", "0", inf, inf, inf}},
    {"negative_metal_production_never",
     input({"", "", ""}, {-1, -1, 1}, {"1", "1", ""}, ""),
     {inf, inf, inf, inf, inf, inf, "0", "0", "0"}},
    {"never_but_already_there",
     input({"7", "", ""}, {-1, 1, 1}, {"7", "", ""}, ""),
     {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    // Tiny positive deuterium that no longer changes a stock of that size.
    {"deuterium_too_small_to_add",
     input({"", "", "-1000000"}, {1, 1, -119000}, {"", "", "0"}, "1000"),
     {"0", "0", "0", "0", "0", "0", inf, inf, inf}},
    // 53 / 60 rounded once: the stock lands exactly on the requirement, or just below it after
    // hourly * (1 / 60), which rounds twice. Counts from tests/core/rounding_reference.py.
    {"metal_lands_on_the_requirement_in_61_minutes",
     input({"-34", "", ""}, {1, 1, 1}, {"19", "", ""}, ""),
     {"0", "1", "1", "0", "0", "0", "0", "0", "0"}},
    {"metal_lands_on_the_requirement_in_121_minutes",
     input({"-90", "", ""}, {1, 1, 1}, {"16", "", ""}, ""),
     {"0", "2", "1", "0", "0", "0", "0", "0", "0"}},
    // The largest deficit at metal level 1: about 4.86e9 minutes.
    {"widest_metal_deficit",
     input({"-2147483648", "", ""}, {1, 1, 1}, {"2147483647", "", ""}, ""),
     {"3376546", "14", "47", "0", "0", "0", "0", "0", "0"}},
    // Hot deuterium at a negative level: positive but tiny, days beyond 32 bits.
    {"days_beyond_32_bits",
     input({"", "", "-2147483648"}, {1, 1, -440}, {"", "", "2147483647"}, "2147483647"),
     {"0", "0", "0", "0", "0", "0", "", "", ""}},
};

class CalculateTest : public ::testing::TestWithParam<CalculateCase>
{
};

TEST_P(CalculateTest, GivesTheNineTexts)
{
    const CalculateCase &c = GetParam();
    const A9 got = texts(Calculate(c.in));
    for (int i = 0; i < 9; ++i) {
        // Only the slots a row pins down are compared; the index in the message says which of the
        // nine failed.
        if (!c.expected[i].empty()) {
            EXPECT_EQ(got[i], c.expected[i]) << "text " << i;
        }
    }
}

// Naming each instance after its row makes failures readable, but gtest then needs every name to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, CalculateTest, ::testing::ValuesIn(kCalculations),
                         [](const auto &info) { return std::string(info.param.name); });

struct ErrorCase
{
    const char *name;
    TCalcInput in;
    std::string message;
};

// Each row makes two or more inputs invalid and expects the message for the one checked first. In
// temperature_before_overflow, for example, metal level 200000 would overflow, but the temperature
// " 4 " is rejected before that.
const ErrorCase kErrors[] = {
    {"metal_stock_first", input({"12a", "", ""}, {1, 1, 1}, {"zz", "", ""}, ""),
     "'12a' is not a valid integer value"},
    {"crystal_stock_before_deuterium_stock", input({"", "k", "d"}, {1, 1, 1}, {"", "", ""}, "t"),
     "'k' is not a valid integer value"},
    {"deuterium_stock_before_temperature", input({"", "", "d"}, {1, 1, 1}, {"", "", ""}, "t"),
     "'d' is not a valid integer value"},
    {"temperature_before_overflow", input({"", "", ""}, {200000, 1, 1}, {"", "", ""}, " 4 "),
     "' 4 ' is not a valid integer value"},
    {"overflow_before_requirement", input({"", "", ""}, {1, 200000, 1}, {"zz", "", ""}, ""),
     "Floating point overflow"},
    {"metal_requirement_before_crystal", input({"", "", ""}, {1, 1, 1}, {"m ", "k", "d"}, ""),
     "'m ' is not a valid integer value"},
    {"deuterium_requirement_last", input({"", "", ""}, {1, 1, 1}, {"", "", "   "}, ""),
     "'   ' is not a valid integer value"},
    {"stock_beyond_range", input({"2147483648", "", ""}, {1, 1, 1}, {"", "", ""}, ""),
     "'2147483648' is not a valid integer value"},
    {"deuterium_overflow_at_temperature", input({"", "", ""}, {1, 1, 119004}, {"", "", ""}, "0"),
     "Floating point overflow"},
};

class CalculateErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CalculateErrorTest, ReportsTheFirstFailingStep)
{
    const ErrorCase &c = GetParam();
    try {
        Calculate(c.in);
        // FAIL() records the failure and returns, so a run that throws nothing still fails its
        // row. An exception that is not an Exception escapes the catch, and gtest reports it as an
        // error.
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Order, CalculateErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Calculate, ErrorKinds)
{
    // The table compares only messages, so the two exception types are checked here.
    EXPECT_THROW(Calculate(input({"x", "", ""}, {1, 1, 1}, {"", "", ""}, "")), EConvertError);
    EXPECT_THROW(Calculate(input({"", "", ""}, {118996, 1, 1}, {"", "", ""}, "")), EOverflow);
}

TEST(Calculate, OverflowLeavesTheNextRunClean)
{
    // The caller's error flags come back as they were: none.
    const FpuGuard caller;
    // Crystal level -200000 overflows, so this run throws partway through its arithmetic.
    const TCalcInput overflowing = input({"", "", ""}, {1, -200000, 1}, {"", "", ""}, "");
    EXPECT_THROW(Calculate(overflowing), EOverflow);
    // The guard was made before the throwing call and still sees no raised error flags.
    EXPECT_EQ(caller.errors(), 0u);
    const TCalcInput ordinary = input({"", "500", ""}, {1, 5, 1}, {"", "10000", ""}, "");
    // The ordinary run afterwards still gives overview_example's 33 minutes.
    EXPECT_EQ(Calculate(ordinary).resource[rkCrystal].minutes, "33");
}

TEST(Calculate, DaysBeyond32BitsAreWrittenInFull)
{
    const TCalcOutput out = Calculate(
        input({"", "", "-2147483648"}, {1, 1, -440}, {"", "", "2147483647"}, "2147483647"));
    const TResourceTexts &d = out.resource[rkDeuterium];
    ASSERT_NE(d.days, std::string(kNeverText));
    // A 32-bit count needs at most ten digits, so more than ten plain digits with no leading zero
    // shows the days were written in full from a wider integer.
    EXPECT_GT(d.days.size(), 10u) << d.days;
    EXPECT_EQ(d.days.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(d.days[0], '0');
}

TEST(Calculate, RunsAreIndependent)
{
    const TCalcInput in = input({"", "500", ""}, {1, 5, 1}, {"", "10000", ""}, "");
    // Two calls on the same input must give identical texts, so nothing carried from one run may
    // change the next.
    EXPECT_EQ(texts(Calculate(in)), texts(Calculate(in)));
}

} // namespace
