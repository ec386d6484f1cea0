/*
 * Hands the kind to Geom and resizes contour lists so that front() exists.
 */
#include "physics/body/FiniteGeom.h"

namespace physics
{

FiniteGeom::FiniteGeom(int type) : Geom(type) {}

FiniteGeom::~FiniteGeom() = default;

math::Vec2List& KeepFirstContour(geom::SurfaceList& surfaces)
{
    surfaces.resize(1);
    return surfaces.front();
}

} // namespace physics
