#pragma once

#include "math/Mat2D.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "util/Pointee.h"
#include "util/VectorPOD.h"

#include <cstdint>

namespace physics
{

using Transform = math::TMat2D<math::real>;

// What a force record stands for; the numbers are what readers of the records see.
enum ForceKind : int32_t
{
    FORCE_GRAVITY = 0,
    FORCE_AIR_DRAG = 2,
    FORCE_AIR_BUOYANCY = 3,
    // The solver's velocity change over the step, as a force.
    FORCE_VELOCITY_CHANGE = 4,
    FORCE_SPRING = 5,
    // The movement controller of a geometry entity.
    FORCE_MOVEMENT = 6,
};

// A force the solver applied during a step, at an offset from the body's position.
struct AppliedForce
{
    math::Vec2 offset;
    math::Vec2 force;
    ForceKind kind;
};
static_assert(sizeof(AppliedForce) == 5 * sizeof(int32_t), "a force record is five words");

// The rigid transform of a pose.
Transform PoseTransform(const math::Vec2& pos, math::real angle);

// The angle moved into (-pi, pi]; 0 for an angle that is not finite.
math::real NormalizedAngle(math::real angle);

// Everything that moves in the physics world: motion state, accumulators, mass properties.
// The simulation, the solvers and the shapes read and write the fields directly.
class AbstractBody : public util::Pointee
{
public:
    // Infinitely heavy and at rest at the origin until mass properties are given.
    AbstractBody();
    // Takes a new number and the motion state only; the per-step lists start empty.
    AbstractBody(const AbstractBody& other);
    AbstractBody& operator=(const AbstractBody&) = delete;
    ~AbstractBody() override;

    int32_t GetBodyID() const { return m_bodyID; }

    // Normalises the angle and recomputes the transform and its inverse from the pose.
    virtual void UpdateTransform();
    // The motion state was changed from outside; passes it on where there is anything to pass.
    virtual void Refresh();
    // Whether the object must leave the simulation.
    virtual bool IsBad() const;
    virtual void ClearBad();
    // Forces move it: it is neither static nor infinitely heavy.
    bool IsMovable() const { return !m_static && m_massInv != 0; }
    // The fields a contact reads of its body, for the narrow phase a few pairs ahead.
    void PrefetchMotion() const
    {
        __builtin_prefetch(&m_pos);
        __builtin_prefetch(&m_massInv);
    }

    // Filled by the solvers during one pass; not owning.
    util::VectorPOD<Constraint*> m_solverConstraints;
    math::Vec2 m_velChange;
    math::real m_angVelChange;
    // The body's place in the velocity array of a running contact solve; -1 outside one.
    int32_t m_solveSlot;
    // The active hinges holding the object; not owning.
    util::VectorPOD<Hinge*> m_attachedHinges;
    // The contacts touching the body in the current step; not owning.
    util::VectorPOD<Contact*> m_touchingContacts;
    // The cable of which the body is an inner link.
    Cable* m_cable;
    math::Vec2 m_pos;
    math::Vec2 m_vel;
    math::Vec2 m_force;
    math::real m_angle;
    math::real m_angVel;
    math::real m_torque;
    // The force and torque of the last full step, kept when the accumulators are cleared.
    math::Vec2 m_prevForce;
    math::real m_prevTorque;
    math::real m_inertia;
    math::real m_inertiaInv;
    math::real m_mass;
    math::real m_massInv;
    math::real m_area;
    // Held in place: counts as infinitely heavy wherever masses are combined.
    bool m_static;
    Transform m_transform;
    Transform m_inverseTransform;
    util::VectorPOD<AppliedForce> m_appliedForces;
    math::Vec2 m_attractionForce;
    bool m_bad;

private:
    int32_t m_bodyID;
};

} // namespace physics
