// Calculate on ten fields cut from the input at TAB bytes (missing fields are empty; the level
// fields are read as the level controls read them). It must end quickly with nine well-formed
// texts or one of the two errors with its exact message; where the literal loop can follow the
// stepping within a bound, the minutes must agree.

#include "core/calc.h"
#include "core/integertext.h"
#include "core/pipeline.h"
#include "rules/fields.h"
#include "tests/support/literal_stepping.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pelmoro;

bool digitsOnly(const std::string &text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           (text == "0" || text[0] != '0');
}

bool isOneOfTheFields(const std::string &message, const std::vector<std::string> &fields)
{
    for (const std::string &field : fields) {
        if (!field.empty() && message == invalidIntegerMessage(field))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> fields;
    while (fields.size() < 10) {
        const std::size_t tab = rest.find('\t');
        fields.emplace_back(rest.substr(0, tab));
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }

    const TCalcInput in = calcInputFromFields(fields);

    TCalcOutput out;
    try {
        out = Calculate(in);
    } catch (const EOverflow &error) {
        if (error.message() != "Floating point overflow")
            std::abort();
        return 0;
    } catch (const EConvertError &error) {
        if (!isOneOfTheFields(error.message(), fields))
            std::abort();
        return 0;
    }

    for (TResourceKind kind : kResourceKinds) {
        const TResourceTexts &t = out.resource[kind];
        const bool never = t.days == kNeverText;
        if (never != (t.hours == kNeverText) || never != (t.minutes == kNeverText))
            std::abort();
        if (never)
            continue;
        if (!digitsOnly(t.days) || !digitsOnly(t.hours) || !digitsOnly(t.minutes) ||
            std::stoi(t.hours) > 23 || std::stoi(t.minutes) > 59)
            std::abort();

        // Cross-check against the literal loop where it stays short.
        const Extended production = HourlyProduction(kind, Extended::fromInt(in.level[kind]),
                                                     ParseIntegerField(in.maxTemperature)) /
                                    Extended::fromInt(60);
        const auto literal = testing::literalStepToTarget(ParseIntegerField(in.stock[kind]),
                                                          ParseIntegerField(in.requirement[kind]),
                                                          production, 200000);
        if (literal.outcome == testing::LiteralResult::Never)
            std::abort(); // the texts would have been the never-reached ones
        if (literal.outcome == testing::LiteralResult::Reached) {
            TResourceState split;
            split.minutes = literal.minutes;
            SplitMinutes(split);
            if (counterText(split.days) != t.days || counterText(split.hours) != t.hours ||
                counterText(split.minutes) != t.minutes)
                std::abort();
        }
    }
    return 0;
}
