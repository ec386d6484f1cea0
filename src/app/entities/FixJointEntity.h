#pragma once

#include "app/entities/JointEntity.h"
#include "util/HashMap_Closed.h"

namespace app
{

// Glues its two shapes into one body: no constraint of its own, the glue is the shared body.
// Welding keeps the older body (the world body always survives); unwelding splits the body
// along the fixed joints that remain.
class FixJointEntity : public JointEntity
{
public:
    explicit FixJointEntity(math::real size);
    ~FixJointEntity() override;

    // Nothing at all while dead, so that a scene never keeps glue on a lost shape.
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // The marker in the colour of the shape nearer the back (the sky's for the world),
    // turned with the glued body; the selection ring around it while marked.
    void Draw(const EntityDrawInfo& info) override;
    // Within half the marker size of its centre.
    bool HitTest(const math::Vec2& point) const override;
    // Two crossings of the marker's circle.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // The whole marker inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // Merges the bodies of the two ends into the older one.
    void AddToSimulation() override;
    // Splits the glued body along the remaining fixed joints; the glue is forgotten.
    void RemoveFromSimulation() override;
    // Hidden while the simulation runs unless joints are shown then; never while dead.
    bool IsSelectable() const override;
    // The square around the marker.
    math::BoundingBox2 CalcAABB() const override;
    // 10000 more for no fixed joint.
    unsigned Similarity(const Entity* other) const override;
    // A screen centimetre large until the copied size arrives; not attached.
    EntityPtr Clone() const override;
    // Glues again when the two ends no longer share a body.
    void EnsureInSimulation() override;
    // Moves the glue to new ends; nothing when they are the glued ones.
    void Reconnect() override;

    // The shapes that the glue joined, end 0 then end 1; null while not glued.
    physics::GeomPtr m_gluedGeoms[2];

private:
    // The marker's circle: half its size.
    math::real GetRadius() const;
    void Split();
};

// From each shape to the shapes welded to it.
using WeldGraph = util::HashMap_Closed<physics::GeomPtr, physics::GeomSet>;

// Adds the start and everything reachable from it in the graph to the visited set.
void CollectConnectedGeoms(const physics::GeomPtr& start, WeldGraph& graph,
                           physics::GeomSet& visited);
// The members of the first set that are also in the second.
physics::GeomSet GeomSetIntersection(const physics::GeomSet& set, const physics::GeomSet& other);

} // namespace app
