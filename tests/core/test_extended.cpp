// The software extended arithmetic and the core's Extended against the x87 unit, bit for bit:
// every operation's result and the error flags it raises, on operand pairs chosen where rounding
// is hardest. Built only where the hardware path exists. PELMORO_EXTENDED_PAIRS sets the number of
// pairs (a long run).

#include "core/extended.h"
#include "tests/support/extended_differential.h"
#include "tests/support/extended_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

using namespace pelmoro;
using pelmoro::testing::extended;
using pelmoro::testing::ExtendedPairs;
using pelmoro::testing::hardware;
using pelmoro::testing::name;
using pelmoro::testing::Op;
using pelmoro::testing::Outcome;
using pelmoro::testing::software;
using pelmoro::testing::x87Fields;
using F = ExtendedFields;

std::string hex(const F &f)
{
    std::ostringstream out;
    out << (f.negative ? '-' : '+') << std::hex << std::uppercase << std::setfill('0')
        << std::setw(4) << f.exponent << ':' << std::setw(16) << f.significand;
    return out.str();
}

std::string describe(const Outcome &o)
{
    std::ostringstream out;
    out << hex(o.value) << " order " << name(o.order) << (o.lessOrEqual ? " <=" : " not <=")
        << " errors " << o.errors;
    return out.str();
}

long long pairCount()
{
    if (const char *text = std::getenv("PELMORO_EXTENDED_PAIRS"))
        return std::atoll(text);
    return 2'000'000;
}

TEST(SoftwareExtended, MatchesTheX87OnEdgeBiasedPairs)
{
    ExtendedPairs pairs(20261216);
    const long long count = pairCount();
    int shown = 0;
    long long mismatches = 0;
    for (long long i = 0; i < count; ++i) {
        const auto [a, b] = pairs.next();
        for (Op op : pelmoro::testing::kOps) {
            const Outcome hw = hardware(op, a, b);
            const Outcome sw = software(op, a, b);
            const Outcome type = extended(op, a, b);
            if (hw == sw && hw == type)
                continue;
            ++mismatches;
            if (shown++ < 20)
                ADD_FAILURE() << hex(a) << ' ' << name(op) << ' ' << hex(b) << " (pair kind "
                              << pairs.lastKind() << "): x87 " << describe(hw) << ", software "
                              << describe(sw) << ", Extended " << describe(type);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << count << " pairs";
}

// Every kind of pair the generator makes does come up, so none of them is silently dropped.
TEST(SoftwareExtended, GeneratorCoversEveryKind)
{
    ExtendedPairs pairs(1);
    std::vector<bool> seen(ExtendedPairs::kKinds, false);
    for (int i = 0; i < 10000; ++i) {
        pairs.next();
        seen[static_cast<std::size_t>(pairs.lastKind())] = true;
    }
    for (int kind = 0; kind < ExtendedPairs::kKinds; ++kind)
        EXPECT_TRUE(seen[static_cast<std::size_t>(kind)]) << ExtendedPairs::kindName(kind);
}

// The three constants of the production model are the nearest extended values, as the x87
// rounds the decimal literals.
TEST(SoftwareExtended, ConstantsAreTheNearestValues)
{
    EXPECT_EQ(x87Fields(1.1L), (F{false, F::kExponentBias, 0x8CCCCCCCCCCCCCCD}));
    EXPECT_EQ(x87Fields(-0.002L), (F{true, F::kExponentBias - 9, 0x83126E978D4FDF3B}));
    EXPECT_EQ(x87Fields(1.28L), (F{false, F::kExponentBias, 0xA3D70A3D70A3D70A}));
}

// Exact conversion of every 32-bit integer edge.
TEST(SoftwareExtended, IntegersConvertExactly)
{
    for (std::int32_t v : {0, 1, -1, 2, 3, 1000, -1000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0x40000000,
                           -0x40000001, 123456789})
        EXPECT_EQ(Extended::fromInt(v).fields(), x87Fields(static_cast<long double>(v))) << v;
}

} // namespace
