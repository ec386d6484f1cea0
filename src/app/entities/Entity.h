#pragma once

#include "input/ButtonInput.h"
#include "math/BoundingBox2.h"
#include "math/Mat2D.h"
#include "math/Vec2List.h"
#include "math/Vector4.h"
#include "physics/mesh/PolygonMesh.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"

#include <cstdint>
#include <vector>

namespace physics
{
class Geom;
}

namespace script
{
class ReflectedSerializer;
}

namespace app
{

class Chain;
struct EntityDrawInfo;
struct EnergyTotals;

using ChainPtr = util::SharedPtr<Chain>;

// A user-level object of the scene: the script object "color" and "opaqueBorders" belong to,
// its place in the process (an ID), in the drawing order and in a chain, and two key chords
// that act while the simulation runs: one removes every entity bound to an equal chord as one
// undo step, the other asks the application to mirror the entity.
class Entity : public script::Reflected
{
public:
    // Takes the next ID and a new colour.
    Entity();
    ~Entity() override;

    // Unique in the run, in the order of creation, never reused.
    uint32_t GetEntityID() const { return m_entityID; }
    // +infinity until the scene places the entity.
    math::real GetZDepth() const { return m_zDepth; }
    bool IsTransforming() const { return m_transforming; }
    math::Vec4 GetColor() const { return m_color.Get(); }
    bool HasOpaqueBorders() const { return m_opaqueBorders.Get(); }

    // The attributes, then "entityID" and "zDepth", "chain" and "chainNr" for a chain link and
    // the chords that hold keys.
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // The attributes, "zDepth", the group of older files, whether the camera follows it and
    // the chords; a key that is missing leaves its field as it is.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    // Once per frame, with the frame's time step.
    virtual void Update(math::real timeStep);
    virtual void Draw(const EntityDrawInfo& info) = 0;
    virtual bool HitTest(const math::Vec2& point) const = 0;
    // Whether the segments strike through the entity; each kind decides.
    virtual bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const = 0;
    // Whether the entity lies wholly inside the shape.
    virtual bool IsInsideShape(const physics::Geom& shape) const = 0;
    virtual void AddToSimulation() = 0;
    virtual void RemoveFromSimulation() = 0;
    // The scene removes an entity that is no longer alive.
    virtual bool IsAlive() const;
    // Whether the scene's layer filter lets it be drawn and picked.
    virtual bool IsSelectable() const;
    // A move of any number of Transform calls; a flag, not a count.
    virtual void BeginTransform();
    virtual void Transform(const math::TMat2D<float>& transform) = 0;
    virtual void EndTransform();
    virtual math::BoundingBox2 CalcAABB() const = 0;
    virtual void AddEnergy(EnergyTotals& energy) const;
    // The box of CalcAABB overlaps the given one; touching counts.
    virtual bool IntersectsBox(const math::BoundingBox2& box) const;
    // Appends the entity's characteristic points in world coordinates.
    virtual void AddPoints(math::Vec2List& points) const = 0;
    // Takes the other's script members by name, its depth and its chord keys; nothing
    // from none.
    virtual void CopyProperties(const Entity* other);
    // How unlike the other is: 0 alike, 1 when the colours differ or there is no other.
    virtual unsigned Similarity(const Entity* other) const;
    // Rounds the colour to thousandths, the caller's copy too, and takes it.
    virtual void SetColor(math::Vec4& color);
    virtual void SetZDepth(math::real depth);
    // After every change of "color".
    virtual void OnColorChanged();

    // The chain whose link this entity is; set by Chain::AddEntity, null for none.
    ChainPtr m_chain;
    // Drawing state of the frame, written by the scene drawer.
    bool m_selected;
    bool m_highlighted;
    // "buttonDestroy" and "buttonMirror".
    input::ButtonInput m_buttonDestroy;
    input::ButtonInput m_buttonMirror;

protected:
    // The marker figures of joints and hooks: a disc and its bounding square.
    static bool DiscContains(const math::Vec2& center, math::real radius, const math::Vec2& point);
    static bool IsDiscInside(const math::Vec2& center, math::real radius,
                             const physics::Geom& shape);
    static math::BoundingBox2 SquareAround(const math::Vec2& center, math::real halfSide);

    bool m_transforming;
    math::real m_zDepth;

private:
    void JoinNumberedGroup(int number);
    void OnDestroyChord();
    void OnMirrorChord();

    uint32_t m_entityID;
    script::AttribHandle<math::Vec4> m_color;
    script::AttribHandle<bool> m_opaqueBorders;

    static uint32_t s_entityCount;
};

using EntityPtr = util::SharedPtr<Entity>;
using EntityList = std::vector<EntityPtr>;
// Keys are equal when they hold the same entity.
using EntitySet = util::HashSet_Closed<EntityPtr>;
// From each entity to the one that replaces it.
using EntityMap = util::HashMap_Closed<EntityPtr, EntityPtr>;

} // namespace app
