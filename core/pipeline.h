#pragma once

// The steps inside Calculate(), for it, the tests and the benchmark; the windows and
// pelmoro-calc need only core/calc.h. Each step's header names the file that defines it.

#include "core/integerfield.h"
#include "core/production.h"
#include "core/stepping.h"
