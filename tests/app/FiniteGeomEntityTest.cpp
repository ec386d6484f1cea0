/*
 * Checks how a shape entity behaves in the simulation: the push its controller gives at a step,
 * its energy, the saving and copying of its settings, and its conversion into water particles.
 * AddedBox puts a box into the simulation and catches the step listener this registers; the force
 * tests then call that listener by hand instead of running the simulation. The water tests go from
 * the bare particle lattice through the conversion of one entity to the menu action and the script
 * command.
 */
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/FixJointEntity.h"
#include "app/undo/Undoer.h"
#include "input/DirInput.h"
#include "physics/water/WaterSettings.h"
#include "rendering/GLTestHelpers.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using math::Vec2;
using util::String;

// A controller held in one direction.
class FixedDirection : public input::DirInput
{
public:
    explicit FixedDirection(Vec2 direction) : m_direction(direction) {}
    Vec2 GetDirection() const override { return m_direction; }
    String ToString() const override { return "keys up right down left"; }

private:
    Vec2 m_direction;
};

class FiniteGeomEntityTest : public apptest::SceneTest
{
protected:
    // This body runs before the members and the base fixture are destroyed, so both services are
    // forgotten while those still exist.
    ~FiniteGeomEntityTest() override
    {
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
    }

    static void Assign(app::Entity& entity, const String& name, const String& code)
    {
        // The value is given as script text, such as "2" or "true", and stored through the
        // entity's variable. The name has to be one the entity has, because the lookup result is
        // used unchecked.
        entity.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    // A unit box of density 2 (mass 2) in the simulation, with its step listener.
    util::SharedPtr<app::BoxEntity> AddedBox(Vec2 position = Vec2(0, 0))
    {
        const auto box = MakeBox(position);
        Assign(*box, "density", "2");
        // A copy taken before the box joins; the listener found in the simulation's set but not in
        // this copy is the one the box registered.
        const physics::StepListenerSet before = m_sim.m_postIntListeners;
        box->AddToSimulation();
        for (const physics::StepListenerPtr& listener : m_sim.m_postIntListeners)
            if (before.find(listener) == before.end())
                m_listener = listener;
        return box;
    }
    static Vec2 Pos(const physics::Geom& geom)
    {
        return Vec2(geom.GetWorldTransform().tx, geom.GetWorldTransform().ty);
    }

    // Set by AddedBox and replaced at its next call, so it belongs to the box added last.
    physics::StepListenerPtr m_listener;
    testsupport::LogCapture m_log;
    // The edits take snapshots, whose settings name the published objects.
    apptest::PublishedSceneObjects m_published;
};

// Swap first, then invert; F = m a d on the shape's centre, with one record of kind 6.
TEST_F(FiniteGeomEntityTest, TheControllerPushesWithMassTimesAccelerationAlongTheDirection)
{
    // The mass is 2, so a force of 22 means an acceleration of 11, which no row sets. The rows
    // with both switches fix the order: (1, 0) swaps to (0, 1), where inverting x changes nothing,
    // giving (0, 22). Inverting first would give (0, -22).
    const struct
    {
        const char* name;
        Vec2 direction;
        bool reverseXY, invertX, invertY;
        Vec2 force;
    } rows[] = {
        {"plain", Vec2(1, 0), false, false, false, Vec2(22, 0)},
        {"swapped", Vec2(1, 0), true, false, false, Vec2(0, 22)},
        {"swapped, x inverted", Vec2(1, 0), true, true, false, Vec2(0, 22)},
        {"up swapped, x inverted", Vec2(0, 1), true, true, false, Vec2(-22, 0)},
        {"y inverted", Vec2(0, 1), false, false, true, Vec2(0, -22)},
    };
    for (const auto& row : rows)
    {
        // A new box for each row starts with no force and no records, so one row's push cannot add
        // to the next.
        const auto box = AddedBox();
        box->m_forceController.Reset(new FixedDirection(row.direction));
        Assign(*box, "controllerReverseXY", row.reverseXY ? "true" : "false");
        Assign(*box, "controllerInvertX", row.invertX ? "true" : "false");
        Assign(*box, "controllerInvertY", row.invertY ? "true" : "false");
        physics::Body& body = *box->GetBody();
        ASSERT_TRUE(m_listener) << row.name;
        // Calling the listener directly leaves its own push as the sole contribution to the body's
        // force and records.
        m_listener->OnStep(1, 0.01f);
        EXPECT_EQ(row.force, body.m_force) << row.name;
        EXPECT_EQ(0, body.m_torque) << row.name;
        ASSERT_EQ(1u, body.m_appliedForces.size()) << row.name;
        EXPECT_EQ(Vec2(0, 0), body.m_appliedForces[0].offset) << row.name;
        EXPECT_EQ(row.force, body.m_appliedForces[0].force) << row.name;
        EXPECT_EQ(physics::FORCE_MOVEMENT, body.m_appliedForces[0].kind) << row.name;
        box->RemoveFromSimulation();
    }
}

// Nothing for a paused step or without a controller; a static body gets only the record, a
// static shape (infinitely heavy) not even that.
TEST_F(FiniteGeomEntityTest, NoForceWithoutControllerOrStepAndNoNaNFromAStaticShape)
{
    // The cases build on one body, and its record list is not cleared between them. The expected
    // counts are therefore running totals: 0 after the first two calls, 1 after the static body,
    // and still 1 after the static shape.
    const auto box = AddedBox();
    physics::Body& body = *box->GetBody();
    m_listener->OnStep(1, 0.01f);
    box->m_forceController.Reset(new FixedDirection(Vec2(1, 0)));
    // The controller is present now, so it is the step length of 0 that has to suppress the push.
    m_listener->OnStep(1, 0);
    EXPECT_EQ(Vec2(0, 0), body.m_force);
    EXPECT_TRUE(body.m_appliedForces.empty());

    body.m_static = true;
    m_listener->OnStep(1, 0.01f);
    EXPECT_EQ(Vec2(0, 0), body.m_force);
    EXPECT_EQ(1u, body.m_appliedForces.size());

    // With infinite mass, the direction (1, 0) would give a y force of infinity times 0, which is
    // NaN. The count staying at 1 shows that the step stops before it records such a force.
    box->GetGeom()->m_static = true;
    m_listener->OnStep(1, 0.01f);
    EXPECT_EQ(1u, body.m_appliedForces.size());
    box->GetGeom()->m_static = false;
    box->RemoveFromSimulation();
    EXPECT_TRUE(m_sim.m_postIntListeners.find(m_listener) == m_sim.m_postIntListeners.end());
}

// An entity dropped while in the simulation takes its listener along.
TEST_F(FiniteGeomEntityTest, ADestroyedEntityLeavesNoStepListener)
{
    const size_t before = m_sim.m_postIntListeners.size();
    // Declared outside the inner scope so that the body outlives the entity and can still be taken
    // out of the simulation by hand at the end.
    physics::BodyPtr body;
    {
        const auto box = AddedBox();
        body = box->GetBody();
    }
    EXPECT_EQ(before, m_sim.m_postIntListeners.size());
    m_sim.RemoveBody(body);
}

TEST_F(FiniteGeomEntityTest, EnergyIsHalfMassSpeedSquaredPlusHalfInertiaSpinSquared)
{
    const auto box = AddedBox();
    physics::Body& body = *box->GetBody();
    body.m_vel = Vec2(3, 4);
    body.m_angVel = 2;
    app::EnergyTotals energy{};
    box->AddEnergy(energy);
    // A box of mass m has inertia m (w² + h²) / 12, here 2 * 2 / 12 = 1/3. At a spin of 2 that
    // makes 2/3 of rotational energy, and the speed of 5 from (3, 4) makes 25 of linear energy.
    const double inertia = 2.0 * (1 + 1) / 12;
    EXPECT_NEAR(0.5 * 2 * 25, energy.linear, 0.01);
    EXPECT_NEAR(0.5 * inertia * 4, energy.rotational, 1e-5);
    box->RemoveFromSimulation();
}

TEST_F(FiniteGeomEntityTest, VelocitiesAndTheControllerRoundTripAndAMissingOneIsDropped)
{
    const auto box = MakeBox(Vec2(0, 0));
    box->GetGeom()->m_vel = Vec2(1, -2);
    box->GetGeom()->m_angVel = 0.5f;
    box->m_forceController = input::DirInput::Create("keys up right down left");
    script::ReflectedSerializer saved;
    box->Serialize(saved);
    EXPECT_EQ("keys up right down left", saved.Get<String>("forceController"));

    // Built elsewhere and given neither velocity nor controller, so what is found below must come
    // from the saved data.
    const auto loaded = MakeBox(Vec2(5, 5));
    loaded->Deserialize(saved);
    EXPECT_EQ(Vec2(1, -2), loaded->GetGeom()->m_vel);
    EXPECT_EQ(0.5f, loaded->GetGeom()->m_angVel);
    ASSERT_TRUE(loaded->m_forceController);
    EXPECT_EQ("keys up right down left", loaded->m_forceController->ToString());

    // Loading from an empty serializer has to clear the controller set by the load before, not
    // keep it.
    loaded->Deserialize(script::ReflectedSerializer());
    EXPECT_FALSE(loaded->m_forceController);
}

// The result is a distance: 0 for equal settings, one more for each of the two mass settings
// changed below, and at least 100000 against another kind of entity. The boxes stand at different
// places and still compare as 0, so position does not count.
TEST_F(FiniteGeomEntityTest, SimilarityComparesMassSettingsNotTheController)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(1, 0));
    const util::SharedPtr<app::FixJointEntity> joint(new app::FixJointEntity(0.1f));
    b->CopyProperties(a.Get());
    EXPECT_EQ(0u, a->Similarity(a.Get()));
    EXPECT_GE(a->Similarity(joint.Get()), 100000u);
    EXPECT_GE(a->Similarity(MakeGround().Get()), 100000u);
    Assign(*b, "controllerAcc", "3");
    EXPECT_EQ(0u, a->Similarity(b.Get()));
    Assign(*b, "density", "7");
    Assign(*b, "airFrictionMult", "0.5");
    EXPECT_EQ(2u, a->Similarity(b.Get()));

    a->m_forceController.Reset(new FixedDirection(Vec2(1, 0)));
    b->CopyProperties(a.Get());
    EXPECT_EQ(a->m_forceController, b->m_forceController);
}

// The lattice of r = 0.05 on a unit box: 15 x 17 candidates, the ones inside kept, each at
// least r deep.
TEST_F(FiniteGeomEntityTest, AUnitBoxFillsWithALatticeOfParticlesOneRadiusDeep)
{
    // The counts and spacings below hold for this radius alone, so another setting stops the test
    // here.
    ASSERT_EQ(0.05f, physics::g_waterSettings.radius);
    const auto box = MakeBox(Vec2(0, 0));
    const math::Vec2List points = box->MakeParticles();
    EXPECT_NEAR(127, int(points.size()), 12);
    for (const Vec2& p : points)
    {
        // Distance is negative inside the shape, so one radius deep means -0.05 or less, with 1e-5
        // allowed for rounding.
        EXPECT_LE(box->GetGeom()->Distance(p), -0.05f + 1e-5f) << p.x << " " << p.y;
        EXPECT_TRUE(box->GetGeom()->IsInside(p)) << p.x << " " << p.y;
    }
    // The spacings, read where no point was moved: columns 0.0952, rows 0.0825 apart.
    std::set<float> xs, ys;
    // Points near the border may have been moved inward, which would add gaps that are not the
    // lattice's. The sets sort the coordinates and merge equal ones.
    for (const Vec2& p : points)
        if (std::fabs(p.x) < 0.35f && std::fabs(p.y) < 0.35f)
        {
            xs.insert(p.x);
            ys.insert(p.y);
        }
    // Needs at least one value, since stepping past the end of an empty set is undefined. A single
    // value gives 1.
    const auto smallestGap = [](const std::set<float>& values)
    {
        float gap = 1;
        for (auto it = values.begin(); std::next(it) != values.end(); ++it)
            gap = std::min(gap, *std::next(it) - *it);
        return gap;
    };
    // Neighbouring rows are shifted by half a column, so the x values of all rows together lie
    // 0.0476 apart. The row distance is 0.0952 * sqrt(3) / 2, about 0.0825, as in a lattice of
    // equilateral triangles.
    EXPECT_NEAR(0.0952 / 2, smallestGap(xs), 1e-4);
    EXPECT_NEAR(0.0825, smallestGap(ys), 1e-4);

    // A box narrower than one particle has no point one radius deep, yet it still yields a single
    // particle at its centre.
    const auto tiny = MakeBox(Vec2(2, 3), Vec2(0.01f, 0.01f));
    const math::Vec2List one = tiny->MakeParticles();
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(Vec2(2, 3), one[0]);
}

// The particles take the shape's linear velocity, not its spin, and the group gets them.
TEST_F(FiniteGeomEntityTest, LiquifyingReplacesTheShapeByWaterOfItsVelocity)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    box->GetGeom()->m_vel = Vec2(1, 2);
    // If the spin were passed on, a particle at (0.4, 0) would get 5 * 0.4 = 2 more in y and move
    // at (1, 4) instead of (1, 2).
    box->GetGeom()->m_angVel = 5;
    const size_t expected = box->MakeParticles().size();
    const app::GroupPtr group(new app::Group(""));
    const size_t before = m_sim.GetParticleCount();
    app::FiniteGeomEntity::LiquifyEntity(box, group);
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_EQ(before + expected, m_sim.GetParticleCount());
    ASSERT_EQ(expected, group->m_particles.size());
    for (const physics::ParticlePtr& particle : group->m_particles)
        EXPECT_EQ(Vec2(1, 2), particle->m_vel);
}

// The menu action records its undo step and selects the new water, even when there is none.
TEST_F(FiniteGeomEntityTest, TheMenuActionSelectsTheWaterAndRecordsItsUndoStep)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto ground = MakeGround();
    m_scene.AddEntity(box);
    m_scene.AddEntity(ground);
    // Selecting the box beforehand lets the test see that the old selection is replaced by the
    // water.
    m_scene.Select(MakeGroup({box}));
    // The group also holds the ground, which cannot be filled with particles; it has to stay in
    // the scene while the box goes.
    app::FiniteGeomEntity::Liquify(MakeGroup({box, ground}));
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_TRUE(m_scene.HasEntity(ground));
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    // The local pointer keeps the box alive after it left the scene, so its lattice can be
    // computed again for the comparison.
    EXPECT_EQ(box->MakeParticles().size(), m_scene.m_selection->m_particles.size());

    app::FiniteGeomEntity::Liquify(MakeGroup({ground}));
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());
    EXPECT_EQ((util::StringList{"UndoLiquify", "UndoLiquify"}), apptest::UndoNames());
}

// The command turns the entity it is called on into water.
TEST_F(FiniteGeomEntityTest, TheLiquifyCommandTurnsItsEntityIntoWater)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const size_t before = m_sim.GetParticleCount();
    // The second argument is the object the code runs on, which is how a bare Liquify() finds its
    // entity.
    script::Parser::GetInstance()->ExecuteCode("Liquify()", script::ReflectedPtr(box.Get()));
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_LT(before, m_sim.GetParticleCount());
}

} // namespace
