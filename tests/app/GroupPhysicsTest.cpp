/*
 * Tests what a group works out from its members, namely centres, pivot and energies, and how it
 * glues shapes onto one body. Most tests are tables whose rows build entities in the fixture's
 * scene, group some of them and compare the results with numbers derived by hand. Entities outside
 * the group matter too, since outside joints and attractors count, so each row ends by clearing
 * the scene. The fixture fixes the camera and the pointer because some centres fall back to them.
 * The glue tests instead follow which body each shape points to and which bodies and constraints
 * the simulation still holds.
 */
#include "SceneFixture.h"

#include "app/App.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Camera.h"
#include "input/Events.h"
#include "input/Input.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/Hinge.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace apptest
{
namespace
{

using app::GroupPtr;
using math::Vec2;

// Stands in the tables for "nothing to track", which the group reports as an infinite position.
const math::real kInf = math::REAL_INFINITY;

class GroupPhysicsTest : public SceneTest
{
protected:
    // The pointer at (3, 4) in the world, the camera's pan at (-7, 5).
    GroupPhysicsTest()
    {
        // The camera must be aimed first, because the pointer event takes GUI coordinates and the
        // world-to-GUI transform depends on pan and zoom.
        AimCamera();
        const Vec2 pointer =
            math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), kPointer);
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(pointer, Vec2(0, 0)));
    }
    ~GroupPhysicsTest() override
    {
        // The input singleton outlives the fixture, so the pointer is moved back to the origin,
        // and the simulation settings are reset, to keep one test from affecting the next.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(0, 0), Vec2(0, 0)));
        m_sim.m_gravity = Vec2(0, 0);
        m_sim.m_gravitySwitch->ResetToDefault();
        m_sim.m_timeDelta->ResetToDefault();
    }

    void AimCamera()
    {
        m_scene.GetCamera().SetPan(kPan);
        m_scene.GetCamera().SetZoom(10);
        // Settling comes after pan and zoom are set, since the constructor reads the camera's
        // transform right afterwards.
        testsupport::CameraView::Settle();
    }
    // The clear resets the camera.
    void ClearForNextRow()
    {
        m_scene.ClearScene();
        // Without aiming again, later rows that expect the pan or the pointer would compare
        // against the wrong view.
        AimCamera();
    }
    // Hands the same pointer back, so a row can create an entity, add it to the scene and group it
    // in one expression.
    template <class T> util::SharedPtr<T> Added(util::SharedPtr<T> entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
    // A joint entity with its ends set by hand, in the scene.
    template <class Joint>
    util::SharedPtr<Joint> Join(const physics::GeomPtr& geom0, Vec2 world0,
                                const physics::GeomPtr& geom1, Vec2 world1)
    {
        // The ends are set before the entity joins the scene. The slot order is kept and the two
        // positions may differ, which lets the pivot rows tell which end was picked.
        const util::SharedPtr<Joint> joint(new Joint(0.2f));
        joint->m_geoms[0] = geom0;
        joint->m_geoms[1] = geom1;
        joint->m_worldPos[0] = world0;
        joint->m_worldPos[1] = world1;
        return Added(joint);
    }
    physics::GeomPtr World() const { return m_sim.GetWorldGeom(); }

    static void ExpectNear(Vec2 expected, Vec2 actual, math::real tolerance, const char* name)
    {
        // The difference of two equal infinities is NaN, which lies within no tolerance, so an
        // infinite expectation is compared for equality in both coordinates.
        if (std::isinf(expected.x) || std::isinf(expected.y))
        {
            EXPECT_EQ(expected.x, actual.x) << name;
            EXPECT_EQ(expected.y, actual.y) << name;
            return;
        }
        EXPECT_NEAR(expected.x, actual.x, tolerance) << name;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << name;
    }

    // Both points are initialised in the class, so they are ready before the constructor body uses
    // them.
    const Vec2 kPan = Vec2(-7, 5);
    const Vec2 kPointer = Vec2(3, 4);
};

TEST_F(GroupPhysicsTest, TheWeightedCentreFallsBackFromMassToBoxToPan)
{
    const Vec2 pointer = app::App::GetInstance()->GetMousePos();
    // The pointer went from world to GUI and back, hence the small tolerance. The plane row relies
    // on this position, so the test stops here if it is off.
    ASSERT_NEAR(kPointer.x, pointer.x, 1e-5f);
    ASSERT_NEAR(kPointer.y, pointer.y, 1e-5f);
    // The two centres differ only where there is no position to weigh: the untracked call then
    // falls back to the pan or the pointer, while the tracked one gives infinity.
    const struct
    {
        const char* name;
        std::function<GroupPtr()> build;
        Vec2 centre;
        Vec2 tracked;
        math::real tolerance;
    } rows[] = {
        {"empty", [&] { return MakeGroup({}); }, kPan, Vec2(kInf, kInf), 0},
        {"one static box: its box",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(2, 1), Vec2(2, 4)));
             box->GetGeom()->m_static = true;
             return MakeGroup({box});
         },
         Vec2(2, 1), Vec2(2, 1), 1e-6f},
        {"one plane: the pointer, nothing to track",
         [&] { return MakeGroup({Added(MakeGround())}); }, kPointer, Vec2(kInf, kInf), 1e-5f},
        {"a box and a plane: the box",
         [&] {
             return MakeGroup({Added(MakeBox(Vec2(-2, 1))), Added(MakeGround())});
         },
         Vec2(-2, 1), Vec2(-2, 1), 1e-6f},
        {"two boxes by their masses",
         [&] {
             // The second box has twice the area and so twice the mass: (0 * 1 + 3 * 2) / 3 = 2
             // and (0 * 1 + 6 * 2) / 3 = 4.
             return MakeGroup({Added(MakeBox(Vec2(0, 0))), Added(MakeBox(Vec2(3, 6), Vec2(2, 1)))});
         },
         Vec2(2, 4), Vec2(2, 4), 1e-5f},
        {"a stale mass is brought up to date first",
         [&]
         {
             const auto heavy = Added(MakeBox(Vec2(3, 0)));
             // The boxes are equal in size, so up-to-date masses give the middle, 1.5. Weighing
             // with this 1000 would draw the centre towards x = 3.
             heavy->GetGeom()->m_mass = 1000;
             return MakeGroup({Added(MakeBox(Vec2(0, 0))), heavy});
         },
         Vec2(1.5f, 0), Vec2(1.5f, 0), 1e-5f},
        {"two particles: their middle",
         [&]
         {
             const GroupPtr group = MakeGroup({});
             // Particles go straight into the group and are never added to the scene.
             group->AddParticle(MakeParticle(Vec2(1, 1)));
             group->AddParticle(MakeParticle(Vec2(2, 3)));
             return group;
         },
         Vec2(1.5f, 2), Vec2(1.5f, 2), 1e-6f},
    };
    for (const auto& row : rows)
    {
        const GroupPtr group = row.build();
        ExpectNear(row.centre, group->CalcCenterByWeight(false), row.tolerance, row.name);
        ExpectNear(row.tracked, group->CalcCenterByWeight(true), row.tolerance, row.name);
        ClearForNextRow();
    }
}

// A box [0, 2] x [0, 2] hung from the world; the pivot comes from the first of the lists
// outward, all, hinges outward, all hinges that holds exactly one point.
TEST_F(GroupPhysicsTest, ThePivotIsTheOnlyPointTheJointsName)
{
    using app::HingeEntity;
    using app::SpringEntity;
    // Where the pivot is nullopt, the rotation centre shows the fallback: the pan for an empty
    // group, the weighted centre for a box.
    const struct
    {
        const char* name;
        std::function<GroupPtr()> build;
        std::optional<Vec2> pivot;
        Vec2 rotationCentre;
    } rows[] = {
        {"empty: none, the pan", [&] { return MakeGroup({}); }, std::nullopt, kPan},
        {"a single hinge: its centre",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 2)));
             // Only the hinge is a member here; the box it holds stays outside the group.
             return MakeGroup({Join<HingeEntity>(box->GetGeom(), Vec2(5, 6), World(), Vec2(5, 6))});
         },
         Vec2(5, 6), Vec2(5, 6)},
        {"a box on one outside hinge: the hinge's end on the box",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 2)));
             // The ends differ by 0.1 in y, and the member box sits in slot 1. Expecting 1.8 shows
             // that the end is chosen by whose shape it is on, not by its slot.
             Join<HingeEntity>(World(), Vec2(0.5f, 1.9f), box->GetGeom(), Vec2(0.5f, 1.8f));
             return MakeGroup({box});
         },
         Vec2(0.5f, 1.8f), Vec2(0.5f, 1.8f)},
        {"a box on two outside hinges: none, the weighted centre",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 2)));
             // Two hinges at different places give two points, so no list holds exactly one and
             // the box's own centre (1, 1) is used.
             Join<HingeEntity>(box->GetGeom(), Vec2(0.2f, 1.8f), World(), Vec2(0.2f, 1.8f));
             Join<HingeEntity>(box->GetGeom(), Vec2(1.8f, 1.8f), World(), Vec2(1.8f, 1.8f));
             return MakeGroup({box});
         },
         std::nullopt, Vec2(1, 1)},
        {"a single circle on a hinge: its own centre",
         [&]
         {
             const auto circle = Added(MakeCircle(Vec2(5, 0), 1));
             // The hinge sits half a unit off the centre, so a result of (5.5, 0) would mean that
             // the circle's special case was missed.
             Join<HingeEntity>(circle->GetGeom(), Vec2(5.5f, 0), World(), Vec2(5.5f, 0));
             return MakeGroup({circle});
         },
         Vec2(5, 0), Vec2(5, 0)},
        {"two boxes joined by a member spring: its middle",
         [&]
         {
             const auto a = Added(MakeBox(Vec2(0, 0)));
             const auto b = Added(MakeBox(Vec2(4, 0)));
             // Both ends are on members, so neither is the outer one and the middle is taken: ((0
             // + 4) / 2, (0.2 + 0.4) / 2) = (2, 0.3).
             const auto spring =
                 Join<SpringEntity>(a->GetGeom(), Vec2(0, 0.2f), b->GetGeom(), Vec2(4, 0.4f));
             return MakeGroup({a, b, spring});
         },
         Vec2(2, 0.3f), Vec2(2, 0.3f)},
        {"a member spring to the world: its far end",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 2)));
             // Only one end is on a member, so the pivot is the other one, (1, 5), and not the end
             // on the box or the middle.
             const auto spring =
                 Join<SpringEntity>(box->GetGeom(), Vec2(1, 1.5f), World(), Vec2(1, 5));
             return MakeGroup({box, spring});
         },
         Vec2(1, 5), Vec2(1, 5)},
        {"an outside spring and an outside hinge: the hinge",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 2)));
             // Spring and hinge both lead outwards, so the list of all outward joints holds two
             // points and the one with hinges only decides.
             Join<SpringEntity>(box->GetGeom(), Vec2(1, 1.5f), World(), Vec2(1, 5));
             Join<HingeEntity>(World(), Vec2(0.5f, 0.5f), box->GetGeom(), Vec2(0.5f, 0.5f));
             return MakeGroup({box});
         },
         Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f)},
        {"an inner spring and an outside hinge: the hinge",
         [&]
         {
             const auto a = Added(MakeBox(Vec2(0, 0)));
             const auto b = Added(MakeBox(Vec2(4, 0)));
             // This spring is not a member, and it joins two members, so it does not lead out of
             // the group. The hinge is the one joint that does.
             Join<SpringEntity>(a->GetGeom(), Vec2(0, 0), b->GetGeom(), Vec2(4, 0));
             Join<HingeEntity>(World(), Vec2(4, 0.3f), b->GetGeom(), Vec2(4, 0.3f));
             return MakeGroup({a, b});
         },
         Vec2(4, 0.3f), Vec2(4, 0.3f)},
    };
    for (const auto& row : rows)
    {
        const GroupPtr group = row.build();
        const std::optional<Vec2> pivot = group->CalcHingeCenter();
        EXPECT_EQ(row.pivot.has_value(), pivot.has_value()) << row.name;
        // Both are checked because dereferencing an empty optional is undefined; the check above
        // has already reported a mismatch.
        if (row.pivot && pivot)
            ExpectNear(*row.pivot, *pivot, 1e-6f, row.name);
        ExpectNear(row.rotationCentre, group->CalcRotationCenter(), 1e-5f, row.name);
        ClearForNextRow();
    }
}

// A 2 x 1 box at height 2 and a particle at height 1, gravity 9.8 down.
TEST_F(GroupPhysicsTest, EnergiesFollowTheHandFormulas)
{
    // Gravity is switched on and given a fixed value because the expected potentials use 9.8. The
    // fixture's destructor undoes both.
    m_sim.m_gravitySwitch = true;
    m_sim.m_gravity = Vec2(0, -9.8f);
    struct Expected
    {
        GroupPtr group;
        double linear, rotational, potential;
    };
    const auto box = [&](Vec2 velocity, math::real spin, bool isStatic)
    {
        const auto entity = Added(MakeBox(Vec2(1, 2), Vec2(2, 1)));
        physics::Geom& geom = *entity->GetGeom();
        geom.m_static = isStatic;
        entity->GetBody()->m_vel = velocity;
        entity->GetBody()->m_angVel = spin;
        // Mass is area times density, 2 * 1 * density, and the inertia of a rectangle about its
        // centre is m * (w * w + h * h) / 12, here m * 5 / 12. Both are worked out here rather
        // than read from the body under test.
        const double m = 2 * geom.GetDensity();
        const double inertia = m * (4 + 1) / 12;
        return std::make_tuple(MakeGroup({entity}), m, inertia);
    };
    const struct
    {
        const char* name;
        std::function<Expected()> build;
    } rows[] = {
        {"moving sideways",
         [&]
         {
             const auto [group, m, inertia] = box(Vec2(3, 0), 0, false);
             // The speed 3 gives 0.5 * m * 9, and the potential is measured from y = 0, so height
             // 2 gives m * 9.8 * 2.
             return Expected{group, 0.5 * m * 9, 0, m * 9.8 * 2};
         }},
        {"spinning in place",
         [&]
         {
             const auto [group, m, inertia] = box(Vec2(0, 0), 2, false);
             // The spin 2 enters squared, hence the factor 4.
             return Expected{group, 0, 0.5 * inertia * 4, m * 9.8 * 2};
         }},
        {"at rest",
         [&]
         {
             const auto [group, m, inertia] = box(Vec2(0, 0), 0, false);
             return Expected{group, 0, 0, m * 9.8 * 2};
         }},
        {"static, though it moves",
         [&]
         {
             // Velocity, spin and height are all non-zero here, so the zeros come from the static
             // flag alone.
             const auto [group, m, inertia] = box(Vec2(3, 0), 2, true);
             return Expected{group, 0, 0, 0};
         }},
        {"a particle moving sideways",
         [&]
         {
             const GroupPtr group = MakeGroup({});
             const physics::ParticlePtr particle = MakeParticle(Vec2(0, 1));
             particle->m_vel = Vec2(2, 0);
             group->AddParticle(particle);
             const double m = particle->m_mass;
             return Expected{group, 0.5 * m * 4, 0, m * 9.8 * 1};
         }},
        {"a static particle",
         [&]
         {
             const GroupPtr group = MakeGroup({});
             const physics::ParticlePtr particle = MakeParticle(Vec2(0, 1));
             particle->m_vel = Vec2(2, 0);
             particle->m_static = true;
             group->AddParticle(particle);
             return Expected{group, 0, 0, 0};
         }},
    };
    for (const auto& row : rows)
    {
        const Expected expected = row.build();
        app::EnergyTotals energy = {};
        expected.group->CalculateEnergy(energy);
        // The tolerance is relative for large energies and stays at 1e-4 when the expected value
        // is 0.
        EXPECT_NEAR(expected.linear, energy.linear, 1e-4 * (1 + expected.linear)) << row.name;
        EXPECT_NEAR(expected.rotational, energy.rotational, 1e-4 * (1 + expected.rotational))
            << row.name;
        EXPECT_NEAR(expected.potential, energy.potential, 1e-4 * (1 + expected.potential))
            << row.name;
        EXPECT_EQ(0, energy.attraction) << row.name << ": nothing attracts";
        EXPECT_EQ(0, energy.spring) << row.name;
        ClearForNextRow();
    }
}

// An attracting box X at (10, 0) pulls a member box G at (0, 0) by their layers and a member
// particle by X's collideWater alone, each at where it will be a step ahead.
TEST_F(GroupPhysicsTest, AttractionCountsOncePerMemberByTheLayerRule)
{
    struct Layers
    {
        unsigned collideSet;
        bool heteroCollide;
        bool collideWater;
    };
    // The rows fit one rule: a member that is not static is pulled if the masks share a bit,
    // unless both sides are hetero with equal masks and equal water flags. Masks 3 and 1 share bit
    // 1 and yet differ, so they pull; 0 and 0 share nothing, so differing water flags do not help.
    const struct
    {
        const char* name;
        Layers attractor;
        Layers member;
        bool memberStatic;
        bool memberPulled;
    } rows[] = {
        {"a shared layer", {1, false, false}, {1, false, false}, false, true},
        {"no shared layer", {1, false, false}, {2, false, false}, false, false},
        {"both hetero, equal masks, same water flag",
         {1, true, false},
         {1, true, false},
         false,
         false},
        {"both hetero, equal masks, water flags differ",
         {1, true, true},
         {1, true, false},
         false,
         true},
        {"both hetero, both in no layer, water flags differ",
         {0, true, true},
         {0, true, false},
         false,
         false},
        {"both hetero, masks differ but share a layer",
         {3, true, false},
         {1, true, false},
         false,
         true},
        {"hetero on one side only", {1, true, false}, {1, false, false}, false, true},
        {"a static member", {1, false, false}, {1, false, false}, true, false},
    };
    const math::real dt = m_sim.m_timeDelta.Get();
    for (const auto& row : rows)
    {
        const auto attractor = Added(MakeBox(Vec2(10, 0)));
        const auto member = Added(MakeBox(Vec2(0, 0)));
        physics::Geom& x = *attractor->GetGeom();
        physics::Geom& g = *member->GetGeom();
        // Only X attracts, so each expected term comes from X's potential.
        x.SetAttraction(5);
        for (const auto& [geom, layers] :
             {std::make_pair(&x, row.attractor), std::make_pair(&g, row.member)})
        {
            geom->SetCollideSet(layers.collideSet);
            geom->SetHeteroCollide(layers.heteroCollide);
            geom->SetCollideWater(layers.collideWater);
        }
        g.m_static = row.memberStatic;
        // The velocities make the step ahead visible: the box is weighed at (dt, 0) instead of (0,
        // 0), and the particle at (0, 2 + dt) instead of (0, 2).
        g.m_vel = Vec2(1, 0);
        const physics::ParticlePtr particle = MakeParticle(Vec2(0, 2));
        particle->m_vel = Vec2(0, 1);
        const GroupPtr group = MakeGroup({member});
        group->AddParticle(particle);

        double expected = 0;
        if (row.memberPulled)
            expected += x.AttractionPotential(Vec2(dt, 0), g.m_mass);
        // The particle's share depends neither on the masks nor on the row's memberPulled, so it
        // is added separately and can be the whole sum, as in the row with no layers.
        if (row.attractor.collideWater)
            expected += x.AttractionPotential(Vec2(0, 2 + dt), particle->m_mass);
        // A zero potential would make a pulled member look the same as one left alone, so this
        // guards the row against passing without testing anything.
        ASSERT_TRUE(!row.memberPulled || x.AttractionPotential(Vec2(dt, 0), g.m_mass) != 0)
            << row.name;
        app::EnergyTotals energy = {};
        group->CalculateEnergy(energy);
        EXPECT_NEAR(expected, energy.attraction, 1e-4 * (1 + std::abs(expected))) << row.name;
        EXPECT_TRUE(std::isfinite(energy.linear) && std::isfinite(energy.potential)) << row.name;

        app::EnergyTotals alone = {};
        // The member box is still in the scene but not in this group, so its pull must not be
        // counted here either.
        MakeGroup({attractor})->CalculateEnergy(alone);
        EXPECT_EQ(0, alone.attraction) << row.name << ": the attractor pulls not itself";
        ClearForNextRow();
    }
}

class GroupGlueTest : public GroupPhysicsTest
{
protected:
    // A hinge from the box to the world whose constraint the simulation lost.
    util::SharedPtr<app::HingeEntity> LostHinge(const app::GeomEntity& box)
    {
        const auto hinge = Join<app::HingeEntity>(box.GetGeom(), Vec2(0, 0), World(), Vec2(0, 0));
        // This constraint is built by hand after the entity is already in the scene, and it is not
        // given to the simulation. If the simulation holds it later, the glue must have put it
        // back.
        hinge->m_hinge =
            physics::HingePtr(new physics::Hinge(box.GetGeom(), World(), box.GetGeom()->m_pos));
        return hinge;
    }
    physics::Body* BodyOf(const app::GeomEntity& entity) const
    {
        // The cast gives null if the geom's body is of another type.
        return dynamic_cast<physics::Body*>(entity.GetGeom()->GetBodyPtr());
    }
};

TEST_F(GroupGlueTest, GluingMergesTheShapesIntoTheTargetBody)
{
    const auto a = Added(MakeBox(Vec2(0, 0)));
    const auto b = Added(MakeBox(Vec2(3, 0), Vec2(2, 1)));
    const auto plane = Added(MakeGround());
    physics::Body* planeBody = BodyOf(*plane);
    // Owning the old body keeps it alive after the glue, so the simulation can still be asked
    // about it.
    const physics::BodyPtr oldBodyOfB(BodyOf(*b));
    const auto hinge = LostHinge(*a);
    const GroupPtr group = MakeGroup({a, b, plane, hinge});
    // The handle is not const because gluing may replace the body it refers to; the raw pointer
    // below shows that it does not do so here.
    physics::BodyPtr target(BodyOf(*a));
    const physics::Body* targetBefore = target.Get();

    EXPECT_TRUE(group->GlueGeoms(target));
    EXPECT_EQ(targetBefore, target.Get());
    EXPECT_EQ(target.Get(), BodyOf(*b));
    EXPECT_EQ(planeBody, BodyOf(*plane)) << "planes are not glued";
    EXPECT_FALSE(m_sim.HasBody(oldBodyOfB));
    EXPECT_TRUE(m_sim.HasBody(target));
    const double density = a->GetGeom()->GetDensity();
    // The areas are 1 and 2, so the merged mass is three times the density.
    EXPECT_NEAR(3 * density, target->m_mass, 1e-5);
    EXPECT_NEAR(2, target->m_pos.x, 1e-5f) << "(0 * 1 + 3 * 2) / 3";
    EXPECT_NEAR(0, target->m_pos.y, 1e-5f);
    EXPECT_TRUE(m_sim.HasConstraint(hinge->m_hinge)) << "joints are restored";

    // Taking the constraint out again makes the second call's effect visible: it returns false and
    // must leave the joint missing.
    m_sim.RemoveConstraint(hinge->m_hinge);
    EXPECT_FALSE(group->GlueGeoms(target)) << "already on the target";
    EXPECT_EQ(target.Get(), BodyOf(*a));
    EXPECT_EQ(target.Get(), BodyOf(*b));
    EXPECT_FALSE(m_sim.HasConstraint(hinge->m_hinge)) << "nothing changed, nothing restored";
    // A null target is an error that throws, not a request to make a new body.
    physics::BodyPtr none;
    EXPECT_THROW(group->GlueGeoms(none), std::runtime_error);
}

TEST_F(GroupGlueTest, GluingToTheWorldTakesTheOldBodyOut)
{
    const auto box = Added(MakeBox(Vec2(1, 1)));
    const physics::BodyPtr oldBody(BodyOf(*box));
    const auto hinge = LostHinge(*box);
    // The hinge is left out of the group here, yet gluing must still restore it because it holds a
    // member's shape.
    const GroupPtr group = MakeGroup({box});
    testsupport::LogCapture log;

    EXPECT_TRUE(group->GlueToWorld());
    EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(*box));
    EXPECT_FALSE(m_sim.HasBody(oldBody));
    EXPECT_TRUE(m_sim.HasConstraint(hinge->m_hinge));
    EXPECT_FALSE(group->GlueToWorld()) << "already there";
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING}).empty());
}

// A shape already glued to the world turns the target into the world body, and the target's
// shapes follow it there, whether in the group or not.
TEST_F(GroupGlueTest, AShapeOnTheWorldTakesTheGroupOntoTheWorld)
{
    const struct
    {
        const char* name;
        bool freeIsMember;
    } rows[] = {
        {"both boxes in the group", true},
        {"only the grounded box in the group", false},
    };
    for (const auto& row : rows)
    {
        const auto free = Added(MakeBox(Vec2(0, 0)));
        const auto grounded = Added(MakeBox(Vec2(3, 0)));
        // A separate group grounds this box first, so the group under test meets a shape that is
        // already on the world body.
        MakeGroup({grounded})->GlueToWorld();
        ASSERT_EQ(m_sim.GetWorldBody().Get(), BodyOf(*grounded)) << row.name;
        // The target starts as the free box's own body, so in the second row that box is tied to
        // the glue only through the target.
        physics::BodyPtr target(BodyOf(*free));
        const GroupPtr group =
            row.freeIsMember ? MakeGroup({free, grounded}) : MakeGroup({grounded});
        // Capturing starts after the setup glue, so the list below must hold exactly the one
        // warning from the call under test.
        testsupport::LogCapture log;

        EXPECT_TRUE(group->GlueGeoms(target)) << row.name;
        // The handle passed in must itself end up on the world body, or the caller would go on
        // using the body that was given up.
        EXPECT_EQ(m_sim.GetWorldBody(), target) << row.name << ": the caller's handle";
        EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(*free)) << row.name;
        EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(*grounded)) << row.name;
        EXPECT_EQ(util::StringList{"Tried to glue world-geom to non-world-body"},
                  log.Texts({logging::LOG_WARNING}))
            << row.name;
        ClearForNextRow();
    }
}

} // namespace
} // namespace apptest
