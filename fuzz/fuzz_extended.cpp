// The software extended arithmetic and the core's Extended against the x87 unit on operands the
// fuzzer picks: two values in the x87's own ten-byte form, every operation, the result's bits and
// the error flags.

#include "core/extended.h"
#include "tests/support/extended_differential.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace pelmoro;

// The x87 keeps an extended value in ten bytes.
constexpr std::size_t kOperand = 10;

ExtendedFields readFields(const std::uint8_t *bytes)
{
    long double value = 0;
    std::memcpy(&value, bytes, kOperand);
    return testing::x87Fields(value);
}

void check(bool same)
{
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2 * kOperand)
        return 0;
    const ExtendedFields a = readFields(data);
    const ExtendedFields b = readFields(data + kOperand);
    for (testing::Op op : testing::kOps) {
        const testing::Outcome hardware = testing::hardware(op, a, b);
        check(hardware == testing::software(op, a, b));
        check(hardware == testing::extended(op, a, b));
    }
    return 0;
}
