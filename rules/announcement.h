#pragma once

// What a screen reader says after a calculation: one short Italian sentence per resource, in
// column order, made from the result texts the calculation returned, for example
// "Cristallo: 2 giorni, 7 ore, 33 minuti." A resource that never reaches its requirement says so
// instead of reading out three "∞". The window and the page both speak these.

#include "core/calc.h"

#include <string>

namespace pelmoro {

std::string resultAnnouncement(TResourceKind kind, const TResourceTexts &texts);

// The three sentences, metal, crystal, deuterium, separated by spaces.
std::string resultsAnnouncement(const TCalcOutput &output);

} // namespace pelmoro
