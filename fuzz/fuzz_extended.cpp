// The software extended arithmetic against the x87 unit on operands the fuzzer picks: two values
// in the x87's own ten-byte form, every operation, the result's bits and the error flags.

#include "core/extended.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace pelmoro;

// The x87 keeps an extended value in ten bytes; the hardware path reads its fields.
constexpr std::size_t kOperand = 10;

ExtendedFields readFields(const std::uint8_t *bytes)
{
    long double value = 0;
    std::memcpy(&value, bytes, kOperand);
    return Extended(value).fields();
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
    const Extended x = Extended::fromFields(a);
    const Extended y = Extended::fromFields(b);

    {
        FpuGuard guard;
        unsigned errors = 0;
        check(softfloat::add(a, b, errors) == (x + y).fields() && errors == guard.errors());
    }
    {
        FpuGuard guard;
        unsigned errors = 0;
        check(softfloat::multiply(a, b, errors) == (x * y).fields() && errors == guard.errors());
    }
    {
        FpuGuard guard;
        unsigned errors = 0;
        check(softfloat::divide(a, b, errors) == (x / y).fields() && errors == guard.errors());
    }
    {
        FpuGuard guard;
        unsigned errors = 0;
        const int order = softfloat::compare(a, b, errors);
        const int hardware = x < y ? -1 : x == y ? 0 : y < x ? 1 : 2;
        check(order == hardware && (x <= y) == (order <= 0) && errors == guard.errors());
    }
    return 0;
}
