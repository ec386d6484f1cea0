#pragma once

#include "math/BoundingBox2.h"
#include "physics/body/AbstractBody.h"
#include "physics/body/CollideListener.h"
#include "util/HashSet_Closed.h"

namespace script
{
class Reflected;
}

namespace physics
{

// A collision shape or a water particle: an object of the physics world with a shape type,
// a shape number and surface properties.
class AbstractGeom : public AbstractBody
{
public:
    enum Type
    {
        TYPE_BOX = 0,
        TYPE_CIRCLE = 1,
        TYPE_PLANE = 2,
        TYPE_POLYGON = 3,
        TYPE_PARTICLE = 4,
        // Never collides: the world geometry and other unbounded anchors.
        TYPE_NO_COLLIDE = 5,
    };

    // Takes the next shape number and the simulation's default friction and restitution.
    explicit AbstractGeom(int type);
    ~AbstractGeom() override;

    int32_t GetType() const { return m_type; }
    // Asks for the cache lines the narrow phase reads first, the table pointer and the kind,
    // some pairs before it reaches this shape.
    void PrefetchKind() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_type);
    }
    int32_t GetGeomID() const { return m_geomID; }

    // The world axis-aligned box.
    virtual math::BoundingBox2 GetBoundingBox() const = 0;
    // Copies the surface properties and the killer and immortal flags.
    virtual void CopyProperties(const AbstractGeom* other);

    math::real GetFriction() const { return m_friction; }
    void SetFriction(math::real friction) { m_friction = friction; }
    math::real GetRestitution() const { return m_restitution; }
    void SetRestitution(math::real restitution) { m_restitution = restitution; }
    math::real GetAirFrictionMultiplier() const { return m_airFrictionMult; }
    void SetAirFrictionMultiplier(math::real multiplier) { m_airFrictionMult = multiplier; }
    bool IsKiller() const { return m_killer; }
    void SetKiller(bool killer) { m_killer = killer; }
    bool IsImmortal() const { return m_immortal; }
    void SetImmortal(bool immortal) { m_immortal = immortal; }

    // Filled and emptied by the shape's owner; told of every new contact.
    util::HashSet_Closed<CollideListenerPtr> m_collideListeners;
    // The script object that wraps the shape.
    util::WeakPtr<script::Reflected> m_owner;

private:
    int32_t m_type;
    int32_t m_geomID;
    math::real m_friction;
    math::real m_restitution;
    math::real m_airFrictionMult;
    // A shape that is not immortal and touches a killer is removed from the world.
    bool m_killer;
    bool m_immortal;
};

} // namespace physics
