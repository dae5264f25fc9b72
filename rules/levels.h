#pragma once

// The rules of the mine-level controls, shared by the window's level controls, pelmoro-calc and
// the page. A control shows a text; the calculation reads a value from it.
// - Reading: the text read as an integer text; a text that is not one (an empty text included)
//   reads as the control's minimum. Reading never clamps.
// - Setting: the value is clamped into minimum ... maximum unless the two are equal (no limits);
//   the text becomes the value in decimal.
// - Stepping: the value read plus or minus one, then set; a control without limits stays at the
//   ends of the 32-bit range instead of wrapping round.
// - Leaving: when the value read, once clamped, differs from the value read, the clamped value is
//   set; a text that is not an integer text stays as it is.
// - Typing: only digits, "+", "-", the locale's decimal separator and control characters other
//   than line ends may be typed; anything else is refused (pasting is not filtered).
// - Reset and a level's clear button set it to kResetLevel; the other inputs and the results they
//   clear become empty.
// - A held arrow button steps again kRepeatDelayMs after the press, then every kRepeatIntervalMs.
// The limits themselves come from rules/levels.cmake, through the generated rules/levellimits.h.

#include "rules/levellimits.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmoro {

inline constexpr std::int32_t kResetLevel = 1;
inline constexpr int kRepeatDelayMs = 400;
inline constexpr int kRepeatIntervalMs = 100;

constexpr bool isUnlimited(LevelLimits limits)
{
    return limits.minimum == limits.maximum;
}

std::int32_t readLevel(std::string_view text, LevelLimits limits);

// The values a control can be set to, as a screen reader is told them: the whole 32-bit range for
// a control without limits; limits the wrong way round reach no higher than the minimum.
LevelLimits settableLevels(LevelLimits limits);

// The value a control shows after being set to value.
std::int32_t clampLevel(std::int32_t value, LevelLimits limits);

// The value a control shows after one step up (delta > 0) or down (delta < 0) from its text.
std::int32_t steppedLevel(std::string_view text, LevelLimits limits, int delta);

// The value to set when the focus leaves a control showing text, or nothing when it keeps it.
std::optional<std::int32_t> levelOnLeaving(std::string_view text, LevelLimits limits);

// Whether typed (UTF-8: one key's text, or what an input method commits) may go into a level
// control whose locale writes decimals with decimalSeparator. The separator is let in only on its
// own; the other characters may come several at a time. An empty text passes.
bool isLevelTypeable(std::string_view typed, std::string_view decimalSeparator);

} // namespace pelmoro
