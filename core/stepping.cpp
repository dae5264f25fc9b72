#include "core/calc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pelmoro {

namespace {

__extension__ typedef __int128 Int128;

constexpr Int128 kTwo63 = Int128{1} << 63;
constexpr Int128 kTwo64 = Int128{1} << 64;

// Takes as many whole steps at once as the literal loop would take, counting them exactly.
//
// Inside one stretch every extended value is a multiple of the same spacing u = 2^q: a binade
// [2^e, 2^(e+1)) of either sign, or the region below 2^-16381 in magnitude, where the smallest
// normal binade and the subnormals share the spacing 2^-16445 on both sides of zero. There the
// stock is A·u for an integer A, the production is P·u, and rounding the exact sum A + P to
// nearest (ties to even A) adds the same whole number d of spacings at every step: once A is
// even a tie always picks the same neighbour parity, and without a tie the parity plays no part.
// As long as every exact sum stays inside the stretch, j steps land on A + j·d, so j can be
// worked out with integer arithmetic. Steps near the edges are left to the caller, one at a time.
//
// Preconditions: stock finite and below requirement, production positive.
Counter bulkSteps(long double &stock, long double requirement, long double production)
{
    int exponent = 0;
    std::frexp(stock, &exponent); // |stock| in [2^(exponent-1), 2^exponent)
    const bool uniform = stock == 0 || exponent <= LDBL_MIN_EXP;
    const int q = uniform ? LDBL_MIN_EXP - LDBL_MANT_DIG : exponent - LDBL_MANT_DIG;

    const long double p = std::ldexp(production, -q); // exact: scaling by a power of two
    if (!(p < 0x1p62L))
        return 0; // moves a quarter binade or more per step: few steps, taken literally
    const long double whole = std::floor(p);
    const long double fraction = p - whole;
    const auto k = static_cast<Int128>(whole);
    const auto a = static_cast<Int128>(std::ldexp(stock, -q)); // exact: |a| < 2^64

    Int128 d = 0;
    if (fraction < 0.5L) {
        d = k;
    } else if (fraction > 0.5L) {
        d = k + 1;
    } else {
        if ((a & 1) != 0)
            return 0; // this tie sets the parity; the steps after it are regular
        d = (k & 1) != 0 ? k + 1 : k;
    }
    if (d == 0)
        return 0; // a stall; the literal step proves it

    // The largest A from which a step's exact sum A + P stays inside the stretch: below 2^64 at
    // the top (towards the next binade), at or below -2^63 for negative binades (past it the
    // spacing halves). ceil(P) keeps the bound on the safe side.
    const Int128 ceilP = fraction == 0 ? k : k + 1;
    Int128 last = (uniform || stock > 0) ? kTwo64 - ceilP - 1 : -kTwo63 - ceilP;

    // The loop goes on only while A < requirement / u, i.e. while A < ceil(requirement / u).
    const long double edge =
        (uniform || stock > 0) ? std::ldexp(1.0L, LDBL_MANT_DIG + q) : -std::ldexp(1.0L, 63 + q);
    if (requirement < edge) {
        // Here |requirement / u| < 2^64 and it is a multiple of the smallest spacing or at least
        // 2^63 in magnitude, so the scaling is exact.
        const auto bound = static_cast<Int128>(std::ceil(std::ldexp(requirement, -q)));
        last = std::min(last, bound - 1);
    }
    if (a > last)
        return 0;

    const Int128 steps = (last - a) / d + 1;
    stock = std::ldexp(static_cast<long double>(a + steps * d), q); // |A| <= 2^64: exact
    return static_cast<Counter>(steps);
}

} // namespace

void StepToTarget(TResourceState &state)
{
    long double stock = state.stock;
    const long double requirement = state.requirement;
    const long double production = state.minuteProduction;

    // Zero or negative production never gets there. A NaN production takes the one step the
    // literal loop takes before its comparison fails.
    if (stock < requirement && production <= 0) {
        state.neverReached = true;
        return;
    }

    Counter minutes = 0;
    while (stock < requirement) {
        if (std::isfinite(stock) && std::isfinite(production)) {
            const Counter steps = bulkSteps(stock, requirement, production);
            if (steps != 0) {
                minutes += steps;
                continue;
            }
        }
        const long double next = stock + production;
        ++minutes;
        if (next == stock) {
            // Adding no longer changes the stock, and never will again.
            state.stock = stock;
            state.neverReached = true;
            return;
        }
        stock = next;
    }
    state.stock = stock;
    state.minutes += minutes;
}

void SplitMinutes(TResourceState &state)
{
    state.hours += state.minutes / 60;
    state.minutes %= 60;
    state.days += state.hours / 24;
    state.hours %= 24;
}

std::string counterText(Counter counter)
{
    char digits[40];
    char *end = digits + sizeof digits;
    char *p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(counter % 10));
        counter /= 10;
    } while (counter != 0);
    return std::string(p, end);
}

} // namespace pelmoro
