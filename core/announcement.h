#pragma once

// What a screen reader says of one resource after a calculation: one short Italian sentence made
// from the result texts the calculation returned, e.g. "Cristallo: 2 giorni, 7 ore, 33 minuti".

#include "core/calc.h"

#include <string>

namespace pelmoro {

std::string resultAnnouncement(TResourceKind kind, const TResourceTexts &texts);

} // namespace pelmoro
