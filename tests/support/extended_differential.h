#pragma once

// One operation on two extended values done twice, by the x87 unit and by the software
// arithmetic, with what each gives: the result's fields, the error flags and, for a comparison,
// the order. The differential test and the fuzz target compare the two. x87 hosts only.

#include "core/extended.h"

namespace pelmoro::testing {

struct Outcome
{
    ExtendedFields value;
    unsigned errors = 0;
    int order = 0; // comparisons: -1, 0, 1, or 2 when unordered
    bool operator==(const Outcome &) const = default;
};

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

inline Outcome hardware(Op op, const ExtendedFields &a, const ExtendedFields &b)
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
        out.order = x < y ? -1 : x == y ? 0 : y < x ? 1 : 2;
        // <= must agree with < and ==.
        if ((x <= y) != (out.order == -1 || out.order == 0))
            out.order = 99;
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
        // The hardware comparisons above take up to three compare instructions; each raises the
        // same flags, so one software comparison stands for them.
        out.order = softfloat::compare(a, b, out.errors);
        break;
    }
    }
    return out;
}

// Every operation the type offers, for a loop over all of them.
inline constexpr Op kOps[] = {Op::Add, Op::Multiply, Op::Divide, Op::Compare};

} // namespace pelmoro::testing
