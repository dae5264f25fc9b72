// The calculation and the rules of the form as the page calls them, through a C interface that
// web/page/calc.js wraps into plain JavaScript functions. The page never computes, parses or
// rounds anything itself.
//
// The boundary, in full:
// - In: every text is UTF-8 bytes and their length (a pointer into the module's memory that the
//   caller owns), so a text crosses whole, TABs, NULs and all. A field or level control is named
//   by its control's name (facts.fields, facts.levels); nothing crosses as a bare number but a
//   step's delta and a level's value.
// - Out: every export returns one JSON text, NUL-terminated (JSON escapes every control
//   character, so no NUL comes early), in memory from malloc that the caller frees. Null means
//   the module could not hold the answer or the texts: out of memory, which the page shows the
//   player like any other error.
// - {"fault": why} answers a call the caller got wrong (a name that is no field or no level
//   control, a text missing): a fault in the page, which calc.js throws. No other answer is an
//   object with a "fault" member.
// - No exception crosses into JavaScript: every export catches what the core may raise.
//
//   pelmoro_facts()                       {"fields": [the ten inputs' names, in field order],
//                                          "levels": [the level controls' names, per resource],
//                                          "resetLevel", "repeatDelayMs", "repeatIntervalMs"}
//   pelmoro_field(name, text)             true, once the field holds text for the next calculation
//   pelmoro_calculate()                   {"results": [[days, hours, minutes] per resource],
//                                          "announcement": what a screen reader says of them}
//                                         or {"error": the message as the error box shows it}
//   pelmoro_level_step(level, text, delta)   the text after one step up (delta > 0) or down
//   pelmoro_level_leave(level, text)         the text once the focus has left it
//   pelmoro_level_set(level, value)          the text after being set to value
//   pelmoro_level_describe(level, text)      {"now", "min", "max", "text": the text or null}
//   pelmoro_level_typeable(typed, separator) true or false

#include "core/calc.h"
#include "rules/announcement.h"
#include "rules/errormessage.h"
#include "rules/fields.h"
#include "rules/levels.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The ten texts of the next calculation, in the rules' field order.
std::array<std::string, pelmoro::kFieldCount> fields;

// json as the caller's own NUL-terminated copy, or null when memory cannot hold it.
char *answer(const std::string &json)
{
    auto *copy = static_cast<char *>(std::malloc(json.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, json.c_str(), json.size() + 1);
    return copy;
}

// The answer make() builds, or null when building it ran out of memory (the only exception that
// reaches here: the core's own errors are answers).
template <class Make> char *answerOf(Make make)
{
    try {
        return answer(make());
    } catch (...) {
        return nullptr;
    }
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
    return "{\"fault\":" + quoted(std::string(why) + " \"" + std::string(name) + '"') + '}';
}

std::optional<std::size_t> fieldNamed(std::string_view name)
{
    for (std::size_t field = 0; field < pelmoro::kFieldCount; ++field) {
        if (pelmoro::kFieldControls[field] == name)
            return field;
    }
    return std::nullopt;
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
// of them}, or {"error": the message as the box shows it}.
std::string calculation()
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

EMSCRIPTEN_KEEPALIVE char *pelmoro_field(const char *name, std::size_t nameLength, const char *text,
                                         std::size_t textLength)
{
    return answerOf([&]() -> std::string {
        const auto field = fieldNamed(textAt(name, nameLength));
        if (!field)
            return fault("no field", textAt(name, nameLength));
        fields[*field].assign(text, textLength);
        return "true";
    });
}

EMSCRIPTEN_KEEPALIVE char *pelmoro_calculate()
{
    return answerOf(calculation);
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
