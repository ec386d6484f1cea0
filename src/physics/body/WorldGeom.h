#pragma once

#include "physics/Forward.h"
#include "physics/body/InfGeom.h"

namespace physics
{

// The fixed world: the simulation's first shape, number 0, the other end of everything that
// is fixed to the background.
class WorldGeom : public InfGeom
{
public:
    WorldGeom();
    ~WorldGeom() override;
};

} // namespace physics
