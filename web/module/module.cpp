// The calculation and the rules of the form as the page calls them, through a C interface that
// web/page/calc.js wraps into plain JavaScript functions. The page never computes, parses or
// rounds anything itself.
//
// The boundary's shape (each export, what goes in, what each answer holds) is written down in
// boundary.json beside this file, which the tests hold every answer to. In short:
// - In: every text is UTF-8 bytes and their length, in the module's memory that the caller owns,
//   so a text crosses whole, TABs, NULs and all. A calculation's ten texts cross in one call, back
//   to back in one block with a table of their lengths, so nothing stays in the module between
//   calls. A level control is named by its control's name (facts.levels).
// - Out: every export returns one JSON text, NUL-terminated (JSON escapes every control
//   character, so no NUL comes early), in memory from malloc that the caller frees. Null means
//   the module ran out of memory (std::bad_alloc) while reading the texts or building the
//   answer, which the page shows the player like any other error.
// - {"fault": why} answers a call the caller got wrong (no level control of that name, not ten
//   texts) and any other exception that reached an export: a fault in the page or the module,
//   which calc.js throws. No other answer is an object with a "fault" member.
// - No exception crosses into JavaScript: every export catches everything.

#include "core/calc.h"
#include "rules/announcement.h"
#include "rules/errormessage.h"
#include "rules/fields.h"
#include "rules/levels.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// json as the caller's own NUL-terminated copy, or null when memory cannot hold it.
char *answer(const std::string &json)
{
    auto *copy = static_cast<char *>(std::malloc(json.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, json.c_str(), json.size() + 1);
    return copy;
}

// text (UTF-8) as a JSON string.
std::string quoted(std::string_view text)
{
    std::string json = "\"";
    json.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[c >> 4];
            json += hex[c & 0xF];
        } else {
            json += c;
        }
    }
    return json + '"';
}

// {"fault": why}, for a call the caller got wrong or an exception that should never have come.
std::string fault(std::string_view why)
{
    return "{\"fault\":" + quoted(why) + '}';
}

// fault(why + detail) as an answer, or null when memory cannot hold even that. It is called from
// a catch handler, so its text is made here, where running out of memory is caught.
char *faultAnswer(std::string_view why, std::string_view detail = {}) noexcept
{
    try {
        return answer(fault(std::string(why).append(detail)));
    } catch (...) {
        return nullptr;
    }
}

// The answer make() builds, or null when it ran out of memory. The core's own errors are answers
// already; any other exception is a fault, never the player's "out of memory".
template <class Make> char *answerOf(Make make)
{
    try {
        return answer(make());
    } catch (const std::bad_alloc &) {
        return nullptr;
    } catch (const std::exception &error) {
        return faultAnswer("exception: ", error.what());
    } catch (...) {
        return faultAnswer("an exception that is no std::exception");
    }
}

template <class Items, class Write> std::string list(const Items &items, Write write)
{
    std::string json = "[";
    for (const auto &item : items)
        json += (json.size() > 1 ? "," : "") + write(item);
    return json + ']';
}

std::string_view textAt(const char *bytes, std::size_t length)
{
    return {bytes, length};
}

std::string fault(std::string_view why, std::string_view name)
{
    return fault(std::string(why) + " \"" + std::string(name) + '"');
}

// The resource whose level control is called name.
std::optional<pelmoro::TResourceKind> levelNamed(std::string_view name)
{
    for (const pelmoro::TResourceKind kind : pelmoro::kResourceKinds) {
        if (pelmoro::kFieldControls[pelmoro::levelField(kind)] == name)
            return kind;
    }
    return std::nullopt;
}

// What describe(kind) answers of the level control called name, or a fault when there is none.
template <class Describe> char *levelAnswer(std::string_view name, Describe describe)
{
    return answerOf([&] {
        const auto kind = levelNamed(name);
        return kind ? describe(pelmoro::kLevelLimits[*kind]) : fault("no level control", name);
    });
}

std::string quotedLevel(std::int32_t value)
{
    return quoted(std::to_string(value));
}

// {"results": [[days, hours, minutes] per resource], "announcement": what a screen reader says
// of them}, or {"error": the message as the box shows it}, for the ten texts in field order.
std::string calculation(const std::array<std::string_view, pelmoro::kFieldCount> &fields)
{
    const pelmoro::TCalcInput input = pelmoro::calcInputFromFields(fields);
    try {
        const pelmoro::TCalcOutput output = pelmoro::Calculate(input);
        const std::string results = list(output.resource, [](const pelmoro::TResourceTexts &t) {
            return list(std::array{&t.days, &t.hours, &t.minutes},
                        [](const std::string *text) { return quoted(*text); });
        });
        return "{\"results\":" + results +
               ",\"announcement\":" + quoted(pelmoro::resultsAnnouncement(output)) + '}';
    } catch (const pelmoro::Exception &error) {
        return "{\"error\":" + quoted(pelmoro::errorBoxMessage(error.message())) + '}';
    }
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char *pelmoro_facts()
{
    return answerOf([] {
        const auto levels = list(pelmoro::kResourceKinds, [](pelmoro::TResourceKind kind) {
            return quoted(pelmoro::kFieldControls[pelmoro::levelField(kind)]);
        });
        return "{\"fields\":" + list(pelmoro::kFieldControls, quoted) + ",\"levels\":" + levels +
               ",\"resetLevel\":" + std::to_string(pelmoro::kResetLevel) +
               ",\"repeatDelayMs\":" + std::to_string(pelmoro::kRepeatDelayMs) +
               ",\"repeatIntervalMs\":" + std::to_string(pelmoro::kRepeatIntervalMs) + '}';
    });
}

// bytes: the texts of the fields in the rules' order, back to back, with no separator; lengths:
// each one's length in bytes; count: how many there are, which must be every field.
EMSCRIPTEN_KEEPALIVE char *pelmoro_calculate(const char *bytes, const std::uint32_t *lengths,
                                             std::size_t count)
{
    return answerOf([&]() -> std::string {
        if (count != pelmoro::kFieldCount)
            return fault(std::to_string(count) + " texts for the " +
                         std::to_string(pelmoro::kFieldCount) + " fields");
        std::array<std::string_view, pelmoro::kFieldCount> fields;
        for (std::size_t field = 0; field < count; ++field) {
            fields[field] = textAt(bytes, lengths[field]);
            bytes += lengths[field];
        }
        return calculation(fields);
    });
}

EMSCRIPTEN_KEEPALIVE char *pelmoro_level_step(const char *level, std::size_t levelLength,
                                              const char *text, std::size_t textLength, int delta)
{
    return levelAnswer(textAt(level, levelLength), [&](pelmoro::LevelLimits limits) {
        return quotedLevel(pelmoro::steppedLevel(textAt(text, textLength), limits, delta));
    });
}

// A text that is not an integer text stays as it is.
EMSCRIPTEN_KEEPALIVE char *pelmoro_level_leave(const char *level, std::size_t levelLength,
                                               const char *text, std::size_t textLength)
{
    return levelAnswer(textAt(level, levelLength), [&](pelmoro::LevelLimits limits) {
        const auto limited = pelmoro::levelOnLeaving(textAt(text, textLength), limits);
        return limited ? quotedLevel(*limited) : quoted(textAt(text, textLength));
    });
}

// Reset and the clear buttons.
EMSCRIPTEN_KEEPALIVE char *pelmoro_level_set(const char *level, std::size_t levelLength,
                                             std::int32_t value)
{
    return levelAnswer(textAt(level, levelLength), [&](pelmoro::LevelLimits limits) {
        return quotedLevel(pelmoro::clampLevel(value, limits));
    });
}

// What a spin button tells a screen reader of a level control showing text: "now", the value
// read; "min" and "max", the values it can be set to (the whole 32-bit range for a control
// without limits); "text", the text when it is not the value's plain decimal form (empty, "abc",
// "+5", "$10"), which a screen reader should read then, or null.
EMSCRIPTEN_KEEPALIVE char *pelmoro_level_describe(const char *level, std::size_t levelLength,
                                                  const char *bytes, std::size_t length)
{
    return levelAnswer(textAt(level, levelLength), [&](pelmoro::LevelLimits limits) {
        const std::string_view text = textAt(bytes, length);
        const std::string plain = std::to_string(pelmoro::readLevel(text, limits));
        const pelmoro::LevelLimits settable = pelmoro::settableLevels(limits);
        return "{\"now\":" + plain + ",\"min\":" + std::to_string(settable.minimum) +
               ",\"max\":" + std::to_string(settable.maximum) +
               ",\"text\":" + (text == plain ? "null" : quoted(text)) + '}';
    });
}

// Whether typed may go into a level control whose locale's decimal separator is separator.
EMSCRIPTEN_KEEPALIVE char *pelmoro_level_typeable(const char *typed, std::size_t typedLength,
                                                  const char *separator,
                                                  std::size_t separatorLength)
{
    return answerOf([&] {
        return std::string(
            pelmoro::isLevelTypeable(textAt(typed, typedLength), textAt(separator, separatorLength))
                ? "true"
                : "false");
    });
}

} // extern "C"
