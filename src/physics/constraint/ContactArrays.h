#pragma once

#include "math/Math.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/constraint/Constraint.h"
#include "util/VectorPOD.h"

#include <cstdint>

namespace physics
{

// The contacts of one sequential-impulse solve, copied in solve order into compact rows that
// index a dense array of their bodies' velocity changes: a pass walks memory in order instead
// of chasing heap objects. The arithmetic and its order are the contacts' own, so a solve on
// the arrays ends bit for bit where one on the contacts ends. The buffers outlive the solve.
class ContactArrays
{
public:
    // False, with nothing taken, unless every constraint is a contact.
    bool Load(const ConstraintList& order);
    // One pass over the rows in order: each impulse computed and applied at once.
    void Iterate(math::real relaxation);
    // Writes totals, last impulses, errors and velocity changes back, and empties the arrays.
    void Store(math::real relaxation);

private:
    struct Velocity
    {
        math::Vec2 linear;
        math::real angular;
    };

    // What one pass reads and writes of a contact.
    struct Row
    {
        int32_t slotA;
        int32_t slotB;
        math::Vec2 anchorA;
        math::Vec2 anchorB;
        math::Vec2 normal;
        math::Vec2 tangent;
        math::real normalBias;
        math::real normalMass;
        math::real tangentBias;
        math::real tangentMass;
        math::real friction;
        math::real invMassA;
        math::real invInertiaA;
        math::real invMassB;
        math::real invInertiaB;
        math::real accNormal;
        math::real accTangent;
        math::real normalImpulse;
        math::real tangentImpulse;
        math::real error;
    };

    int32_t SlotOf(AbstractBody* body);

    util::VectorPOD<Velocity> m_velocities;
    util::VectorPOD<AbstractBody*> m_bodies;
    util::VectorPOD<Row> m_rows;
    util::VectorPOD<Contact*> m_contacts;
};

} // namespace physics
