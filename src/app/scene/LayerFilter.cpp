/*
 * Tests a shape's collide-set bits against the mask, while Passes finds by casts which shapes
 * stand for an entity and lets other kinds of entity through.
 */
#include "app/scene/LayerFilter.h"

#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEntity.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"

namespace app
{

namespace
{

bool IsWorldGeom(const physics::Geom* geom)
{
    return geom && geom == physics::Simulation::GetInstance()->GetWorldGeom().Get();
}

} // namespace

bool LayerFilter::PassesGeom(const physics::Geom* geom) const
{
    if (IsWorldGeom(geom))
        return false;
    const unsigned layers = geom ? geom->GetCollideSet() : 0;
    // With mask 5, layers 6 pass (6 & 5 is 4) and layers 2 do not; rest has no say once a layer
    // bit is set.
    if (layers != 0)
        return (layers & unsigned(mask)) != 0;
    return rest;
}

bool LayerFilter::Passes(const Entity* entity) const
{
    if (!entity)
        return true;
    if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity))
        return PassesGeom(shape->GetGeom().Get());
    if (const JointEntity* joint = dynamic_cast<const JointEntity*>(entity))
        return PassesGeom(joint->m_geoms[0].Get()) || PassesGeom(joint->m_geoms[1].Get());
    // PassesGeom turns the world geometry down, so a hook on it needs the second test.
    if (const HookEntity* hook = dynamic_cast<const HookEntity*>(entity))
        return PassesGeom(hook->GetGeom().Get()) || IsWorldGeom(hook->GetGeom().Get());
    return true;
}

} // namespace app
