#pragma once

// Operand pairs for holding two extended arithmetics against each other, biased towards where
// rounding goes wrong: random bit patterns (every encoding, the odd ones included), values next to
// powers of two, exact ties, results in the subnormal range, near and past the top of the range,
// opposite signs and exact cancellation, and short significands whose products tie.

#include "core/extended.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

namespace pelmoro::testing {

class ExtendedPairs
{
public:
    using F = ExtendedFields;

    enum Kind
    {
        RandomBits,
        RandomFinite,
        NearPowersOfTwo,
        AdditionTie,
        ShortSignificands,
        SubnormalResult,
        NearOverflow,
        Cancellation,
        Specials,
        TwoNaNs,
        kKinds
    };

    static const char *kindName(int kind)
    {
        static const char *const names[] = {
            "random bits",        "random finite",    "near powers of two", "addition tie",
            "short significands", "subnormal result", "near overflow",      "cancellation",
            "specials",           "two NaNs"};
        return names[kind];
    }

    explicit ExtendedPairs(std::uint64_t seed) : m_random(seed) {}

    int lastKind() const { return m_kind; }

    std::pair<F, F> next()
    {
        m_kind = static_cast<int>(m_random() % kKinds);
        switch (m_kind) {
        case RandomBits:
            return {randomBits(), randomBits()};
        case RandomFinite:
            return {finite(randomExponent()), finite(randomExponent())};
        case NearPowersOfTwo:
            return {nearPowerOfTwo(), nearPowerOfTwo()};
        case AdditionTie:
            return additionTie();
        case ShortSignificands:
            return {shortSignificand(), shortSignificand()};
        case SubnormalResult:
            return subnormalResult();
        case NearOverflow:
            return nearOverflow();
        case Cancellation:
            return cancellation();
        case TwoNaNs:
            return twoNaNs();
        default:
            return {special(), m_random() % 2 ? special() : finite(randomExponent())};
        }
    }

private:
    static constexpr std::uint16_t kTopFinite = F::kMaxExponent - 1;

    std::uint64_t bits() { return m_random(); }
    bool coin() { return (m_random() & 1) != 0; }
    int below(int n) { return static_cast<int>(m_random() % static_cast<std::uint64_t>(n)); }

    F randomBits()
    {
        return {coin(), static_cast<std::uint16_t>(bits() & F::kMaxExponent), bits()};
    }

    std::uint16_t randomExponent()
    {
        // Mostly around 1, sometimes anywhere in the normal range.
        if (below(4) == 0)
            return static_cast<std::uint16_t>(1 + below(kTopFinite));
        return static_cast<std::uint16_t>(F::kExponentBias - 70 + below(140));
    }

    F finite(std::uint16_t exponent) { return {coin(), exponent, bits() | F::kIntegerBit}; }

    F nearPowerOfTwo()
    {
        const auto delta = static_cast<std::uint64_t>(below(8));
        const std::uint64_t significand =
            coin() ? F::kIntegerBit + delta : ~std::uint64_t{0} - delta;
        return {coin(), randomExponent(), significand};
    }

    // b is an odd multiple of half a spacing of a's grid, so that a + b is an exact tie (unless
    // b is the larger, or the sum carries into the next binade); sometimes a little off it.
    std::pair<F, F> additionTie()
    {
        const F a = finite(randomExponent());
        const int length = 1 + below(64);
        std::uint64_t odd = (bits() | 1) & (~std::uint64_t{0} >> (64 - length));
        odd |= std::uint64_t{1} << (length - 1);
        const int grid = a.gridExponent() - 1 - (64 - length);
        F b{coin(), 0, odd << (64 - length)};
        const int field = grid - F::kMinGridExponent + 1;
        if (field < 1)
            return {a, {b.negative, 0, 1}};
        b.exponent = static_cast<std::uint16_t>(field);
        if (below(4) == 0)
            b.significand += static_cast<std::uint64_t>(below(3)) - 1;
        return {a, b};
    }

    F shortSignificand()
    {
        const int kept = 1 + below(40);
        const std::uint64_t significand = (bits() | F::kIntegerBit) >> (64 - kept) << (64 - kept);
        return {coin(), randomExponent(), significand};
    }

    // Products and quotients that land around the smallest normal, and subnormal operands.
    std::pair<F, F> subnormalResult()
    {
        if (coin()) {
            const F a{coin(), static_cast<std::uint16_t>(below(3)), bits() >> below(64)};
            const F b{coin(), static_cast<std::uint16_t>(below(3)), bits() >> below(64)};
            return {a, b};
        }
        const int ea = 1 + below(F::kExponentBias);
        // ea + eb - bias lands within about 70 of the subnormal range.
        const int eb = std::max(1, F::kExponentBias - ea + 1 - below(80) + 5);
        const F a = shortOrFull(static_cast<std::uint16_t>(ea));
        F b = shortOrFull(static_cast<std::uint16_t>(eb));
        if (coin()) // for division: the reciprocal's exponent
            b.exponent = static_cast<std::uint16_t>(
                std::min<int>(kTopFinite, std::max(1, 2 * F::kExponentBias - eb)));
        return {a, b};
    }

    std::pair<F, F> nearOverflow()
    {
        const F a{coin(), static_cast<std::uint16_t>(kTopFinite - below(3)),
                  ~std::uint64_t{0} - static_cast<std::uint64_t>(below(4))};
        switch (below(3)) {
        case 0: // about one, for products that overflow by rounding or just stay finite
            return {a,
                    {coin(), F::kExponentBias,
                     coin() ? F::kIntegerBit + below(3) : ~std::uint64_t{0} - below(3)}};
        case 1: // half a spacing of the top binade and around it
            return {a,
                    {a.negative, static_cast<std::uint16_t>(a.exponent - 64 + below(3) - 1),
                     F::kIntegerBit | (bits() >> below(64))}};
        default:
            return {a, finite(static_cast<std::uint16_t>(kTopFinite - below(20)))};
        }
    }

    std::pair<F, F> cancellation()
    {
        F a = coin() ? finite(randomExponent()) : nearPowerOfTwo();
        if (below(5) == 0)
            a.exponent = static_cast<std::uint16_t>(below(3)); // in the subnormal range
        F b = a;
        b.negative = !a.negative;
        if (coin()) {
            b.significand += static_cast<std::uint64_t>(below(5)) - 2;
            b.significand |= a.exponent != 0 ? F::kIntegerBit : 0;
        }
        if (below(4) == 0 && b.exponent > 1)
            b.exponent = static_cast<std::uint16_t>(b.exponent - 1);
        return {a, b};
    }

    // Quiet and signalling NaNs against each other: which one comes out, equal significands too.
    std::pair<F, F> twoNaNs()
    {
        const auto nan = [this] {
            const std::uint64_t payload =
                below(2) ? bits() >> 2 : static_cast<std::uint64_t>(below(4));
            return F{coin(), F::kMaxExponent,
                     F::kIntegerBit | (coin() ? F::kQuietBit : 0) | payload | (payload == 0)};
        };
        const F a = nan();
        F b = nan();
        if (coin()) {
            b.significand = a.significand;
            if (coin())
                b.significand ^= F::kQuietBit;
        }
        return {a, b};
    }

    F shortOrFull(std::uint16_t exponent)
    {
        return coin() ? F{coin(), exponent, bits() | F::kIntegerBit}
                      : F{coin(), exponent, F::kIntegerBit | (bits() >> 40 << 40)};
    }

    F special()
    {
        switch (below(10)) {
        case 0:
            return {coin(), 0, 0}; // zero
        case 1:
            return {coin(), F::kMaxExponent, F::kIntegerBit}; // infinity
        case 2:
            return {coin(), F::kMaxExponent, F::kIntegerBit | F::kQuietBit | (bits() >> 2)};
        case 3: // signalling NaN
            return {coin(), F::kMaxExponent, F::kIntegerBit | ((bits() >> 2) | 1)};
        case 4:
            return {coin(), 0, 1}; // smallest subnormal
        case 5:
            return {coin(), 1, F::kIntegerBit}; // smallest normal
        case 6:
            return {coin(), kTopFinite, ~std::uint64_t{0}}; // largest finite
        case 7:
            return {coin(), 0, F::kIntegerBit | bits()}; // pseudo-denormal
        case 8:
            return {coin(), static_cast<std::uint16_t>(1 + below(kTopFinite)),
                    bits() >> 1}; // unnormal
        default:
            return {coin(), F::kMaxExponent, bits() >> 1}; // pseudo-infinity or pseudo-NaN
        }
    }

    std::mt19937_64 m_random;
    int m_kind = 0;
};

} // namespace pelmoro::testing
