#pragma once

#include "app/entities/JointEntity.h"
#include "physics/constraint/Hinge.h"

namespace app
{

// Pins its two shapes together at one point; a motor may drive or brake their relative spin,
// on its own ("motor", "autoBrake") or while its chords are held.
class HingeEntity : public JointEntity
{
public:
    explicit HingeEntity(math::real size);
    HingeEntity(const HingeEntity& other);
    ~HingeEntity() override;

    // The joint's keys, then the chords that hold keys.
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // Also the arrow keys of older files' "controller" and their misspelt "buttonBreak".
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    // The anchors follow, then the settings and chords go into the constraint.
    void Update(math::real timeStep) override;
    // The motor, the inner disc in the colour beneath, the pin turned with the shapes, the
    // line between the anchors; the selection ring around them while marked.
    void Draw(const EntityDrawInfo& info) override;
    // Within the radius of the centre.
    bool HitTest(const math::Vec2& point) const override;
    // Two crossings of the disc's circle, or a segment through the line between the anchors.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // The whole disc inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The hinge constraint joins the simulation's constraints, when there is one.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    void EnsureInSimulation() override;
    // While the simulation holds the constraint and both ends are in it.
    bool IsAlive() const override;
    // Hidden while the simulation runs unless joints are shown then.
    bool IsSelectable() const override;
    // The square around the disc.
    math::BoundingBox2 CalcAABB() const override;
    // Also the chords of another hinge.
    void CopyProperties(const Entity* other) override;
    // 1000 more for no hinge, 1 for each motor setting or the impulse limit that differs.
    unsigned Similarity(const Entity* other) const override;
    // A screen centimetre large until the copied size arrives; not attached.
    EntityPtr Clone() const override;
    // A new constraint on both shapes; the old one leaves the simulation.
    void Reconnect() override;

    // "motor", or keys on any chord.
    bool HasMotor() const;
    // "motor", or any chord held.
    bool IsMotorActive() const;
    // Half the size, 1.7 times that with a motor.
    math::real GetRadius() const;

    // Null until the joint is connected.
    physics::HingePtr m_hinge;
    script::AttribHandle<bool> m_motor;
    script::AttribHandle<bool> m_ccw;
    script::AttribHandle<math::real> m_motorSpeed;
    script::AttribHandle<math::real> m_motorTorque;
    script::AttribHandle<bool> m_autoBrake;
    script::AttribHandle<math::real> m_impulseLimit;
    script::AttribHandle<math::real> m_distanceLimit;
    input::ButtonInput m_buttonForward;
    input::ButtonInput m_buttonBack;
    input::ButtonInput m_buttonBrake;

private:
    void UpdateConstraint();
    // Answers the side of the square the pictures fill.
    math::real DrawPictures(const math::Vec4& color) const;
    bool CrossesAnchorLine(const physics::PolygonMesh::SegmentList& segments) const;
};

using HingeEntityPtr = util::SharedPtr<HingeEntity>;

} // namespace app
