// The integer-text reader: any bytes, checked against properties of the rule.

#include "core/integertext.h"
#include "core/pipeline.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> value = pelmoro::readIntegerText(text);

    // The field conversion agrees with the reader and quotes the text byte for byte.
    try {
        const pelmoro::Extended field = pelmoro::ParseIntegerField(text);
        if (text.empty() ? field != pelmoro::Extended()
                         : !value || field != pelmoro::Extended::fromInt(*value))
            std::abort();
    } catch (const pelmoro::EConvertError &error) {
        if (value || text.empty() || error.message() != pelmoro::invalidIntegerMessage(text))
            std::abort();
    }
    if (!value)
        return 0;

    // A value printed in decimal reads back to itself, with leading spaces too, and a trailing
    // space always spoils a text.
    const std::string decimal = std::to_string(*value);
    if (pelmoro::readIntegerText(decimal) != value ||
        pelmoro::readIntegerText("  " + decimal) != value)
        std::abort();
    if (pelmoro::readIntegerText(text + " "))
        std::abort();
    return 0;
}
