#pragma once

#include "physics/Forward.h"
#include "physics/body/Geom.h"
#include "util/Pointee.h"

namespace physics
{

// The world as the bodies, joints and constraints below it ask it: which of them it holds,
// and where the shapes of a body in it go. The world installs itself while it lives; without
// it nothing is in a world.
class WorldMembership
{
public:
    // False for null.
    virtual bool HasSolidBody(BodyPtr body) const = 0;
    // False for null; the object must be a rigid body.
    virtual bool HasBody(AbstractBodyPtr body) const = 0;
    virtual bool HasGeom(GeomPtr geom) const = 0;
    virtual bool HasConstraint(ConstraintPtr constraint) const = 0;
    // Every shape in the world, the world geometry included.
    virtual const GeomSet& GetGeoms() const = 0;
    virtual void AddGeom(GeomPtr geom) = 0;
    virtual void RemoveGeom(GeomPtr geom) = 0;

    // The installed world, or null.
    static WorldMembership* Get() { return s_world; }
    static void Install(WorldMembership* world) { s_world = world; }

protected:
    ~WorldMembership() = default;

private:
    static inline WorldMembership* s_world = nullptr;
};

} // namespace physics
