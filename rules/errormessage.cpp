/*
 * Prepares an error message for display. withFullStop adds a full stop judged by the last byte.
 * shortenedInTheMiddle measures the message in UTF-16 units and, past kLongMessage, keeps a head
 * and a tail, cut at grapheme boundaries, around an ellipsis. errorBoxMessage applies them in that
 * order, so an added stop stays in the tail.
 */
#include "rules/errormessage.h"

#include "rules/graphemes.h"

#include <utility>

namespace pelmoro {

std::string withFullStop(std::string message)
{
    // The unsigned cast makes every byte of a multi-byte character exceed '.', so such endings get
    // a stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

namespace {

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = decodeUtf8(text, i);
        units += utf16Units(character.code);
        i += character.length;
    }
    return units;
}

} // namespace

std::string shortenedInTheMiddle(std::string_view message)
{
    const std::size_t total = utf16Length(message);
    if (total <= kLongMessage)
        return std::string(message);
    const std::size_t tailFrom = total - kShownTail; // in units
    std::size_t headEnd = 0;                         // in bytes, both
    std::size_t tailStart = message.size();
    GraphemeBreaker breaker;
    std::size_t units = 0;
    // For 400 ASCII units, tailFrom is 340: headEnd settles at 200 and tailStart at 340, giving
    // 200 units, the ellipsis, then 60; the loop stops at that first tail boundary.
    for (std::size_t i = 0; i < message.size() && tailStart == message.size();) {
        const Utf8Character character = decodeUtf8(message, i);
        if (breaker.breaksBefore(character.code)) {
            if (units <= kShownHead)
                headEnd = i;
            if (units >= tailFrom)
                tailStart = i;
        }
        units += utf16Units(character.code);
        i += character.length;
    }
    return std::string(message.substr(0, headEnd)) + "\u2026" +
           std::string(message.substr(tailStart));
}

std::string errorBoxMessage(std::string message)
{
    return shortenedInTheMiddle(withFullStop(std::move(message)));
}

} // namespace pelmoro
