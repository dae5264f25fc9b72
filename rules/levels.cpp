/*
 * Implements the level-control rules: readLevel turns text into a value, clampLevel applies the
 * limits, and steppedLevel and levelOnLeaving combine the two. isLevelTypeable separately checks
 * typed text, one decoded UTF-8 character at a time.
 */
#include "rules/levels.h"

#include "core/integertext.h"
#include "rules/graphemes.h"

#include <algorithm>
#include <limits>

namespace pelmoro {

std::int32_t readLevel(std::string_view text, LevelLimits limits)
{
    // An unreadable text falls back to limits.minimum without any clamping.
    return readIntegerText(text).value_or(limits.minimum);
}

LevelLimits settableLevels(LevelLimits limits)
{
    if (isUnlimited(limits))
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    // std::max keeps reversed limits from reaching below the minimum; {5, 3} gives {5, 5}.
    return {limits.minimum, std::max(limits.minimum, limits.maximum)};
}

std::int32_t clampLevel(std::int32_t value, LevelLimits limits)
{
    // Limits the wrong way round still give a definite answer: below the minimum wins.
    if (!isUnlimited(limits)) {
        if (value < limits.minimum)
            return limits.minimum;
        if (value > limits.maximum)
            return limits.maximum;
    }
    return value;
}

std::int32_t steppedLevel(std::string_view text, LevelLimits limits, int delta)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    // Widening to 64 bits lets 2147483647 + 1 become 2147483648, which is then clamped back to the
    // maximum instead of wrapping. A delta of zero steps down.
    const std::int64_t next = std::int64_t{readLevel(text, limits)} + (delta > 0 ? 1 : -1);
    return clampLevel(static_cast<std::int32_t>(std::clamp(next, lowest, highest)), limits);
}

std::optional<std::int32_t> levelOnLeaving(std::string_view text, LevelLimits limits)
{
    const std::int32_t read = readLevel(text, limits);
    const std::int32_t limited = clampLevel(read, limits);
    // An unreadable text reads as the minimum, which clamping leaves unchanged, so it is kept.
    if (limited == read)
        return std::nullopt;
    return limited;
}

bool isLevelTypeable(std::string_view typed, std::string_view decimalSeparator)
{
    // The separator passes only as the whole text; mixed with digits it is refused.
    if (typed == decimalSeparator)
        return true;
    for (std::size_t i = 0; i < typed.size();) {
        const Utf8Character character = decodeUtf8(typed, i);
        const char32_t c = character.code;
        // Control characters (Unicode's Cc), so that keys like Backspace pass; Enter does not.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool lineEnd = c == '\r' || c == '\n';
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || (control && !lineEnd)))
            return false;
        i += character.length;
    }
    return true;
}

} // namespace pelmoro
