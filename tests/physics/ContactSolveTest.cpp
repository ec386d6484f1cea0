/*
 * Solves a single contact between two unit circles and compares the outcome with values worked out
 * by hand. The tests set materials and velocities on the fixture's bodies, make a contact, call
 * SolveInit and, where the outcome of iterating matters, alternate CalcImpulse and ApplyImpulse.
 * Impulses end up in the bodies' m_velChange and m_angVelChange, so these are reset between table
 * rows, which share the same two bodies. Settings go into m_sim before a step context is taken
 * from it, and materials are set before the contact is made.
 */
#include "SolverFixture.h"
#include "physics/body/Circle.h"

#include <algorithm>
#include <cmath>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::Contact;
using physics::GeomPtr;

// Two circles side by side along x, touching at x = 1, solved by hand.
class ContactSolveTest : public testsupport::SolverTest
{
protected:
    ContactSolveTest()
        : m_a(new physics::Circle(1, Vec2(0, 0))), m_b(new physics::Circle(1, Vec2(2, 0))),
          m_bodyA(MakeBody({m_a})), m_bodyB(MakeBody({m_b}))
    {
        // Without friction or bounce by default, a test that needs either has to call SetMaterials
        // before MakeContact, because a contact mixes the two materials when it is constructed.
        SetMaterials(0, 0);
    }

    // Both shapes get the same values, so for the non-negative numbers used here the mixed value
    // equals the one passed in: sqrt(0.5 * 0.5) = 0.5.
    void SetMaterials(float friction, float restitution)
    {
        for (const GeomPtr& geom : {m_a, m_b})
        {
            geom->SetFriction(friction);
            geom->SetRestitution(restitution);
        }
    }

    // Hides the base function of the same name; without the qualifier the call would resolve to
    // this one, which takes no arguments.
    void ResetChanges() { SolverTest::ResetChanges({m_bodyA, m_bodyB}); }

    // Dated and softened as the world does with the contacts of a step.
    util::SharedPtr<Contact> MakeContact(Vec2 point = Vec2(1, 0), float depth = 0.01f)
    {
        // The normal (1, 0) points from A to B, so an approaching pair has a negative relative
        // normal velocity.
        const util::SharedPtr<Contact> contact(new Contact(m_bodyA.Get(), m_a.Get(), m_bodyB.Get(),
                                                           m_b.Get(), 0, point, Vec2(1, 0), depth));
        // Start has to run before SolveInit, since it sets the soft masses that a persisting
        // contact is solved with.
        contact->Start(m_sim.m_time, m_sim.GetContactRegularization());
        return contact;
    }

    static void Iterate(Contact& contact, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            contact.CalcImpulse(i, times);
            contact.ApplyImpulse();
        }
    }

    // Relative velocity of B against A at a point, velocity changes included.
    Vec2 FinalRelativeVelocity(Vec2 point) const
    {
        // The velocity of a point on a body is v + w x r. With v = (1, 0), spin -2 and r = (1,
        // 0.5) this gives (1 + 1, 0 - 2) = (2, -2).
        const auto at = [&point](const physics::AbstractBody& body)
        {
            const Vec2 v = body.m_vel + body.m_velChange;
            const float w = body.m_angVel + body.m_angVelChange;
            const Vec2 r = point - body.m_pos;
            return Vec2(v.x - w * r.y, v.y + w * r.x);
        };
        return at(*m_bodyB) - at(*m_bodyA);
    }

    // The shapes must stay declared before the bodies: members are initialized in declaration
    // order, and MakeBody is handed the shapes.
    GeomPtr m_a;
    GeomPtr m_b;
    BodyPtr m_bodyA;
    BodyPtr m_bodyB;
};

// The whole normal velocity change, the step's own included, is (1 + e) s; a separating pair
// gets nothing.
TEST_F(ContactSolveTest, ANewContactRestitutesItsApproach)
{
    // In the head on row s = 2 and e = 0.5, so the relative velocity goes from -2 by 1.5 * 2 = 3
    // to 1. In the spinning row A's own speed is only 1, but the spin of -2 adds another 1 at
    // height 0.5, so again s = 2.
    const struct
    {
        const char* name;
        float restitution;
        Vec2 velA, velB;
        float spinA;
        Vec2 point;
        Vec2 seedA;
        float finalNormal;
    } rows[] = {
        {"head on", 0.5f, Vec2(1, 0), Vec2(-1, 0), 0, Vec2(1, 0), Vec2(0, 0), 1},
        {"inelastic", 0, Vec2(2, 0), Vec2(0, 0), 0, Vec2(1, 0), Vec2(0, 0), 0},
        {"elastic, off centre", 1, Vec2(3, 0), Vec2(0, 0), 0, Vec2(1, 0.5f), Vec2(0, 0), 3},
        {"spinning", 0.5f, Vec2(1, 0), Vec2(0, 0), -2, Vec2(1, 0.5f), Vec2(0, 0), 1},
        {"the step's force pushes on", 0.5f, Vec2(1, 0), Vec2(0, 0), 0, Vec2(1, 0), Vec2(0.5f, 0),
         0.5f},
        {"separating", 0.5f, Vec2(-1, 0), Vec2(1, 0), 0, Vec2(1, 0), Vec2(0, 0), 2},
    };
    for (const auto& row : rows)
    {
        SetMaterials(0, row.restitution);
        m_bodyA->m_vel = row.velA;
        m_bodyB->m_vel = row.velB;
        m_bodyA->m_angVel = row.spinA;
        ResetChanges();
        // The seed has to follow the reset, or it would be wiped. The approach speed comes from
        // m_vel alone: in the seeded row s = 1, the final velocity is 0.5, and the contact has to
        // supply 2, of which 0.5 cancels the seed.
        m_bodyA->m_velChange = row.seedA;
        const util::SharedPtr<Contact> contact = MakeContact(row.point);
        ASSERT_TRUE(contact->SolveInit(m_sim.MakeStepContext())) << row.name;
        // One iteration is enough, as a lone frictionless contact solved against its hard mass
        // reaches its target at once.
        Iterate(*contact, 1);
        EXPECT_NEAR(row.finalNormal, FinalRelativeVelocity(row.point).x, 1e-5f) << row.name;
        EXPECT_GE(contact->m_accNormalImpulse, 0) << row.name;
        // Converted to a string because comparing two const char pointers would compare addresses,
        // not text.
        if (std::string(row.name) == "separating")
        {
            EXPECT_EQ(0, contact->m_accNormalImpulse);
            EXPECT_EQ(Vec2(0, 0), m_bodyB->m_velChange);
        }
    }
}

// The warm start re-applies the scaled totals of the contact it succeeds; a new contact, or
// one with warm starting off, starts from nothing.
TEST_F(ContactSolveTest, APersistingContactStartsFromItsScaledTotals)
{
    const struct
    {
        const char* name;
        bool persisting;
        bool warmStart;
        float factor;
        float normal, tangent;
    } rows[] = {
        {"persisting", true, true, 0.5f, 2, 1},
        {"factor 1", true, true, 1, 4, 2},
        {"warm start off", true, false, 0.5f, 0, 0},
        {"new", false, true, 0.5f, 0, 0},
    };
    // The two contacts get different times so that m_startTime shows whether it was inherited (3)
    // or set by the contact's own Start (4).
    m_sim.m_time = 3;
    const util::SharedPtr<Contact> previous = MakeContact();
    previous->m_accNormalImpulse = 4;
    previous->m_accTangentImpulse = 2;
    m_sim.m_time = 4;
    for (const auto& row : rows)
    {
        m_sim.m_warmStart = row.warmStart;
        m_sim.m_warmStartFactor = row.factor;
        const physics::StepContext step = SolveStep();
        m_bodyA->m_vel = m_bodyB->m_vel = Vec2(0, 0);
        ResetChanges();
        const util::SharedPtr<Contact> contact = MakeContact();
        // The first argument receives, the second gives. This has to come before SolveInit, which
        // decides by m_isNew whether to apply the inherited totals.
        if (row.persisting)
            Contact::CopyCache(contact.Get(), previous.Get());
        EXPECT_EQ(row.persisting ? 3 : 4, contact->m_startTime) << row.name;
        EXPECT_EQ(!row.persisting, contact->m_isNew) << row.name;
        ASSERT_TRUE(contact->SolveInit(step)) << row.name;
        EXPECT_EQ(row.normal, contact->m_accNormalImpulse) << row.name;
        EXPECT_EQ(row.tangent, contact->m_accTangentImpulse) << row.name;
        // Already in the velocity changes before any iteration.
        EXPECT_FLOAT_EQ(row.normal * m_bodyB->m_massInv, m_bodyB->m_velChange.x) << row.name;
        // For the normal (1, 0) the tangent is (0, 1), so totals of 2 and 1 appear as the x and y
        // of B's change, each times the inverse mass.
        EXPECT_FLOAT_EQ(row.tangent * m_bodyB->m_massInv, m_bodyB->m_velChange.y) << row.name;
        // The rows share the previous contact, so scaling must not happen in place: the factor 1
        // row would then start from 2 instead of 4.
        EXPECT_EQ(4, previous->m_accNormalImpulse) << row.name;
    }
}

// With relaxation 1 every iteration ends with a normal total that never pulls and friction
// within its cone, whatever the bodies do.
TEST_F(ContactSolveTest, TheTotalsStayInTheFrictionCone)
{
    const struct
    {
        const char* name;
        Vec2 velA;
        float spinB;
        bool persisting;
        float warmNormal, warmTangent;
    } rows[] = {
        {"sliding into the contact", Vec2(1, 5), 0, false, 0, 0},
        {"sliding and spinning", Vec2(0.2f, -3), 4, false, 0, 0},
        {"warm start beyond the cone", Vec2(0.1f, 1), 0, true, 1, 10},
        {"warm start that pulls", Vec2(-1, 1), 0, true, -2, 0},
        {"separating while sliding", Vec2(-1, 4), 0, false, 0, 0},
    };
    SetMaterials(0.5f, 0.2f);
    SolveStep();
    // Factor 1 lets the rows' totals in unscaled: (1, 10) starts far outside the cone, whose bound
    // is 0.5 there, and -2 starts as a pull. The first iteration has to bring both back.
    m_sim.m_warmStartFactor = 1;
    const physics::StepContext step = SolveStep();
    for (const auto& row : rows)
    {
        m_bodyA->m_vel = row.velA;
        m_bodyB->m_vel = Vec2(0, 0);
        m_bodyB->m_angVel = row.spinB;
        ResetChanges();
        // The point lies 0.3 off the line between the centres, so the normal impulse turns the
        // bodies too.
        const util::SharedPtr<Contact> contact = MakeContact(Vec2(1, 0.3f));
        if (row.persisting)
        {
            const util::SharedPtr<Contact> previous = MakeContact(Vec2(1, 0.3f));
            previous->m_accNormalImpulse = row.warmNormal;
            previous->m_accTangentImpulse = row.warmTangent;
            Contact::CopyCache(contact.Get(), previous.Get());
        }
        ASSERT_TRUE(contact->SolveInit(step)) << row.name;
        for (int i = 0; i < 10; ++i)
        {
            contact->CalcImpulse(i, 10);
            contact->ApplyImpulse();
            const float normal = contact->m_accNormalImpulse;
            EXPECT_GE(normal, 0) << row.name << ", iteration " << i;
            // The bound uses the normal total of the same iteration, so friction must shrink
            // whenever that total does. The small slack only absorbs rounding.
            EXPECT_LE(std::fabs(contact->m_accTangentImpulse), 0.5f * normal + 1e-6f)
                << row.name << ", iteration " << i;
            // The error of an iteration is the squared length of its impulse, so parts of 3 and 4
            // would give 25.
            EXPECT_FLOAT_EQ(contact->m_normalImpulse * contact->m_normalImpulse +
                                contact->m_tangentImpulse * contact->m_tangentImpulse,
                            contact->m_error)
                << row.name;
        }
    }
}

// The soft masses take the regularization of the solve before the contact was made: none
// before the first solve.
TEST_F(ContactSolveTest, TheRegularizationComesFromThePreviousSolve)
{
    // Made before any solve, so the regularization is zero and the soft masses equal the hard ones
    // exactly.
    const util::SharedPtr<Contact> first = MakeContact();
    EXPECT_EQ(first->m_normalMass, first->m_softNormalMass);
    EXPECT_EQ(first->m_tangentMass, first->m_softTangentMass);
    const physics::StepContext step = SolveStep();
    const float epsilon = step.contacts.regularization;
    EXPECT_NEAR(1.905e-5f, epsilon, 1e-8f);
    const util::SharedPtr<Contact> second = MakeContact();
    // The regularization is added to the inverse mass, which makes the soft mass slightly smaller
    // than the hard one.
    EXPECT_FLOAT_EQ(1 / (1 / second->m_normalMass + epsilon), second->m_softNormalMass);
    EXPECT_FLOAT_EQ(1 / (1 / second->m_tangentMass + epsilon), second->m_softTangentMass);
    EXPECT_EQ(first->m_normalMass, first->m_softNormalMass);

    // A persisting contact is solved against the soft masses, a new one against the hard.
    const util::SharedPtr<Contact> persisting = MakeContact();
    // The second contact is only the source here and stays new, which the last check of this test
    // relies on.
    Contact::CopyCache(persisting.Get(), second.Get());
    ASSERT_TRUE(persisting->SolveInit(step));
    EXPECT_EQ(persisting->m_softNormalMass, persisting->m_normalMassInUse);
    EXPECT_EQ(persisting->m_softTangentMass, persisting->m_tangentMassInUse);
    ASSERT_TRUE(second->SolveInit(step));
    EXPECT_EQ(second->m_normalMass, second->m_normalMassInUse);
}

// A persisting contact's bias: the ad hoc rule leaves the position error over h alone; the
// cap limits only from above; the position-correction factor scales the error term.
TEST_F(ContactSolveTest, APersistingContactCorrectsItsDepth)
{
    // The first row implies 1/h = 100, as an error of -0.01 gives -1. At depth 0 the error is
    // 0.001, which the cap lowers to -0.002, hence -0.2; at depth 0.011 the error of -0.01 is
    // already below the cap and stays.
    const struct
    {
        const char* name;
        bool adHoc;
        float maxCorrection, correctionFactor, depth;
        float target;
    } rows[] = {
        // a (0.001 - 0.011) with a = 1/h; the velocity term is gone.
        {"ad hoc", true, math::Infinity(), 1, 0.011f, -1},
        {"ad hoc, half the correction", true, math::Infinity(), 0.5f, 0.011f, -0.5f},
        {"capped from above", true, -0.002f, 1, 0.0f, -0.2f},
        {"not capped below", true, -0.002f, 1, 0.011f, -1},
        // 19.05 (0.001 - 0.011) - (20 / 21) 2
        {"SPOOK", false, math::Infinity(), 1, 0.011f, -0.1905f - 40.0f / 21},
    };
    // An approach speed of 2 makes a velocity term visible: it must be absent from the ad hoc
    // targets and contributes -40/21 to the SPOOK one.
    m_bodyA->m_vel = Vec2(2, 0);
    for (const auto& row : rows)
    {
        m_sim.m_adHocSolver = row.adHoc;
        m_sim.m_maxPositionCorrection = row.maxCorrection;
        const physics::StepContext step = SolveStep();
        ResetChanges();
        const util::SharedPtr<Contact> contact = MakeContact(Vec2(1, 0), row.depth);
        // Copying a contact onto itself turns it into a persisting one without needing a
        // predecessor; its totals are still zero, so the warm start adds nothing.
        Contact::CopyCache(contact.Get(), contact.Get());
        // The factor has to be set before SolveInit, which computes the bias from it.
        contact->m_positionCorrectionFactor = row.correctionFactor;
        ASSERT_TRUE(contact->SolveInit(step)) << row.name;
        // The bias is the negated target velocity times the mass in use, so dividing by that mass
        // gives the target back whichever mass was chosen.
        EXPECT_NEAR(row.target, -contact->m_normalBias / contact->m_normalMassInUse, 2e-4f)
            << row.name;
    }
}

} // namespace
