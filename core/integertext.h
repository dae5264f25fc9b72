#pragma once

// The one textual form of a whole number that the program reads: the stock, requirement and
// temperature boxes and the level controls share it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmoro {

// The value of an integer text, or nothing when the text is not one. Only ASCII spaces, signs,
// prefixes and digits count; any other byte makes the text invalid.
std::optional<std::int32_t> readIntegerText(std::string_view text);

// "'<text>' is not a valid integer value", quoting the text byte for byte.
std::string invalidIntegerMessage(std::string_view text);

} // namespace pelmoro
