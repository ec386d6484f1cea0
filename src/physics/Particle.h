#pragma once

#include "physics/AbstractGeom.h"

namespace physics
{

// A water particle: a shape that is its own body.
class Particle : public AbstractGeom
{
public:
    Particle(const math::Vec2& position, const math::Vec2& velocity);
    ~Particle() override;

    // Position minus and plus the contact extent in both axes.
    math::BoundingBox2 GetBoundingBox() const override;

    // Half the side of the bounding box.
    math::real m_size;
};

} // namespace physics
