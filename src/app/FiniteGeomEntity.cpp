/*
 * Passes its geometry to the base and sets the reflected name.
 */
#include "app/FiniteGeomEntity.h"

namespace app
{

FiniteGeomEntity::FiniteGeomEntity(const physics::GeomPtr& geom) : GeomEntity(geom)
{
    SetReflectedName("finiteGeom");
}

FiniteGeomEntity::~FiniteGeomEntity() = default;

} // namespace app
