/*
 * Builds the record of one touching point between two geometries. The constructor mixes the
 * materials, takes the anchors from the body positions and derives the masses along normal and
 * tangent; MakeContactKey gives the contact an identity that does not depend on the order of the
 * pair.
 */
#include "physics/Contact.h"

#include "physics/AbstractGeom.h"
#include "physics/Simulation.h"
#include "util/Hashers.h"

#include <algorithm>
#include <cmath>

namespace physics
{

namespace
{

// The hard effective mass of the pair along a direction through the anchors.
math::real EffectiveMass(const BinaryConstraint& c, const math::Vec2& direction)
{
    const math::real crossA = math::Cross(c.m_anchorA, direction);
    const math::real crossB = math::Cross(c.m_anchorB, direction);
    // The cross products are lever arms: with both at 0 and inverse masses of 0.5 each the result
    // is 1, and any lever on a body that can turn makes it smaller.
    return 1 / (InverseMass(c.m_bodyA) + InverseMass(c.m_bodyB) +
                InverseInertia(c.m_bodyA) * crossA * crossA +
                InverseInertia(c.m_bodyB) * crossB * crossB);
}

math::real Softened(math::real mass, math::real regularization)
{
    // Regularization is added to the inverse mass: mass 2 with 0.5 gives 1 / (0.5 + 0.5) = 1,
    // while 0 leaves the mass as it was.
    return 1 / (1 / mass + regularization);
}

} // namespace

ContactCoefficients Contact::s_coefficients = {0, 0, 0, 0, 0};

ContactKey MakeContactKey(uint32_t geomID0, uint32_t geomID1, uint32_t feature)
{
    ContactKey key;
    // Geometries 7 and 3 give the same key as 3 and 7. The hash below uses the sorted ids, so
    // equal keys also hash alike.
    key.lowerID = std::min(geomID0, geomID1);
    key.higherID = std::max(geomID0, geomID1);
    key.feature = feature;
    key.hash = key.lowerID * util::kHashFactor1 + key.higherID * util::kHashFactor2 +
               feature * util::kHashFactor3;
    return key;
}

math::real MixMaterial(math::real x, math::real y)
{
    // The result is the geometric mean with the product's sign: 0.5 and 0.125 give 0.25, -0.5 and
    // 0.5 give -0.5, and two negative values give a positive one.
    const math::real product = x * y;
    const int sign = math::Sign(product);
    // A NaN has sign 0 and mixes to 0, not to NaN.
    return sign == 0 ? 0 : math::real(sign) * std::sqrt(std::fabs(product));
}

Contact::Contact(AbstractBody* bodyA, AbstractGeom* geomA, AbstractBody* bodyB, AbstractGeom* geomB,
                 size_t feature, const math::Vec2& p, const math::Vec2& n, math::real d)
    : m_geomA(nullptr), m_geomB(nullptr), m_startTime(Simulation::GetInstance()->m_time),
      m_point(p), m_normal(n), m_depth(d), m_friction(0), m_restitution(0), m_isNew(true),
      m_normalMass(0), m_tangentMass(0), m_softNormalMass(0), m_softTangentMass(0),
      m_normalMassInUse(0), m_tangentMassInUse(0), m_normalBias(0), m_tangentBias(0),
      m_accNormalImpulse(0), m_accTangentImpulse(0), m_normalImpulse(0), m_tangentImpulse(0),
      m_key(MakeContactKey(uint32_t(geomA->GetGeomID()), uint32_t(geomB->GetGeomID()),
                           uint32_t(feature)))
{
    // Without both bodies the geometry pointers stay null and the masses 0. The key was already
    // built above, so both geometries must exist even then.
    if (!bodyA || !bodyB)
        return;
    using math::IsFinite;
    CODE_ASSERT(IsFinite(p));
    CODE_ASSERT(IsFinite(n));
    CODE_ASSERT(IsFinite(d));
    m_geomA = geomA;
    m_geomB = geomB;
    m_bodyA = bodyA;
    m_bodyB = bodyB;
    m_friction = MixMaterial(geomA->GetFriction(), geomB->GetFriction());
    m_restitution = MixMaterial(geomA->GetRestitution(), geomB->GetRestitution());
    // The normal turned a quarter counter-clockwise: (0, 1) gives (-1, 0). It must be set before
    // the tangent mass is worked out, as must the anchors.
    m_tangent = math::Vec2(-n.y, n.x);
    m_anchorA = p - bodyA->m_pos;
    m_anchorB = p - bodyB->m_pos;
    m_normalMass = EffectiveMass(*this, m_normal);
    m_tangentMass = EffectiveMass(*this, m_tangent);
    // The shared coefficients are read at construction, so the regularization must be up to date
    // by then.
    m_softNormalMass = Softened(m_normalMass, s_coefficients.regularization);
    m_softTangentMass = Softened(m_tangentMass, s_coefficients.regularization);
    m_normalMassInUse = m_normalMass;
    m_tangentMassInUse = m_tangentMass;
}

Contact::~Contact() = default;

// No solver drives contacts yet: every contact sits out the solve.
bool Contact::SolveInit()
{
    return false;
}

void Contact::CalcImpulse(int, int) {}

void Contact::ApplyImpulse() {}

void Contact::GetBodies(util::VectorPOD<AbstractBody*>& bodies) const
{
    bodies.push_back(m_bodyA);
    bodies.push_back(m_bodyB);
}

void Contact::CalcPosition()
{
    m_position = m_point;
}

// Nothing to hand on while contacts are not solved.
void Contact::CopyCache(Contact*, const Contact*) {}

} // namespace physics
