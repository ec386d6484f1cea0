#pragma once

#include "app/entities/Entity.h"
#include "physics/body/Geom.h"

namespace app
{

// An entity that joins two shapes, end 0 and end 1: hinges, fixed joints and springs. An end
// fixed to the background holds the world geometry. Each kind keeps its own physics object,
// which Reconnect rebuilds whenever the ends change.
class JointEntity : public Entity
{
public:
    explicit JointEntity(math::real size);
    ~JointEntity() override;

    // The entity's keys, then "size".
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // A missing "size" keeps the constructor's.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    // The world anchors follow their shapes, unless a transform moves them.
    void Update(math::real timeStep) override;
    // Until each kind draws and strikes itself: nothing drawn, never struck.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Moves the world anchors only; the ends are fastened anew by the editing code.
    void Transform(const math::TMat2D<float>& transform) override;
    // While both ends have a shape whose body is in the simulation.
    bool IsAlive() const override;
    // The world anchors of end 0 and end 1.
    void AddPoints(math::Vec2List& points) const override;
    // Also takes the size of another joint.
    void CopyProperties(const Entity* other) override;
    // 10000 more for no joint.
    unsigned Similarity(const Entity* other) const override;

    // A new joint of the same kind and settings, not attached.
    virtual EntityPtr Clone() const = 0;
    // Puts the physics joint back into the simulation when the simulation no longer holds
    // it; nothing for a joint that has none.
    virtual void EnsureInSimulation() = 0;
    // Rebuilds the physics joint for the present ends and anchors.
    virtual void Reconnect() = 0;

    // Fastens the ends to the shapes under the two world points, both or none; only a joint
    // with both ends is reconnected.
    void AttachToGeoms(const math::Vec2& worldPos0, const math::Vec2& worldPos1);
    bool IsAttachedToWorld() const;
    // The end holds the shape at the world point, kept in the shape's own frame; the world
    // anchors and the physics joint are left to the caller.
    void SetEnd(int end, const physics::GeomPtr& geom, const math::Vec2& worldPoint);

    // The marker's diameter in world units.
    math::real m_size;
    // Null while an end is not attached.
    physics::GeomPtr m_geoms[2];
    // Each end's anchor in its shape's own frame.
    math::Vec2 m_localPos[2];
    math::Vec2 m_worldPos[2];

    // Each attached end's world anchor from its shape's current place.
    void UpdateWorldPos();

protected:
    // The middle of the two world anchors, where a hinge or fixed joint draws its marker.
    math::Vec2 GetCenter() const;
};

using JointEntityPtr = util::SharedPtr<JointEntity>;

} // namespace app
