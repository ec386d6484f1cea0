#pragma once

#include "physics/Forward.h"
#include "physics/constraint/BinaryConstraint.h"
#include "util/FreeList.h"
#include "util/HashMap_Closed.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace physics
{

// Names a contact from one step to the next: the two shape numbers in ascending order, the
// feature index of the routine that made it, and a hash of the three computed once.
struct ContactKey
{
    uint32_t lowerID;
    uint32_t higherID;
    uint32_t feature;
    uint32_t hash;

    // The hash follows from the other three words.
    bool operator==(const ContactKey& other) const
    {
        return lowerID == other.lowerID && higherID == other.higherID && feature == other.feature;
    }
};

// Either order of the two shape numbers gives the same key.
ContactKey MakeContactKey(uint32_t geomID0, uint32_t geomID1, uint32_t feature);

// The stored hash, so that cache lookups never recompute it.
struct ContactKeyHasher
{
    uint32_t operator()(const ContactKey& key) const { return key.hash; }
};

// The freed contact blocks a thread keeps: about the contacts of a 30 000-circle pile.
inline constexpr uint32_t kContactFreeBlocks = 65536;

// One touching feature pair of two shapes in one step: keeps the bodies apart along the
// normal, with friction along the tangent. Made new by the narrow phase every step.
class Contact : public BinaryConstraint
{
public:
    // Bodies and shapes are not owned. Without both bodies only the key is set, and the
    // contact never takes part in a solve. It reads nothing of the world, so that pooled
    // threads can make contacts: Start dates it and softens its masses.
    Contact(AbstractBody* bodyA, AbstractGeom* geomA, AbstractBody* bodyB, AbstractGeom* geomB,
            size_t feature, const math::Vec2& p, const math::Vec2& n, math::real d);
    ~Contact() override;

    // Every step frees last step's contacts and makes as many again: the freed blocks wait for
    // them instead of going through glibc's bins, up to the contacts of a large pile.
    VEXO_FREE_LIST_ALLOCATION_KEEPING(Contact, kContactFreeBlocks)

    // The simulated time at which the contact was made, and the regularization of the
    // solve before, which its soft masses take.
    void Start(double time, math::real regularization);

    // Biases from the current motion: a restitution target for a new contact, a stabilising
    // one against the soft masses and the scaled warm start for a persisting one.
    bool SolveInit(const StepContext& step) override;
    // The normal total never pulls; friction stays within the cone of the new normal total.
    void CalcImpulse(int iteration, int iterations) override;
    // Restitution from the real velocities, applied at once and not accumulated.
    void SolveStiff() override;
    using BinaryConstraint::ApplyImpulse;
    void ApplyImpulse() override;
    // Body A, then body B.
    void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const override;
    // The contact point.
    void CalcPosition() override;
    Contact* AsContact() override;

    // Hands the warm start of last step's contact with the same key on to its successor.
    static void CopyCache(Contact* to, const Contact* from);

    AbstractGeom* m_geomA;
    AbstractGeom* m_geomB;
    // Simulated time at which this contact, or the first of its chain of matches, was made.
    double m_startTime;
    math::Vec2 m_point;
    // Unit, from A towards B.
    math::Vec2 m_normal;
    // Positive when the shapes overlap.
    math::real m_depth;
    math::real m_friction;
    math::real m_restitution;
    math::Vec2 m_tangent;
    bool m_isNew;
    math::real m_normalMass;
    math::real m_tangentMass;
    math::real m_softNormalMass;
    math::real m_softTangentMass;
    math::real m_normalMassInUse;
    math::real m_tangentMassInUse;
    math::real m_normalBias;
    math::real m_tangentBias;
    math::real m_accNormalImpulse;
    math::real m_accTangentImpulse;
    math::real m_normalImpulse;
    math::real m_tangentImpulse;
    math::real m_invMassA;
    math::real m_invMassB;
    math::real m_invInertiaA;
    math::real m_invInertiaB;
    ContactKey m_key;

private:
    // The inverse masses as the solve began, so that an impulse reads of the bodies only the
    // velocity changes it writes.
    void CacheInverseMasses();
    void PushApart(const math::Vec2& impulse);
};

// One iteration's impulses along a contact's normal and tangent.
struct ContactImpulses
{
    math::real normal;
    math::real tangent;
};

inline math::real ClampBetween(math::real value, math::real low, math::real high)
{
    return std::min(std::max(value, low), high);
}

// Against the velocity change dv at the point, given the totals so far: the normal total never
// pulls; friction stays within the cone of the new normal total. Inline and shared, so that the
// dense contact solve does the very arithmetic of the contact.
inline ContactImpulses CalcContactImpulses(const math::Vec2& dv, const math::Vec2& normal,
                                           const math::Vec2& tangent, math::real normalBias,
                                           math::real normalMass, math::real tangentBias,
                                           math::real tangentMass, math::real friction,
                                           math::real accNormal, math::real accTangent)
{
    math::real n = normalBias - math::Dot(dv, normal) * normalMass;
    const math::real normalTotal = std::max(math::real(0), accNormal + n);
    n = normalTotal - accNormal;
    const math::real bound = std::max(math::real(0), normalTotal * friction);
    math::real t = tangentBias - math::Dot(dv, tangent) * tangentMass;
    const math::real tangentTotal = ClampBetween(accTangent + t, -bound, bound);
    t = tangentTotal - accTangent;
    return {n, t};
}

// An impulse at B's anchor and its negative at A's, on inverse masses read before.
inline void PushApart(math::Vec2& vA, math::real& wA, math::Vec2& vB, math::real& wB,
                      const math::Vec2& impulse, const math::Vec2& anchorA,
                      const math::Vec2& anchorB, math::real invMassA, math::real invInertiaA,
                      math::real invMassB, math::real invInertiaB)
{
    vA -= impulse * invMassA;
    wA -= invInertiaA * math::Cross(anchorA, impulse);
    vB += impulse * invMassB;
    wB += invInertiaB * math::Cross(anchorB, impulse);
}

// Last step's contacts by key, for warm starting; the world's contact list owns them.
using ContactCache = util::HashMap_Closed<ContactKey, Contact*, ContactKeyHasher>;

// sign(x y) sqrt(|x y|): the geometric mean, negative when exactly one value is; 0 for NaN.
math::real MixMaterial(math::real x, math::real y);

} // namespace physics
