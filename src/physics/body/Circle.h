/*
 * Declares the concrete disc; all its geometry is inherited from Circular.
 */
#pragma once

#include "physics/body/Circular.h"

namespace physics
{

// A disc.
class Circle : public Circular
{
public:
    Circle(math::real radius, const math::Vec2& position);
    ~Circle() override;
};

} // namespace physics
