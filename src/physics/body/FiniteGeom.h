#pragma once

#include "physics/body/Geom.h"

namespace physics
{

// Base of the bounded shapes, whose bodies get a finite area, mass and inertia.
class FiniteGeom : public Geom
{
public:
    explicit FiniteGeom(int type);
    ~FiniteGeom() override;
};

// Leaves the list holding exactly its first contour (an empty one if it had none), to which
// an outline is appended.
math::Vec2List& KeepFirstContour(geom::SurfaceList& surfaces);

} // namespace physics
