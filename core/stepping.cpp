#include "core/stepping.h"

#include <bit>
#include <cstdint>

namespace pelmoro {

namespace {

// Positions and distances on a stretch's grid are signed. They are kept in two's complement in
// the core's unsigned 128-bit type, whose sums, differences and products wrap the same way; all
// of them stay far inside +-2^127, where the sign bit tells the sign.
constexpr UInt128 kSignBit = UInt128{1} << 127;
constexpr UInt128 kTwo63 = UInt128{1} << 63;
constexpr UInt128 kTwo64 = UInt128{1} << 64;
constexpr UInt128 kSaturated = UInt128{1} << 100; // beyond any stretch

bool isNegative(UInt128 x)
{
    return (x & kSignBit) != 0;
}

bool signedLess(UInt128 x, UInt128 y)
{
    return (x ^ kSignBit) < (y ^ kSignBit);
}

using F = ExtendedFields;

// a * 2^q for |a| <= 2^64 on the grid of a stretch (exact by construction); 0 gives +0, as an
// exact sum of opposite values does when rounding to nearest.
Extended packOnGrid(UInt128 a, int q)
{
    const bool negative = isNegative(a);
    UInt128 magnitude = negative ? -a : a;
    int field = q - F::kMinGridExponent + 1;
    if (magnitude == kTwo64) {
        magnitude >>= 1;
        ++field;
    }
    if (magnitude < F::kIntegerBit)
        field = 0; // only in the subnormal region, whose grid is that of field 1
    return Extended::fromFields({negative, static_cast<std::uint16_t>(field), low64(magnitude)});
}

// x / 2^q split into its whole part (towards zero) and whether a fraction remains, and how it
// compares with one half (-1 below, 0 equal, +1 above). Whole parts saturate far beyond 2^64.
struct Scaled
{
    UInt128 whole; // two's complement
    bool fraction;
    int halfComparison;
};

Scaled scaleToGrid(const ExtendedFields &x, int q)
{
    if (x.exponent == F::kMaxExponent)
        return {x.negative ? -kSaturated : kSaturated, false, -1};
    const int shift = x.gridExponent() - q;
    const UInt128 significand = x.significand;
    Scaled result{0, false, -1};
    if (shift >= 0) {
        const int bits = 64 - std::countl_zero(x.significand);
        result.whole = bits + shift > 100 ? kSaturated : significand << shift;
    } else if (shift > -128) {
        const int right = -shift;
        const UInt128 rest = significand & ((UInt128{1} << right) - 1);
        const UInt128 half = UInt128{1} << (right - 1);
        result.whole = significand >> right;
        result.fraction = rest != 0;
        result.halfComparison = rest < half ? -1 : rest > half ? 1 : 0;
    } else {
        result.fraction = x.significand != 0;
    }
    if (x.negative)
        result.whole = -result.whole;
    return result;
}

// Takes as many whole steps at once as the literal loop would take, counting them exactly.
//
// Inside one stretch every extended value is a multiple of the same spacing u = 2^q: a binade
// [2^e, 2^(e+1)) of either sign, or the region below 2^-16381 in magnitude, where the smallest
// normal binade and the subnormals share the spacing 2^-16445 on both sides of zero. There the
// stock is A*u for an integer A, the production is P*u, and rounding the exact sum A + P to
// nearest (ties to even A) adds the same whole number d of spacings at every step: once A is
// even a tie always picks the same neighbour parity, and without a tie the parity plays no part.
// As long as every exact sum stays inside the stretch, j steps land on A + j*d, so j can be
// worked out with integer arithmetic. Steps near the edges are left to the caller, one at a time.
//
// Preconditions: stock finite and below requirement, production positive and finite.
Counter bulkSteps(Extended &stock, const ExtendedFields &requirement,
                  const ExtendedFields &production)
{
    const ExtendedFields s = stock.fields();
    const bool uniform = s.exponent <= 1;
    const int q = s.gridExponent();
    const UInt128 a = s.negative ? -UInt128{s.significand} : UInt128{s.significand};

    const Scaled p = scaleToGrid(production, q); // positive, so an unsigned comparison will do
    if (p.whole >= UInt128{1} << 62)
        return 0; // moves a quarter binade or more per step: few steps, taken literally
    const UInt128 k = p.whole;
    UInt128 d = 0;
    if (p.halfComparison < 0) {
        d = k;
    } else if (p.halfComparison > 0) {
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
    const UInt128 ceilP = p.fraction ? k + 1 : k;
    UInt128 last = (uniform || !s.negative) ? kTwo64 - ceilP - 1 : -kTwo63 - ceilP;

    // The loop goes on only while A < requirement / u, i.e. while A < ceil(requirement / u).
    // (A fraction remains only of a finite, non-zero requirement, so its sign says it is > 0.)
    const Scaled r = scaleToGrid(requirement, q);
    const UInt128 ceilR = r.whole + (r.fraction && !requirement.negative ? 1 : 0);
    if (signedLess(ceilR - 1, last))
        last = ceilR - 1;
    if (signedLess(last, a))
        return 0;

    const UInt128 steps = (last - a) / d + 1; // last - a >= 0 and d > 0
    stock = packOnGrid(a + steps * d, q);
    return steps;
}

} // namespace

void StepToTarget(TResourceState &state)
{
    Extended stock = state.stock;
    const Extended requirement = state.requirement;
    const Extended production = state.minuteProduction;

    // Zero or negative production never gets there. A NaN production takes the one step the
    // literal loop takes before its comparison fails.
    if (stock < requirement && production <= Extended()) {
        state.neverReached = true;
        return;
    }

    // Read once: the loop below changes only the stock.
    const ExtendedFields requirementFields = requirement.fields();
    const ExtendedFields productionFields = production.fields();
    const bool productionFinite = production.isFinite();

    Counter minutes = 0;
    while (stock < requirement) {
        if (productionFinite && stock.isFinite()) {
            const Counter steps = bulkSteps(stock, requirementFields, productionFields);
            if (steps != 0) {
                minutes += steps;
                continue;
            }
        }
        const Extended next = stock + production;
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
        *--p = static_cast<char>('0' + low64(counter % 10));
        counter /= 10;
    } while (counter != 0);
    return std::string(p, end);
}

} // namespace pelmoro
