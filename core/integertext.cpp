#include "core/integertext.h"

namespace pelmoro {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of a hexadecimal prefix at the start of the text: "$", "x", "X", "0x" or "0X".
std::size_t hexPrefixLength(std::string_view text)
{
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return 1;
    if (text.starts_with("0x") || text.starts_with("0X"))
        return 2;
    return 0;
}

// One or more hexadecimal digits to the end: leading zeros are free, at most eight significant
// digits, read as a 32-bit two's complement value.
std::optional<std::int32_t> readHexDigits(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        if ((value != 0 || digit != 0) && ++significant > 8)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

// An optional sign, then one or more decimal digits to the end, within the 32-bit range.
std::optional<std::int32_t> readDecimal(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    constexpr std::uint64_t limit = 2147483648u; // magnitude of the most negative value
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit)
            return std::nullopt; // stays invalid whatever follows; also keeps the sum bounded
    }
    if (!negative && magnitude == limit)
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

} // namespace

std::optional<std::int32_t> readIntegerText(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt; // empty, or spaces only
    text.remove_prefix(start);
    if (const std::size_t prefix = hexPrefixLength(text); prefix != 0)
        return readHexDigits(text.substr(prefix));
    return readDecimal(text);
}

std::string invalidIntegerMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    return message;
}

} // namespace pelmoro
