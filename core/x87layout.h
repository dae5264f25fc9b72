#pragma once

// An extended value as the x87 keeps it in memory, where long double is the x87's own type: the
// significand in its first eight bytes, then the sign bit and the 15-bit biased exponent in two
// more, both little-endian. The hardware implementation (core/extended_x87.cpp) and the tests
// that hold our software arithmetic against the x87 go through these two functions only.

#include "core/extended.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelmoro {

namespace x87layout {

inline constexpr std::size_t kSignificandOffset = 0;
inline constexpr std::size_t kSignExponentOffset = 8;
inline constexpr std::uint16_t kSignBit = 0x8000;

} // namespace x87layout

inline long double x87Value(const ExtendedFields &fields)
{
    static_assert(sizeof(long double) >= x87layout::kSignExponentOffset + 2);
    const auto signExponent =
        static_cast<std::uint16_t>((fields.negative ? x87layout::kSignBit : 0) | fields.exponent);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes + x87layout::kSignificandOffset, &fields.significand,
                sizeof fields.significand);
    std::memcpy(bytes + x87layout::kSignExponentOffset, &signExponent, sizeof signExponent);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline ExtendedFields x87Fields(long double value)
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    ExtendedFields fields;
    std::uint16_t signExponent;
    std::memcpy(&fields.significand, bytes + x87layout::kSignificandOffset,
                sizeof fields.significand);
    std::memcpy(&signExponent, bytes + x87layout::kSignExponentOffset, sizeof signExponent);
    fields.negative = (signExponent & x87layout::kSignBit) != 0;
    fields.exponent = static_cast<std::uint16_t>(signExponent & ExtendedFields::kMaxExponent);
    return fields;
}

} // namespace pelmoro
