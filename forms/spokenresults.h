#pragma once

#include "core/calc.h"

#include <QString>

// What a screen reader says after a calculation: one Italian sentence per resource, in column
// order, made from the nine result texts as the window shows them, for example
// "Cristallo: 2 giorni, 7 ore, 33 minuti." A resource that never reaches its requirement says so
// instead of reading out three "∞".
QString spokenResults(const pelmoro::TCalcOutput &output);
