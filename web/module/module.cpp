// The calculation as the page calls it, through a C interface that web/page/calc.js wraps into
// plain JavaScript functions. The page writes the ten texts of the form into field buffers, calls
// a function, and reads one answer text back; it never computes, parses or rounds anything
// itself. No exception crosses into JavaScript: every call catches what the core may raise.
//
// Answers are UTF-8 texts whose fields are separated by TABs; only the last field may hold a
// TAB itself (a message quotes the user's text byte for byte, pasted TABs and NULs included).

#include "core/calc.h"
#include "rules/announcement.h"
#include "rules/fields.h"
#include "rules/levels.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

// The ten texts in pelmoro-calc's field order (rules/fields.h).
std::array<std::string, pelmoro::kFieldCount> fields;
std::string answer;

bool isResourceKind(int kind)
{
    return kind >= pelmoro::rkMetal && kind <= pelmoro::rkDeuterium;
}

// A message longer than this many UTF-16 units is shown shortened in the middle, as the window's
// error box shows it: its first and last characters with an ellipsis between, so the box stays
// quick to lay out and the end, which says what went wrong, stays in sight. A cut never splits a
// character, nor a combining mark from the character it belongs to.
constexpr std::size_t kLongMessage = 300;
constexpr std::size_t kShownHead = 200;
constexpr std::size_t kShownTail = 60;

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The code point whose UTF-8 bytes start at offset (the page's texts are valid UTF-8).
char32_t codePointAt(std::string_view text, std::size_t offset)
{
    const auto lead = static_cast<unsigned char>(text[offset]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && offset + k < text.size(); ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[offset + k]) & 0x3F);
    return value;
}

std::size_t nextStart(std::string_view text, std::size_t offset)
{
    do
        ++offset;
    while (offset < text.size() && isContinuation(text[offset]));
    return offset;
}

std::size_t previousStart(std::string_view text, std::size_t offset)
{
    do
        --offset;
    while (offset > 0 && isContinuation(text[offset]));
    return offset;
}

std::size_t utf16Units(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

bool isCombining(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// Walks the text once for its length and then only the few characters around the two cuts, so a
// megabyte costs one pass and no copy beyond the result.
std::string shortenedInTheMiddle(const std::string &message)
{
    const std::string_view text = message;
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size(); i = nextStart(text, i))
        total += utf16Units(codePointAt(text, i));
    if (total <= kLongMessage)
        return message;

    std::size_t head = 0; // where the head ends
    for (std::size_t units = 0; head < text.size();) {
        const std::size_t more = utf16Units(codePointAt(text, head));
        if (units + more > kShownHead)
            break;
        units += more;
        head = nextStart(text, head);
    }
    while (head > 0 && head < text.size() && isCombining(codePointAt(text, head)))
        head = previousStart(text, head);

    std::size_t tail = text.size(); // where the tail starts
    for (std::size_t position = total; tail > head;) {
        const std::size_t before = previousStart(text, tail);
        position -= utf16Units(codePointAt(text, before));
        if (position < total - kShownTail)
            break;
        tail = before;
    }
    while (tail < text.size() && isCombining(codePointAt(text, tail)))
        tail = nextStart(text, tail);
    return message.substr(0, head) + "\u2026" + message.substr(tail);
}

// "ok", then per resource days, hours, minutes, then what a screen reader says of them; or
// "error" and the message as the error box shows it.
void calculate()
{
    const pelmoro::TCalcInput input = pelmoro::calcInputFromFields(fields);
    try {
        const pelmoro::TCalcOutput output = pelmoro::Calculate(input);
        answer = "ok";
        for (const pelmoro::TResourceTexts &texts : output.resource)
            for (const std::string *text : {&texts.days, &texts.hours, &texts.minutes})
                answer += '\t' + *text;
        answer += '\t' + pelmoro::resultsAnnouncement(output);
    } catch (const pelmoro::Exception &error) {
        answer = "error\t" + shortenedInTheMiddle(pelmoro::withFullStop(error.message()));
    }
}

// What a spin button tells a screen reader: the value read, the limits (the whole 32-bit range
// for a control without limits) and, last, the text when it is not the value's plain decimal
// form (empty, "abc", "+5", "$10"), which is what a screen reader should read then.
void describeLevel(pelmoro::TResourceKind kind)
{
    const pelmoro::LevelLimits limits = pelmoro::kLevelLimits[kind];
    const std::string &text = fields[pelmoro::levelField(kind)];
    const std::int32_t now = pelmoro::readLevel(text, limits);
    const pelmoro::LevelLimits settable = pelmoro::settableLevels(limits);
    const std::string plain = std::to_string(now);
    answer =
        plain + '\t' + std::to_string(settable.minimum) + '\t' + std::to_string(settable.maximum);
    if (text != plain)
        answer += "\ttext\t" + text;
}

} // namespace

extern "C" {

// The buffer of one field, resized to length bytes for the page to fill; null for a field that
// does not exist or a length that cannot be held.
EMSCRIPTEN_KEEPALIVE char *pelmoro_field(int field, std::size_t length)
{
    if (field < 0 || field >= static_cast<int>(pelmoro::kFieldCount))
        return nullptr;
    try {
        fields[field].resize(length);
    } catch (...) {
        return nullptr;
    }
    return fields[field].data();
}

// The answer of the last call, and its length in bytes.
EMSCRIPTEN_KEEPALIVE const char *pelmoro_answer()
{
    return answer.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t pelmoro_answer_length()
{
    return answer.size();
}

// Runs the calculation on the ten fields.
EMSCRIPTEN_KEEPALIVE void pelmoro_calculate()
{
    try {
        calculate();
    } catch (...) {
        // Only running out of memory gets here; the page shows it like any other error.
        answer = "error\tout of memory";
    }
}

// Where a resource's level text goes among the fields; -1 for no resource.
EMSCRIPTEN_KEEPALIVE int pelmoro_level_field(int kind)
{
    if (!isResourceKind(kind))
        return -1;
    return static_cast<int>(pelmoro::levelField(static_cast<pelmoro::TResourceKind>(kind)));
}

// The level field of a resource after one step up (delta > 0) or down: its new text.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_step(int kind, int delta)
{
    if (!isResourceKind(kind))
        return;
    const auto resource = static_cast<pelmoro::TResourceKind>(kind);
    const std::string &text = fields[pelmoro::levelField(resource)];
    answer = std::to_string(pelmoro::steppedLevel(text, pelmoro::kLevelLimits[resource], delta));
}

// The level field of a resource when the focus leaves it: its new text, or the same text when
// it stays as it is.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_leave(int kind)
{
    if (!isResourceKind(kind))
        return;
    const auto resource = static_cast<pelmoro::TResourceKind>(kind);
    const std::string &text = fields[pelmoro::levelField(resource)];
    const auto limited = pelmoro::levelOnLeaving(text, pelmoro::kLevelLimits[resource]);
    answer = limited ? std::to_string(*limited) : text;
}

// The text of a resource's level control after it is set to value (Reset, the clear buttons).
EMSCRIPTEN_KEEPALIVE void pelmoro_level_set(int kind, std::int32_t value)
{
    if (!isResourceKind(kind))
        return;
    const auto resource = static_cast<pelmoro::TResourceKind>(kind);
    answer = std::to_string(pelmoro::clampLevel(value, pelmoro::kLevelLimits[resource]));
}

// The level field of a resource as a spin button describes it (describeLevel).
EMSCRIPTEN_KEEPALIVE void pelmoro_level_describe(int kind)
{
    if (isResourceKind(kind))
        describeLevel(static_cast<pelmoro::TResourceKind>(kind));
}

} // extern "C"
