#pragma once

#include "physics/Forward.h"
#include "physics/body/AbstractBody.h"
#include "physics/constraint/Constraint.h"
#include "physics/constraint/Hinge.h"
#include "util/HashSet_Closed.h"

#include <vector>

namespace physics
{

// First to last.
using AbstractBodyList = std::vector<AbstractBodyPtr>;
// Hinge k joins body k and body k + 1 of the same chain.
using HingeList = std::vector<HingePtr>;

// One constraint over a chain of at least three bodies joined by hinges, which keeps the chain
// from stretching: a line from the first hinge over the links that touch other bodies to the
// last hinge may not grow past the chain's rest length, and distance constraints hold points
// of that line within their rest length along the chain. The hinges stay ordinary hinges. The
// simulation builds and owns its cables; a cable's inner bodies point back at it while it is
// active.
class Cable : public Constraint
{
public:
    // One point of the line.
    struct ExternalBodyInfo
    {
        AbstractBody* body;
        // The link of the chain the point lies on.
        size_t linkIndex;
        math::Vec2 position;
        // From the body's position to the point.
        math::Vec2 offset;
        // The sum of the unit vectors toward the point's neighbours on the line.
        math::Vec2 lineDirection;
        // Of a contact point, from the link toward the touching body; zero otherwise.
        math::Vec2 normal;
        // The rest length of the chain from the first hinge to the point.
        math::real arcLength;
    };

    // A body's hinge points in its own frame.
    struct BodyAnchors
    {
        math::Vec2 previous;
        math::Vec2 next;
    };

    // One body of the line constraint with its Jacobian.
    struct ConstraintBodyInfo
    {
        AbstractBody* body;
        math::Vec2 linear;
        math::real angular;
    };

    // Holds two points of the line within their rest length along the chain; it only pulls.
    struct DistConstraint
    {
        void CalcImpulse();
        void ApplyImpulse(math::real relaxation);

        // Into the cable's line, valid until its next SolveInit.
        ExternalBodyInfo* pointA;
        ExternalBodyInfo* pointB;
        AbstractBody* bodyA;
        AbstractBody* bodyB;
        math::Vec2 offsetA;
        math::Vec2 offsetB;
        math::Vec2 worldA;
        math::Vec2 worldB;
        math::Vec2 direction;
        math::real mass;
        math::real target;
        math::real impulse;
        // Never positive.
        math::real accImpulse;
    };

    // Shortens a chain that starts or ends with one hinge twice; throws where the lists do
    // not form a chain of at least three bodies.
    Cable(const AbstractBodyList& bodies, const HingeList& hinges);
    // Detaches first.
    ~Cable() override;

    // Builds the line for the current pose; false when neither the line nor any distance
    // constraint takes part.
    bool SolveInit(const StepContext& step) override;
    void CalcImpulse(int iteration, int iterations) override;
    void ApplyImpulse() override;
    // Breaks the hinges whose limit the line's tension passed; a broken hinge ends the cable.
    void SolveExit() override;
    // Marks the inner bodies as links of this cable.
    void Activate() override;
    // Every body and hinge is still in the simulation and forms the chain, neighbouring inner
    // masses are within the allowed ratio, and the cable was never detached.
    bool IsGood() const override;
    // The bodies of the line points; none before the first solve.
    void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const override;
    // The mean of the hinges' midpoints.
    void CalcPosition() override;

    // Undoes the cable for good: the inner bodies forget it and it lets go of everything.
    void Detach();

    // Once false, never true again.
    bool m_isGood;
    AbstractBodyList m_bodies;
    util::HashSet_Closed<AbstractBody*> m_innerBodySet;
    HingeList m_hinges;
    // Per hinge: the chain's rest length from the first hinge.
    util::VectorPOD<math::real> m_arcLengths;
    // Per body, in its own frame: the anchors of its previous and its next hinge.
    util::VectorPOD<BodyAnchors> m_bodyAnchors;
    util::VectorPOD<ExternalBodyInfo> m_externalBodies;
    util::VectorPOD<ConstraintBodyInfo> m_constraintBodies;
    bool m_lineActive;
    math::real m_lineTarget;
    math::real m_lineMass;
    math::real m_lineImpulse;
    // Never negative; kept for the next step's warm start.
    math::real m_lineAccImpulse;
    // The cables' regularization of the solve, which softens the line in every iteration.
    math::real m_lineRegularization;
    util::VectorPOD<DistConstraint> m_distConstraints;

private:
    void Shorten();
    void CheckChain();
    void MeasureChain();
    void AddExternalBodies(const StepContext& step);
    void AddTouchPoint(const StepContext& step, size_t i);
    void Jacobians();
    void CloseLine(bool& closed);
    void InitLine(const StepContext& step, math::real length, math::real allowed, bool closed);
    void CalcConstraintBodies(const StepContext& step, bool closed);
    void InitDistanceConstraints(const StepContext& step, math::real slack);
    void AddDistanceConstraint(const SolverCoefficients& c, ExternalBodyInfo* p,
                               ExternalBodyInfo* q, math::real slack);
    void ApplyLineImpulse(math::real impulse);
    void DropLine();
};

// The world position of the hinge's anchor on the body: shape 0's anchor for shape 0's body,
// shape 1's for any other.
math::Vec2 GetHingeAnchor(const Hinge* hinge, const AbstractBody* body);
inline math::Vec2 GetHingeAnchor(const HingePtr& hinge, const AbstractBodyPtr& body)
{
    return GetHingeAnchor(hinge.Get(), body.Get());
}

// The hinge may link a cable: its flag allows it and it joins two different bodies.
bool IsGoodCableHinge(const Hinge* hinge);

// The mass a cable reckons with: infinite for a static body.
inline math::real CableMass(const AbstractBody* body)
{
    return body->m_static ? math::Infinity() : body->m_mass;
}

// Of two neighbours in a cable: the heavier's mass over the lighter's within the limit; a
// ratio that is not a number fails.
bool MassRatioHolds(const AbstractBody* y, const AbstractBody* x, math::real limit);

} // namespace physics
