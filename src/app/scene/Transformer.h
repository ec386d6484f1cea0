#pragma once

#include "app/entities/Entity.h"
#include "app/entities/JointEntity.h"
#include "math/Mat2D.h"
#include "physics/body/Geom.h"

#include <vector>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A rigid move of a group's entities and water particles while the simulation runs on. While
// it lives the group's bodies and particles are static; releasing the last reference
// finishes the move: joints that pinned moved shapes to the rest are fastened anew where
// they now are, the entities end their move and the bodies that held moved shapes are
// rebuilt from their connected parts. It keeps nothing that would move things back.
class Transformer : public util::Pointee
{
public:
    // A joint whose ends must be fastened again when the move ends.
    struct JointRecord
    {
        JointEntityPtr joint;
        // Per end: its shape is not moved, so it is found again at the end.
        bool find[2];
        // The world anchors when recorded, moved by every Apply.
        math::Vec2 worldPos[2];
    };

    // Renumbers the scene's depths, holds the group's bodies and particles, records the
    // joints to fasten anew and begins every moving entity's move. The excluded shapes are
    // never taken by a joint end found again.
    Transformer(const GroupPtr& group, const physics::GeomSet& excluded);
    Transformer(const Transformer&) = delete;
    Transformer& operator=(const Transformer&) = delete;
    // Finishes the move. Every step is guarded: a failure is logged and the rest goes on, so
    // that nothing stays held.
    ~Transformer() override;

    // Moves everything by the step, on top of what was applied before.
    void Apply(const math::TMat2D<float>& step);

    const GroupPtr& GetGroup() const { return m_group; }
    // The entities that move themselves, in the order they were taken.
    const EntityList& GetEntities() const { return m_entities; }
    const std::vector<JointRecord>& GetJoints() const { return m_joints; }

private:
    void HoldShapes();
    void RecordJoints();
    bool MustRecord(const JointEntity& joint, const bool in[2]) const;
    void TakeHooks();
    void BeginTransforms();
    void Finish();
    void ReattachJoints();
    void ReattachJoint(const JointRecord& record);
    void EndTransforms();
    void RebuildBodies();
    void ReleaseParticles();
    void ReleaseHolds();

    physics::GeomSet m_excludedGeoms;
    GroupPtr m_group;
    // The shapes of the group's geometry entities: the moved shapes.
    physics::GeomSet m_geoms;
    EntityList m_entities;
    std::vector<JointRecord> m_joints;
    // What was made static, to be let go whatever else fails.
    std::vector<physics::AbstractBodyPtr> m_heldBodies;
    std::vector<physics::ParticlePtr> m_heldParticles;
};

using TransformerPtr = util::SharedPtr<Transformer>;

} // namespace app
