#include "physics/body/WorldGeom.h"

namespace physics
{

// Any shape made before the simulation would have taken number 0.
WorldGeom::WorldGeom()
{
    CODE_ASSERT(GetGeomID() == 0);
}

WorldGeom::~WorldGeom() = default;

} // namespace physics
