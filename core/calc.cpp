/*
 * Runs each phase over all three resources before the next phase begins, so every conversion and
 * production error is raised before any stepping starts, and the first failing resource in
 * kResourceKinds order is the one reported. Each resource's counts then become its three result
 * texts.
 */
#include "core/calc.h"
#include "core/pipeline.h"

namespace pelmoro {

TCalcOutput Calculate(const TCalcInput &input)
{
    FpuGuard guard;
    std::array<TResourceState, 3> state{};

    for (TResourceKind kind : kResourceKinds)
        state[kind].stock = ParseIntegerField(input.stock[kind]);
    const Extended maxTemperature = ParseIntegerField(input.maxTemperature);

    std::array<Extended, 3> level{};
    for (TResourceKind kind : kResourceKinds)
        level[kind] = Extended::fromInt(input.level[kind]);
    // Overflow is reported here, resource by resource, before any requirement is read.
    for (TResourceKind kind : kResourceKinds)
        state[kind].hourlyProduction = HourlyProduction(kind, level[kind], maxTemperature);

    // Requirements are read only after every production is known: with an overflowing production
    // and an unreadable requirement, the overflow is the error raised.
    for (TResourceKind kind : kResourceKinds)
        state[kind].requirement = ParseIntegerField(input.requirement[kind]);
    const Extended minutesPerHour = Extended::fromInt(60);
    for (TResourceKind kind : kResourceKinds)
        state[kind].minuteProduction = state[kind].hourlyProduction / minutesPerHour;
    for (TResourceKind kind : kResourceKinds)
        StepToTarget(state[kind]);
    for (TResourceKind kind : kResourceKinds)
        SplitMinutes(state[kind]);

    TCalcOutput output;
    for (TResourceKind kind : kResourceKinds) {
        TResourceTexts &texts = output.resource[kind];
        // A never-reached resource shows kNeverText in all three boxes; its counts are not
        // rendered.
        if (state[kind].neverReached) {
            texts.days = texts.hours = texts.minutes = std::string(kNeverText);
        } else {
            texts.days = counterText(state[kind].days);
            texts.hours = counterText(state[kind].hours);
            texts.minutes = counterText(state[kind].minutes);
        }
    }
    return output;
}

} // namespace pelmoro
