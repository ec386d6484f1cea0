#pragma once

#include "app/entities/JointEntity.h"
#include "app/undo/Snapshot.h"

namespace app
{

// Where a joint's two ends were fastened. A joint that lacked an end when it was captured
// gets nothing back from it.
class JointInfo : public Snapshot::RestoreHelper
{
public:
    // Warns of a missing end; the record is kept all the same.
    explicit JointInfo(JointEntityPtr joint);
    ~JointInfo() override;

    // The ends, their world anchors from where the shapes are now, and a new physics joint.
    void Restore() const override;

private:
    JointEntityPtr m_joint;
    physics::GeomPtr m_geomA;
    physics::GeomPtr m_geomB;
    math::Vec2 m_anchorA;
    math::Vec2 m_anchorB;
};

} // namespace app
