#pragma once

#include "app/entities/JointEntity.h"
#include "physics/constraint/SpringJoint.h"

namespace app
{

// A damped spring between its two shapes, drawn as a strip of coils whose count follows the
// rest length. "strengthFactor" and "dampingFactor" tune the physics spring; "length", its
// rest length, has no default: a spring read without it measures its ends when it connects.
class SpringEntity : public JointEntity
{
public:
    explicit SpringEntity(math::real size);
    ~SpringEntity() override;

    void Draw(const EntityDrawInfo& info) override;
    // Strictly within a third of the size of the segment between the world ends, the end
    // caps left out.
    bool HitTest(const math::Vec2& point) const override;
    // A segment properly crossing the one between the world ends.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Both ends of the physics spring inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The physics spring joins the simulation's force joints, when there is one.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    void EnsureInSimulation() override;
    // While the simulation also holds the physics spring.
    bool IsAlive() const override;
    // The rectangle of width size around the physics spring's ends.
    math::BoundingBox2 CalcAABB() const override;
    // The spring's stored energy.
    void AddEnergy(EnergyTotals& energy) const override;
    // 10000 more for no joint and another 10000 for no spring, else 1 for each setting
    // that differs.
    unsigned Similarity(const Entity* other) const override;
    // A screen centimetre large until the copied size arrives; not attached.
    EntityPtr Clone() const override;
    // A new physics spring on the present ends; a "length" that is not finite becomes their
    // distance first.
    void Reconnect() override;

    // The rest length setting, not the present distance.
    math::real GetLength() const { return m_length.Get(); }
    // Sets "length" when the value differs; NaN always does.
    void SetLength(math::real length);
    util::SharedPtr<script::TAttrib<float>> GetStrengthFactorAttrib() const;
    util::SharedPtr<script::TAttrib<float>> GetDampingFactorAttrib() const;
    util::SharedPtr<script::TAttrib<float>> GetLengthAttrib() const;
    // The world ends, end 0 first.
    void GetSegment(math::real segment[4]) const;

    // The attributes' callbacks: the value into the physics spring, when there is one.
    void OnStrengthFactorChanged(float value);
    void OnDampingFactorChanged(float value);
    void OnLengthChanged(float value);

    // Null until the joint is connected.
    physics::SpringJointPtr m_spring;
    script::AttribHandle<float> m_strengthFactor;
    script::AttribHandle<float> m_dampingFactor;
    script::AttribHandle<float> m_length;
};

using SpringEntityPtr = util::SharedPtr<SpringEntity>;

// The coil picture between the world ends, repeated once per size of rest length, and the
// attachment squares at both ends, in the current colour.
void DrawSpring(const math::Vec2& end0, const math::Vec2& end1, math::real restLength,
                math::real size);

} // namespace app
