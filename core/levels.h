#pragma once

// The limits of the three mine-level controls, in TResourceKind order (metal, crystal, deuterium).
// A level control clamps what it is given into minimum ... maximum unless the two are equal,
// which means no limits; a level text that is not an integer text reads as the minimum,
// unclamped. The window's controls and pelmoro-calc both take them from here (the build reads
// the rows below for the manual page, so keep one row per resource in this form).

#include <array>
#include <cstdint>

namespace pelmoro {

struct LevelLimits
{
    std::int32_t minimum;
    std::int32_t maximum;
};

inline constexpr std::array<LevelLimits, 3> kLevelLimits{{
    {1, 100}, // metal
    {0, 0},   // crystal
    {0, 0},   // deuterium
}};

} // namespace pelmoro
