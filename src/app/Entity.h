#pragma once

#include "math/BoundingBox2.h"
#include "math/Vec2List.h"
#include "script/Reflected.h"
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"

#include <cstdint>
#include <vector>

namespace physics
{
class Geom;
}

namespace app
{

class Chain;
struct EnergyTotals;

using ChainPtr = util::SharedPtr<Chain>;

// A user-level object of the scene. Until the entity layer publishes attributes and draws,
// an entity holds its physics objects and answers the queries of the scene's classes.
class Entity : public script::Reflected
{
public:
    Entity();
    ~Entity() override;

    // Unique in the run, in the order of creation.
    uint32_t GetEntityID() const { return m_entityID; }
    // +infinity until the scene places the entity.
    math::real GetZDepth() const { return m_zDepth; }

    // Once per frame, with the frame's time step.
    virtual void Update(math::real timeStep);
    virtual bool HitTest(const math::Vec2& point) const = 0;
    // Whether the entity lies wholly inside the shape.
    virtual bool IsInsideShape(const physics::Geom& shape) const = 0;
    virtual void AddToSimulation() = 0;
    virtual void RemoveFromSimulation() = 0;
    // The scene removes an entity that is no longer alive.
    virtual bool IsAlive() const;
    virtual math::BoundingBox2 CalcAABB() const = 0;
    virtual void AddEnergy(EnergyTotals& energy) const;
    // The box of CalcAABB overlaps the given one; touching counts.
    virtual bool IntersectsBox(const math::BoundingBox2& box) const;
    // Appends the entity's characteristic points in world coordinates.
    virtual void AddPoints(math::Vec2List& points) const = 0;
    virtual void SetZDepth(math::real depth);

    // The chain whose link this entity is; set by Chain::AddEntity, null for none.
    ChainPtr m_chain;
    // Drawing state of the frame, written by the scene drawer.
    bool m_selected;
    bool m_highlighted;

protected:
    // The marker figures of joints and hooks: a disc and its bounding square.
    static bool DiscContains(const math::Vec2& center, math::real radius, const math::Vec2& point);
    static bool IsDiscInside(const math::Vec2& center, math::real radius,
                             const physics::Geom& shape);
    static math::BoundingBox2 SquareAround(const math::Vec2& center, math::real halfSide);

    math::real m_zDepth;

private:
    uint32_t m_entityID;

    static uint32_t s_entityCount;
};

using EntityPtr = util::SharedPtr<Entity>;
using EntityList = std::vector<EntityPtr>;
// Keys are equal when they hold the same entity.
using EntitySet = util::HashSet_Closed<EntityPtr>;
// From each entity to the one that replaces it.
using EntityMap = util::HashMap_Closed<EntityPtr, EntityPtr>;

} // namespace app
