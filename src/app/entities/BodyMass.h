#pragma once

#include "math/Math.h"
#include "physics/body/AbstractBody.h"

namespace app
{

// What is held in place counts as infinitely heavy wherever masses are combined.
inline math::real MassOf(const physics::AbstractBody& body)
{
    return body.m_static ? math::REAL_INFINITY : body.m_mass;
}

inline math::real InertiaOf(const physics::AbstractBody& body)
{
    return body.m_static ? math::REAL_INFINITY : body.m_inertia;
}

} // namespace app
