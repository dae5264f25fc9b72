#pragma once

// The x87 double-extended arithmetic in integers, on fields (core/softfloat.cpp). The software
// Extended computes with it; on x87 hosts the differential test and fuzz_extended hold it against
// the hardware, bit for bit and flag for flag.
//
// `errors` collects the ExtendedError flags an operation raises. Operands that integer inputs
// never produce are treated as the x87 treats them: signalling NaNs are quietened with an
// invalid-operation error, pseudo-denormals (field 0 with the integer bit set) count as
// exponent 1, and unnormals, pseudo-infinities and pseudo-NaNs (a missing integer bit at a
// non-zero field) are invalid operands that give the default NaN.

#include "core/extended.h"

#include <compare>
#include <cstdint>

namespace pelmoro::softfloat {

ExtendedFields add(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);
ExtendedFields multiply(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);
ExtendedFields divide(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);

// Unordered when either is a NaN or an invalid operand. Raises invalid operation for signalling
// NaNs and invalid operands only, like the x87's quiet comparison.
std::partial_ordering compare(const ExtendedFields &a, const ExtendedFields &b, unsigned &errors);

} // namespace pelmoro::softfloat
