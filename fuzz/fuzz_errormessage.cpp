// The error message as the box shows it: any bytes, checked against properties of the
// shortening rule (whole text up to 300 UTF-16 units; beyond, a head of at most 200 and a tail of
// at most 60 around an ellipsis, both cut at grapheme cluster boundaries).

#include "rules/errormessage.h"
#include "rules/graphemes.h"
#include "rules/levels.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

// The byte offsets of the cluster boundaries, the end included, and the text's length in units.
std::set<std::size_t> boundaries(std::string_view text, std::size_t &units)
{
    std::set<std::size_t> found{text.size()};
    pelmoro::GraphemeBreaker breaker;
    units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const pelmoro::Utf8Character character = pelmoro::decodeUtf8(text, i);
        if (character.length == 0 || i + character.length > text.size())
            std::abort();
        if (breaker.breaksBefore(character.code))
            found.insert(i);
        units += pelmoro::utf16Units(character.code);
        i += character.length;
    }
    return found;
}

std::size_t unitsOf(std::string_view text)
{
    std::size_t units = 0;
    boundaries(text, units);
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t total = 0;
    const std::set<std::size_t> cuts = boundaries(text, total);
    const std::string shown = pelmoro::shortenedInTheMiddle(text);
    if (total <= pelmoro::kLongMessage) {
        if (shown != text)
            std::abort();
        return 0;
    }
    // The text's own head and tail around an ellipsis, cut at boundaries: the message may hold
    // ellipses of its own, so each boundary is tried as the head's end.
    const std::string_view ellipsis = "\xE2\x80\xA6";
    const std::string_view view = text;
    bool whole = false;
    for (const std::size_t headEnd : cuts) {
        if (headEnd + ellipsis.size() > shown.size())
            break;
        const std::size_t tailSize = shown.size() - headEnd - ellipsis.size();
        if (tailSize > text.size() || headEnd > text.size() - tailSize)
            continue;
        const std::size_t tailStart = text.size() - tailSize;
        whole = shown == std::string(view.substr(0, headEnd)) + std::string(ellipsis) +
                             std::string(view.substr(tailStart)) &&
                cuts.contains(tailStart) &&
                unitsOf(view.substr(0, headEnd)) <= pelmoro::kShownHead &&
                unitsOf(view.substr(tailStart)) <= pelmoro::kShownTail;
        if (whole)
            break;
    }
    if (!whole)
        std::abort();
    // The typing filter takes any bytes too.
    pelmoro::isLevelTypeable(text, ".");
    return 0;
}
