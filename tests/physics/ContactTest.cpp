/*
 * Checks how a contact is identified, built and admitted to the solver, without running solver
 * iterations. The first tests cover the order-independent key with its hash and cache lookup, then
 * the mixing of materials and the masses derived on construction. The later ones cover the
 * finiteness checks and the base behaviour of two-body constraints: SolveInit decides whether a
 * constraint takes part, and ApplyImpulse spreads an impulse over both bodies. Expected numbers
 * follow from simple positions and lever arms, so a changed position or anchor means working them
 * out again.
 */
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/water/Particle.h"

#include <cmath>
#include <cstdint>

namespace
{

using math::Vec2;
using physics::Box;
using physics::Contact;
using physics::ContactKey;
using physics::GeomPtr;
using physics::MakeContactKey;

// The hash's factors as signed decimals, wrapped to 32 bits.
uint32_t DecimalHash(uint32_t lower, uint32_t higher, uint32_t feature)
{
    // The LL factors make the products 64 bits wide. The largest sum in the table has a magnitude
    // of about 3.8e18, below the signed limit of about 9.2e18, and added rows have to stay below
    // it too.
    const int64_t sum = -1918454973LL * lower - 669632447LL * higher - 887442657LL * feature;
    // Converting to unsigned is defined modulo 2^64, so the low 32 bits match plain 32-bit
    // wrapping. Words 1, 2, 3 sum to -5920047838, which wraps to 2669886754, or 0x9f233d22.
    return uint32_t(uint64_t(sum) & 0xffffffffu);
}

class ContactTest : public testsupport::PhysicsTest
{
};

TEST_F(ContactTest, TheKeyIgnoresTheOrderOfTheShapes)
{
    // The first two rows differ only in the order of the shapes and must share a hash. In the last
    // row a signed comparison would see 0x80000000 as negative and wrongly sort it below 5.
    const struct
    {
        uint32_t a, b, feature, hash;
    } cases[] = {
        {1, 2, 3, 0x9f233d22u},
        {2, 1, 3, 0x9f233d22u},
        {1000, 7, 0xffffffffu, 0x2b3ff19eu},
        {0, 0, 0, 0},
        // Shape numbers compare unsigned.
        {0x80000000u, 5, 1, DecimalHash(5, 0x80000000u, 1)},
    };
    for (const auto& c : cases)
    {
        const ContactKey key = MakeContactKey(c.a, c.b, c.feature);
        const std::string row = std::to_string(c.a) + ", " + std::to_string(c.b);
        EXPECT_EQ(std::min(c.a, c.b), key.lowerID) << row;
        EXPECT_EQ(std::max(c.a, c.b), key.higherID) << row;
        EXPECT_EQ(c.feature, key.feature) << row;
        EXPECT_EQ(c.hash, key.hash) << row;
        EXPECT_EQ(DecimalHash(key.lowerID, key.higherID, key.feature), key.hash) << row;
        EXPECT_EQ(key.hash, physics::ContactKeyHasher()(key)) << row;
    }

    // The cache finds a contact whatever order its shapes were passed in, and compares the
    // three words, not the hash.
    const GeomPtr a(new Box(Vec2(1, 1), Vec2(0, 0)));
    const GeomPtr b(new Box(Vec2(1, 1), Vec2(0, 0)));
    physics::ContactCache cache;
    // The contact has no bodies, yet its key is still filled in from the two shapes and the
    // feature, which is all the cache needs.
    const physics::ContactPtr contact(
        new Contact(nullptr, a.Get(), nullptr, b.Get(), 4, Vec2(), Vec2(), 0));
    cache.insert(contact->m_key, contact.Get());
    const Contact swapped(nullptr, b.Get(), nullptr, a.Get(), 4, Vec2(), Vec2(), 0);
    const auto found = cache.find(swapped.m_key);
    ASSERT_TRUE(found != cache.end());
    EXPECT_EQ(contact, found->second);
    // The same pair of shapes with another feature is a different contact, so feature 5 must not
    // find the entry stored under 4.
    EXPECT_FALSE(cache.find(MakeContactKey(uint32_t(a->GetGeomID()), uint32_t(b->GetGeomID()),
                                           5)) != cache.end());
    // The feature changes but the stored hash stays, which makes a deliberate collision: the
    // lookup reaches the existing entry, and only a comparison of the words can reject it.
    ContactKey sameHash = contact->m_key;
    sameHash.feature = 9;
    EXPECT_FALSE(cache.find(sameHash) != cache.end());
}

TEST_F(ContactTest, MaterialsMixAsTheSignedGeometricMean)
{
    // The result is the square root of |x * y| with the sign of the product, so -0.5 and 0.5 give
    // -0.5 while two negatives give a positive value. A NaN yields 0 rather than spreading into
    // the solver.
    const struct
    {
        float x, y, mixed;
    } cases[] = {
        {0.5f, 0.5f, 0.5f},
        {0.25f, 1, 0.5f},
        {-0.5f, 0.5f, -0.5f},
        {-0.5f, -0.5f, 0.5f},
        {0, 0.7f, 0},
        {math::NaN(), 1, 0},
        {1, 4, 2},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.mixed, physics::MixMaterial(c.x, c.y)) << c.x << ", " << c.y;

    const GeomPtr a(new Box(Vec2(1, 1), Vec2(0, 0)));
    const GeomPtr b(new Box(Vec2(1, 1), Vec2(0, 0)));
    const physics::BodyPtr bodyA = MakeBody({a});
    const physics::BodyPtr bodyB = MakeBody({b});
    // The materials have to be set before the contact is made, since it mixes them in its
    // constructor: 0.25 and 1 give a friction of 0.5.
    a->SetFriction(0.25f);
    b->SetFriction(1);
    a->SetRestitution(-0.5f);
    b->SetRestitution(0.5f);
    const Contact contact(bodyA.Get(), a.Get(), bodyB.Get(), b.Get(), 0, Vec2(), Vec2(0, 1), 0);
    EXPECT_FLOAT_EQ(0.5f, contact.m_friction);
    EXPECT_FLOAT_EQ(-0.5f, contact.m_restitution);
}

TEST_F(ContactTest, ConstructionStoresTheFeatureAndDerivesTheMasses)
{
    const GeomPtr a(new Box(Vec2(2, 2), Vec2(0, 0)));
    const GeomPtr b(new physics::Circle(1, Vec2(3, 1)));
    const physics::BodyPtr bodyA = MakeBody({a});
    const physics::BodyPtr bodyB = MakeBody({b});
    // The anchors are the offsets of this point from the body positions: (2, 1) - (0, 0) = (2, 1)
    // for A and (2, 1) - (3, 1) = (-1, 0) for B.
    const Vec2 p(2, 1);
    const Vec2 n(1, 0);
    Contact contact(bodyA.Get(), a.Get(), bodyB.Get(), b.Get(), 7, p, n, 0.25f);
    contact.Start(2.5, 0.5f);
    EXPECT_EQ(2.5, contact.m_startTime);
    EXPECT_TRUE(contact.m_isNew);
    EXPECT_EQ(p, contact.m_point);
    EXPECT_EQ(n, contact.m_normal);
    EXPECT_EQ(0.25f, contact.m_depth);
    // The tangent is the normal turned a quarter counterclockwise, so (1, 0) becomes (0, 1).
    EXPECT_EQ(Vec2(0, 1), contact.m_tangent);
    EXPECT_EQ(Vec2(2, 1), contact.m_anchorA);
    EXPECT_EQ(Vec2(-1, 0), contact.m_anchorB);
    EXPECT_EQ(7u, contact.m_key.feature);
    EXPECT_EQ(a.Get(), contact.m_geomA);
    EXPECT_EQ(bodyB.Get(), contact.m_bodyB);

    // Along n the anchor of A has lever arm -1 (cross((2, 1), (1, 0))), that of B none;
    // along the tangent 2 and -1.
    const float mA = bodyA->m_massInv;
    const float iA = bodyA->m_inertiaInv;
    const float mB = bodyB->m_massInv;
    const float iB = bodyB->m_inertiaInv;
    // Lever arms enter squared: the arm of -1 adds one iA along the normal, and the arms 2 and -1
    // add 4 iA and one iB along the tangent.
    EXPECT_FLOAT_EQ(1 / (mA + mB + iA), contact.m_normalMass);
    EXPECT_FLOAT_EQ(1 / (mA + mB + 4 * iA + iB), contact.m_tangentMass);
    EXPECT_FLOAT_EQ(1 / (1 / contact.m_normalMass + 0.5f), contact.m_softNormalMass);
    EXPECT_FLOAT_EQ(1 / (1 / contact.m_tangentMass + 0.5f), contact.m_softTangentMass);
    // The hard masses are in use from construction on; Start fills in the soft ones but does not
    // select them.
    EXPECT_EQ(contact.m_normalMass, contact.m_normalMassInUse);
    EXPECT_EQ(contact.m_tangentMass, contact.m_tangentMassInUse);
    EXPECT_EQ(0, contact.m_accNormalImpulse);

    // A static body counts as infinitely heavy, whatever it holds.
    bodyA->m_static = true;
    // With A static both its inverse mass and its inverse inertia drop out. B has no lever arm
    // along the normal, so only its mass remains.
    const Contact onStatic(bodyA.Get(), a.Get(), bodyB.Get(), b.Get(), 0, p, n, 0.25f);
    EXPECT_FLOAT_EQ(1 / mB, onStatic.m_normalMass);

    util::VectorPOD<physics::AbstractBody*> bodies;
    // The null entry in front shows that GetBodies appends to the list and keeps what is already
    // there.
    bodies.push_back(nullptr);
    contact.GetBodies(bodies);
    ASSERT_EQ(3u, bodies.size());
    EXPECT_EQ(bodyA.Get(), bodies[1]);
    EXPECT_EQ(bodyB.Get(), bodies[2]);
    Contact moved(bodyA.Get(), a.Get(), bodyB.Get(), b.Get(), 0, p, n, 0.25f);
    moved.CalcPosition();
    EXPECT_EQ(p, moved.m_position);
}

TEST_F(ContactTest, OnlyContactsWithBothBodiesCheckTheirFigures)
{
    const GeomPtr a(new Box(Vec2(1, 1), Vec2(0, 0)));
    const GeomPtr b(new Box(Vec2(1, 1), Vec2(0, 0)));
    const physics::BodyPtr bodyA = MakeBody({a});
    const physics::BodyPtr bodyB = MakeBody({b});
    const float nan = math::NaN();
    const float inf = math::Infinity();
    // The rows also fix the order of the checks: point, normal, depth. In the first all three
    // figures are NaN and the point is reported; in the second the normal is reported although the
    // depth is NaN too.
    const struct
    {
        Vec2 p, n;
        float d;
        const char* assertion;
    } cases[] = {
        {{nan, 0}, {nan, 0}, nan, "IsFinite(p)"},
        {{0, 0}, {0, inf}, nan, "IsFinite(n)"},
        {{0, 0}, {0, 1}, -inf, "IsFinite(d)"},
    };
    for (const auto& c : cases)
    {
        const std::string text = testsupport::ThrownText<BadCoderException>(
            [&] { Contact(bodyA.Get(), a.Get(), bodyB.Get(), b.Get(), 0, c.p, c.n, c.d); });
        EXPECT_NE(std::string::npos, text.find(c.assertion)) << c.assertion << ": " << text;
        // Without a body the figures are only stored, and the contact has no shapes.
        const Contact loose(nullptr, a.Get(), bodyB.Get(), b.Get(), 0, c.p, c.n, c.d);
        // Only A's body is missing, but B's body and the shapes are dropped as well, so a contact
        // holds either both sides or neither.
        EXPECT_EQ(nullptr, loose.m_geomA);
        EXPECT_EQ(nullptr, loose.m_bodyB);
        EXPECT_EQ(Vec2(0, 0), loose.m_tangent);
        EXPECT_FALSE(const_cast<Contact&>(loose).SolveInit(m_sim.MakeStepContext()));
    }
}

// Two bodies of different masses joined at one point each.
class TestConstraint : public physics::BinaryConstraint
{
public:
    // The overrides do nothing, so what the test observes comes from the base class: its SolveInit
    // and its ApplyImpulse taking a vector.
    void CalcImpulse(int, int) override {}
    using BinaryConstraint::ApplyImpulse;
    // Declaring this overload alone would hide the base one with a parameter, which is why the
    // using declaration stands above it.
    void ApplyImpulse() override {}
    void GetBodies(util::VectorPOD<physics::AbstractBody*>&) const override {}
    void CalcPosition() override {}
};

TEST_F(ContactTest, TwoBodyConstraintsSitOutWithoutAMovableBodyAndApplyImpulsesAtTheAnchors)
{
    physics::AbstractBody a;
    physics::AbstractBody b;
    // Taking part needs two distinct bodies of which at least one can move, meaning it is not
    // static and has a nonzero inverse mass. In the row with one static body and one of zero
    // inverse mass each is fixed for a different reason, so it sits out.
    const struct
    {
        const char* name;
        bool hasA, sameBody, staticA, staticB;
        float massInvA, massInvB;
        bool takesPart;
    } cases[] = {
        {"two movable bodies", true, false, false, false, 1, 0.5f, true},
        {"a missing body", false, false, false, false, 1, 0.5f, false},
        {"one body twice", true, true, false, false, 1, 0.5f, false},
        {"both static", true, false, true, true, 1, 0.5f, false},
        {"both zero inverse mass", true, false, false, false, 0, 0, false},
        {"static and zero inverse mass", true, false, true, false, 1, 0, false},
        {"static and movable", true, false, true, false, 1, 0.5f, true},
    };
    for (const auto& c : cases)
    {
        a.m_static = c.staticA;
        b.m_static = c.staticB;
        a.m_massInv = c.massInvA;
        b.m_massInv = c.massInvB;
        TestConstraint constraint;
        constraint.m_bodyA = c.hasA ? &a : nullptr;
        constraint.m_bodyB = c.sameBody ? &a : &b;
        EXPECT_EQ(c.takesPart, constraint.SolveInit(m_sim.MakeStepContext())) << c.name;
    }

    // A static body keeps its velocity changes whatever mass it holds.
    a.m_pos = Vec2(0, 0);
    // The inverse masses are left over from the last row of the table, 1 for A and 0.5 for B, and
    // the expected values below depend on them.
    b.m_pos = Vec2(4, 0);
    a.m_static = true;
    b.m_static = false;
    a.m_inertiaInv = 1;
    b.m_inertiaInv = 0.25f;
    TestConstraint constraint;
    constraint.m_bodyA = &a;
    constraint.m_bodyB = &b;
    constraint.m_anchorA = Vec2(1, 0);
    constraint.m_anchorB = Vec2(-2, 0);
    ASSERT_TRUE(constraint.SolveInit(m_sim.MakeStepContext()));
    // The position is the midpoint of the two anchors in the world: A's lies at 0 + 1 = 1 and B's
    // at 4 - 2 = 2.
    EXPECT_EQ(Vec2(1.5f, 0), constraint.m_position);
    constraint.ApplyImpulse(Vec2(0, 2));
    EXPECT_EQ(Vec2(0, 0), a.m_velChange);
    EXPECT_EQ(0, a.m_angVelChange);
    EXPECT_EQ(Vec2(0, 1), b.m_velChange);
    // The torque on B is cross((-2, 0), (0, 2)) = -4, and times the inverse inertia of 0.25 that
    // makes -1.
    EXPECT_EQ(-1, b.m_angVelChange);

    // Equal bodies get opposite changes.
    a.m_static = false;
    a.m_massInv = b.m_massInv = 0.5f;
    a.m_inertiaInv = b.m_inertiaInv = 0.25f;
    // ApplyImpulse adds to the changes, so those of the first part have to be cleared.
    a.m_velChange = b.m_velChange = Vec2(0, 0);
    a.m_angVelChange = b.m_angVelChange = 0;
    constraint.m_anchorA = constraint.m_anchorB = Vec2(0, 1);
    // No second SolveInit is needed after the edits above, as the impulse is applied with the
    // bodies' current masses and static flag.
    constraint.ApplyImpulse(Vec2(2, 0));
    EXPECT_EQ(-b.m_velChange, a.m_velChange);
    // The spins are opposite only because both anchors are the same: cross((0, 1), (2, 0)) = -2
    // times 0.25 gives -0.5 for B and 0.5 for A.
    EXPECT_EQ(-b.m_angVelChange, a.m_angVelChange);
    EXPECT_EQ(-0.5f, b.m_angVelChange);
}

} // namespace
