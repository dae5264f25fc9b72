// Extended in our own integer arithmetic (core/softfloat.h): the build links this file where
// there is no x87 unit, or where the build asks for it, and core/extended_x87.cpp otherwise.

#include "core/extended.h"
#include "core/softfloat.h"

namespace pelmoro {

namespace {

// The error flags of this thread, like the hardware's status word.
thread_local unsigned t_errors = 0;

} // namespace

Extended operator+(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::add(a.m_fields, b.m_fields, t_errors));
}

Extended operator*(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::multiply(a.m_fields, b.m_fields, t_errors));
}

Extended operator/(Extended a, Extended b)
{
    return Extended::fromFields(softfloat::divide(a.m_fields, b.m_fields, t_errors));
}

std::partial_ordering Extended::orderOfOthers(Extended a, Extended b)
{
    return softfloat::compare(a.m_fields, b.m_fields, t_errors);
}

FpuGuard::FpuGuard()
{
    m_saved.errors = t_errors;
    t_errors = 0;
}

FpuGuard::~FpuGuard()
{
    t_errors = m_saved.errors;
}

unsigned FpuGuard::errors() const
{
    return t_errors;
}

void FpuGuard::clear()
{
    t_errors = 0;
}

} // namespace pelmoro
