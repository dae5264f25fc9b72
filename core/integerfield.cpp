/*
 * Reads an input box's text as an exact Extended integer, or throws EConvertError when it is no
 * integer text.
 */
#include "core/integerfield.h"

#include "core/calc.h"
#include "core/integertext.h"

#include <cstdint>
#include <optional>

namespace pelmoro {

Extended ParseIntegerField(std::string_view text)
{
    // Only a truly empty text is 0; a text of spaces only fails to read and throws.
    if (text.empty())
        return Extended();
    const std::optional<std::int32_t> value = readIntegerText(text);
    if (!value)
        throw EConvertError(invalidIntegerMessage(text));
    return Extended::fromInt(*value);
}

} // namespace pelmoro
