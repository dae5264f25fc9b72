#include "rules/graphemes.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace pelmoro {

namespace {

// The Grapheme_Cluster_Break property, with Extended_Pictographic beside it (no code point has
// both); HangulSyllable stands for LV or LVT in the generated table.
enum GraphemeProperty : std::uint8_t
{
    gpOther,
    gpCR,
    gpLF,
    gpControl,
    gpExtend,
    gpZWJ,
    gpRegionalIndicator,
    gpPrepend,
    gpSpacingMark,
    gpL,
    gpV,
    gpT,
    gpLV,
    gpLVT,
    gpExtendedPictographic,
    gpHangulSyllable,
};

// Where each run of one property starts, as the distance from the previous run's start << 4 |
// property, in code point order: half the size of the starts themselves, which the page carries.
constexpr std::uint16_t kPropertyRuns[] = {
#include "rules/graphemeproperties.inc"
};

// The runs as start << 4 | property, for a binary search; made at the first look-up.
std::vector<std::uint32_t> propertyRunStarts()
{
    std::vector<std::uint32_t> starts;
    starts.reserve(std::size(kPropertyRuns));
    std::uint32_t start = 0;
    for (const std::uint16_t run : kPropertyRuns) {
        start += run >> 4;
        starts.push_back(start << 4 | (run & 0xF));
    }
    return starts;
}

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulTCount = 28; // an LV syllable, then 27 LVT ones with its vowel

GraphemeProperty propertyOf(char32_t code)
{
    // Printable ASCII, most of any message, without the search.
    if (code >= 0x20 && code < 0x7F)
        return gpOther;
    static const std::vector<std::uint32_t> starts = propertyRunStarts();
    const auto run =
        std::upper_bound(starts.begin(), starts.end(), code,
                         [](char32_t c, std::uint32_t entry) { return c < (entry >> 4); });
    const auto property = static_cast<GraphemeProperty>(*std::prev(run) & 0xF);
    if (property == gpHangulSyllable)
        return (code - kHangulFirst) % kHangulTCount == 0 ? gpLV : gpLVT;
    return property;
}

bool isControlOrNewline(std::uint8_t property)
{
    return property == gpControl || property == gpCR || property == gpLF;
}

// GB3 to GB9b, the rules that look at the two characters alone.
bool pairBreaks(std::uint8_t previous, std::uint8_t next)
{
    if (previous == gpCR && next == gpLF)
        return false;
    if (isControlOrNewline(previous) || isControlOrNewline(next))
        return true;
    if (previous == gpL && (next == gpL || next == gpV || next == gpLV || next == gpLVT))
        return false;
    if ((previous == gpLV || previous == gpV) && (next == gpV || next == gpT))
        return false;
    if ((previous == gpLVT || previous == gpT) && next == gpT)
        return false;
    return !(next == gpExtend || next == gpZWJ || next == gpSpacingMark || previous == gpPrepend);
}

} // namespace

Utf8Character decodeUtf8(std::string_view text, std::size_t offset)
{
    constexpr Utf8Character invalid{0xFFFD, 1};
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[offset + k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || offset + length > text.size())
        return invalid;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return invalid;
        code = (code << 6) | (byte(k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return invalid;
    return {code, length};
}

bool GraphemeBreaker::breaksBefore(char32_t nextCode)
{
    const GraphemeProperty next = propertyOf(nextCode);
    bool breaks = !m_started || pairBreaks(m_previous, next);
    if (breaks && !isControlOrNewline(m_previous) && !isControlOrNewline(next)) {
        // GB11: an emoji ZWJ sequence; GB12 and GB13: regional indicators pair up from the start
        // of their run.
        const bool joinsEmoji = m_emoji == Emoji::joined && next == gpExtendedPictographic;
        const bool pairsIndicator = next == gpRegionalIndicator && m_regionalIndicators % 2 == 1;
        if (joinsEmoji || pairsIndicator)
            breaks = false;
    }

    m_regionalIndicators = next == gpRegionalIndicator ? m_regionalIndicators + 1 : 0;
    // A pictograph starts a sequence, and Extend characters after one keep it going.
    if (next == gpExtendedPictographic || (m_emoji == Emoji::pictographic && next == gpExtend))
        m_emoji = Emoji::pictographic;
    else if (m_emoji == Emoji::pictographic && next == gpZWJ)
        m_emoji = Emoji::joined;
    else
        m_emoji = Emoji::none;
    m_previous = next;
    m_started = true;
    return breaks;
}

} // namespace pelmoro
