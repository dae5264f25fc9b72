#pragma once

// An input box's text as a calculation reads it (the stock, requirement and temperature boxes).

#include "core/extended.h"

#include <string_view>

namespace pelmoro {

// An empty text is exactly 0; anything else must be an integer text or EConvertError is raised.
Extended ParseIntegerField(std::string_view text);

} // namespace pelmoro
