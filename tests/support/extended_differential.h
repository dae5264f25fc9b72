#pragma once

// One operation on two extended values done three ways, by the x87 unit itself, by the software
// arithmetic and by the core's Extended as this build makes it, with what each gives: the
// result's fields, the error flags and, for a comparison, the order. The differential test and
// the fuzz target compare the three. x87 hosts only.

#include "core/extended.h"
#include "core/softfloat.h"
#include "core/x87layout.h"

#include <compare>

namespace pelmoro::testing {

struct Outcome
{
    ExtendedFields value;
    unsigned errors = 0;
    std::partial_ordering order = std::partial_ordering::equivalent; // comparisons only
    bool lessOrEqual = true; // comparisons: what <= says, which must agree with the order
    bool operator==(const Outcome &) const = default;
};

inline const char *name(std::partial_ordering order)
{
    if (order == std::partial_ordering::less)
        return "less";
    if (order == std::partial_ordering::equivalent)
        return "equal";
    if (order == std::partial_ordering::greater)
        return "greater";
    return "unordered";
}

// The x87's own layout of a long double (core/x87layout.h).
using pelmoro::x87Fields;
using pelmoro::x87Value;

enum class Op
{
    Add,
    Multiply,
    Divide,
    Compare
};

inline const char *name(Op op)
{
    switch (op) {
    case Op::Add:
        return "+";
    case Op::Multiply:
        return "*";
    case Op::Divide:
        return "/";
    case Op::Compare:
        return "<=>";
    }
    return "?";
}

inline std::partial_ordering orderFrom(bool less, bool equal, bool greater)
{
    return less      ? std::partial_ordering::less
           : equal   ? std::partial_ordering::equivalent
           : greater ? std::partial_ordering::greater
                     : std::partial_ordering::unordered;
}

// The x87 unit on long doubles. Each result goes through a volatile variable, so that the
// instruction runs before the flags are read.
inline Outcome hardware(Op op, const ExtendedFields &a, const ExtendedFields &b)
{
    FpuGuard guard;
    const long double x = x87Value(a);
    const long double y = x87Value(b);
    Outcome out;
    volatile long double result = 0;
    switch (op) {
    case Op::Add:
        result = x + y;
        break;
    case Op::Multiply:
        result = x * y;
        break;
    case Op::Divide:
        result = x / y;
        break;
    case Op::Compare: {
        // Each of these is one quiet compare instruction, and each raises the same flags.
        const volatile bool less = __builtin_isless(x, y);
        const volatile bool equal = x == y;
        const volatile bool greater = __builtin_isgreater(x, y);
        const volatile bool lessOrEqual = __builtin_islessequal(x, y);
        out.order = orderFrom(less, equal, greater);
        out.lessOrEqual = lessOrEqual;
        break;
    }
    }
    if (op != Op::Compare)
        out.value = x87Fields(result);
    out.errors = guard.errors();
    return out;
}

// The core's Extended, through its operators.
inline Outcome extended(Op op, const ExtendedFields &a, const ExtendedFields &b)
{
    FpuGuard guard;
    const Extended x = Extended::fromFields(a);
    const Extended y = Extended::fromFields(b);
    Outcome out;
    switch (op) {
    case Op::Add:
        out.value = (x + y).fields();
        break;
    case Op::Multiply:
        out.value = (x * y).fields();
        break;
    case Op::Divide:
        out.value = (x / y).fields();
        break;
    case Op::Compare:
        out.order = orderFrom(x < y, x == y, y < x);
        out.lessOrEqual = x <= y;
        break;
    }
    out.errors = guard.errors();
    return out;
}

inline Outcome software(Op op, const ExtendedFields &a, const ExtendedFields &b)
{
    Outcome out;
    switch (op) {
    case Op::Add:
        out.value = softfloat::add(a, b, out.errors);
        break;
    case Op::Multiply:
        out.value = softfloat::multiply(a, b, out.errors);
        break;
    case Op::Divide:
        out.value = softfloat::divide(a, b, out.errors);
        break;
    case Op::Compare: {
        // The hardware comparisons above are four compare instructions; each raises the same
        // flags, so one software comparison stands for them.
        out.order = softfloat::compare(a, b, out.errors);
        out.lessOrEqual = out.order <= 0;
        break;
    }
    }
    return out;
}

// Every operation the type offers, for a loop over all of them.
inline constexpr Op kOps[] = {Op::Add, Op::Multiply, Op::Divide, Op::Compare};

} // namespace pelmoro::testing
