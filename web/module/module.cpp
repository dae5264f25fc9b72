// The calculation and the rules of the form as the page calls them, through a C interface that
// web/page/calc.js wraps into plain JavaScript functions. The page hands texts over as UTF-8
// bytes with their lengths; every answer comes back as one JSON value through pelmoro_answer,
// which the glue parses for calc.js, so fields travel by name and a text travels whole, TABs,
// NULs and all. The page never computes, parses or rounds anything itself. No exception crosses
// into JavaScript: every call catches what the core may raise.

#include "core/calc.h"
#include "rules/announcement.h"
#include "rules/errormessage.h"
#include "rules/fields.h"
#include "rules/levels.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

// The ten texts of the next calculation, in the rules' field order.
std::array<std::string, pelmoro::kFieldCount> fields;

// Hands one JSON value to calc.js, which takes it as the answer of the call in progress.
// clang-format off
EM_JS(void, pelmoro_answer, (const char *json, std::size_t length), {
    Module["answer"] = JSON.parse(new TextDecoder().decode(HEAPU8.subarray(json, json + length)));
});
// clang-format on

void answer(const std::string &json)
{
    pelmoro_answer(json.data(), json.size());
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

bool isResourceKind(int kind)
{
    return kind >= pelmoro::rkMetal && kind <= pelmoro::rkDeuterium;
}

pelmoro::LevelLimits limitsOf(int kind)
{
    return pelmoro::kLevelLimits[static_cast<pelmoro::TResourceKind>(kind)];
}

std::string_view textAt(const char *bytes, std::size_t length)
{
    return {bytes, length};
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

// The buffer of one of the ten fields, resized to length bytes for the page to fill; null for a
// field that does not exist or a length that cannot be held.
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

// What every front end shares with the page: {"fields": the ten controls' names in field order,
// "resetLevel": what Reset and a level's clear button set, "repeatDelayMs" and
// "repeatIntervalMs": a held arrow's repeat}.
EMSCRIPTEN_KEEPALIVE void pelmoro_facts()
{
    answer("{\"fields\":" + list(pelmoro::kFieldControls, quoted) +
           ",\"resetLevel\":" + std::to_string(pelmoro::kResetLevel) +
           ",\"repeatDelayMs\":" + std::to_string(pelmoro::kRepeatDelayMs) +
           ",\"repeatIntervalMs\":" + std::to_string(pelmoro::kRepeatIntervalMs) + '}');
}

// Runs the calculation on the ten fields (calculation above).
EMSCRIPTEN_KEEPALIVE void pelmoro_calculate()
{
    try {
        answer(calculation());
    } catch (...) {
        // Only running out of memory gets here; the page shows it like any other error.
        answer("{\"error\":\"out of memory\"}");
    }
}

// The text a resource's level control shows after one step up (delta > 0) or down from text.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_step(int kind, const char *text, std::size_t length,
                                             int delta)
{
    if (isResourceKind(kind))
        answer(quoted(
            std::to_string(pelmoro::steppedLevel(textAt(text, length), limitsOf(kind), delta))));
}

// The text it shows once the focus has left it: the same text when it stays as it is.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_leave(int kind, const char *text, std::size_t length)
{
    if (!isResourceKind(kind))
        return;
    const auto limited = pelmoro::levelOnLeaving(textAt(text, length), limitsOf(kind));
    answer(quoted(limited ? std::to_string(*limited) : textAt(text, length)));
}

// The text it shows after being set to value (Reset, the clear buttons).
EMSCRIPTEN_KEEPALIVE void pelmoro_level_set(int kind, std::int32_t value)
{
    if (isResourceKind(kind))
        answer(quoted(std::to_string(pelmoro::clampLevel(value, limitsOf(kind)))));
}

// What a spin button tells a screen reader of a level control showing text: {"now": the value
// read, "min" and "max": the values it can be set to (the whole 32-bit range for a control
// without limits), "text": the text when it is not the value's plain decimal form (empty, "abc",
// "+5", "$10"), which a screen reader should read then, or null}.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_describe(int kind, const char *bytes, std::size_t length)
{
    if (!isResourceKind(kind))
        return;
    const std::string_view text = textAt(bytes, length);
    const std::int32_t now = pelmoro::readLevel(text, limitsOf(kind));
    const pelmoro::LevelLimits settable = pelmoro::settableLevels(limitsOf(kind));
    const std::string plain = std::to_string(now);
    answer("{\"now\":" + plain + ",\"min\":" + std::to_string(settable.minimum) +
           ",\"max\":" + std::to_string(settable.maximum) +
           ",\"text\":" + (text == plain ? "null" : quoted(text)) + '}');
}

// Whether typed may go into a level control whose locale's decimal separator is separator.
EMSCRIPTEN_KEEPALIVE void pelmoro_level_typeable(const char *typed, std::size_t typedLength,
                                                 const char *separator, std::size_t separatorLength)
{
    answer(pelmoro::isLevelTypeable(textAt(typed, typedLength), textAt(separator, separatorLength))
               ? "true"
               : "false");
}

} // extern "C"
