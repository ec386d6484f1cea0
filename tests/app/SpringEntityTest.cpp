/*
 * Checks the spring entity against a real scene and simulation, from connecting to energy,
 * picking, drawing and cloning. A typical test sets two geoms and two world points, and Reconnect
 * turns them into the joint held in m_spring. Adding the entity to the scene puts that joint into
 * the simulation, and IsAlive depends on the joint still being there. Length, strength and damping
 * stay with the entity and are passed on to the joint when one exists. A NaN length means none is
 * set, and Reconnect then measures the distance between the ends.
 */
#include "app/entities/SpringEntity.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/HingeEntity.h"
#include "physics/body/WorldGeom.h"
#include "rendering/GLTestHelpers.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"

#include <cmath>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

using math::Vec2;

// Tells what the spring held when it entered and left the simulation.
class RecordingSpring : public app::SpringEntity
{
public:
    RecordingSpring() : app::SpringEntity(0.2f) {}
    void AddToSimulation() override
    {
        // Recorded before the base call, so the event shows the joint held on entry.
        events.push_back({"add", m_spring.Get()});
        app::SpringEntity::AddToSimulation();
    }
    void RemoveFromSimulation() override
    {
        events.push_back({"remove", m_spring.Get()});
        app::SpringEntity::RemoveFromSimulation();
    }

    struct Event
    {
        std::string what;
        // For comparing addresses only: it owns nothing, so the joint may be gone by the time it
        // is read.
        const physics::SpringJoint* spring;
    };
    std::vector<Event> events;
};

class SpringEntityTest : public SceneTest
{
protected:
    physics::GeomPtr World() const { return m_sim.GetWorldGeom(); }
    // Ends at the world points, not connected.
    template <class Spring = app::SpringEntity>
    static util::SharedPtr<Spring> Between(const physics::GeomPtr& geom0, Vec2 world0,
                                           const physics::GeomPtr& geom1, Vec2 world1)
    {
        // Null geoms are fine for tests that use only the world points; the others must call
        // Reconnect before they touch m_spring.
        const util::SharedPtr<Spring> spring(new Spring(0.2f));
        spring->m_geoms[0] = geom0;
        spring->m_geoms[1] = geom1;
        spring->m_worldPos[0] = world0;
        spring->m_worldPos[1] = world1;
        return spring;
    }
    // Sets the value through the reflected variable instead of a member, so the tests also cover
    // what the entity does when a variable changes.
    static void Assign(app::Entity& entity, const char* name, float value)
    {
        entity.FindVariable(name)->SetValue(script::ToObject(value));
    }
};

TEST_F(SpringEntityTest, ReconnectingLeavesMeasuresAndRebuildsBeforeRejoining)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const util::SharedPtr<RecordingSpring> spring(new RecordingSpring);
    spring->m_geoms[0] = box->GetGeom();
    spring->m_geoms[1] = World();
    // The ends are meant to be the origin and (3, 4), so the measured length is sqrt(9 + 16) = 5.
    spring->m_worldPos[1] = Vec2(3, 4);
    spring->Reconnect();
    ASSERT_TRUE(spring->m_spring);
    EXPECT_EQ(1u, spring->events.size()) << "out of the scene: nothing joins";
    EXPECT_FLOAT_EQ(5, spring->GetLength()) << "no length: the distance of the ends";
    // This reference keeps the old joint alive after the swap, so its length can still be read and
    // its address cannot be reused by the new one.
    const physics::SpringJointPtr first = spring->m_spring;
    EXPECT_FLOAT_EQ(5, first->GetLength());
    EXPECT_FLOAT_EQ(0.25f, first->GetStrengthFactor());
    EXPECT_FLOAT_EQ(0.1f, first->GetDampingFactor());

    m_scene.AddEntity(spring);
    // Drops what joining the scene recorded, so that the events counted below belong to the second
    // Reconnect.
    spring->events.clear();
    // Clears the stored 5; otherwise Reconnect would keep it instead of measuring the new
    // distance, sqrt(36 + 64) = 10.
    spring->SetLength(math::NaN());
    EXPECT_TRUE(std::isnan(first->GetLength())) << "the connected spring takes it at once";
    spring->m_worldPos[1] = Vec2(6, 8);
    spring->Reconnect();
    ASSERT_EQ(2u, spring->events.size());
    EXPECT_EQ("remove", spring->events[0].what);
    // The entity must leave with the old joint and come back with the new one. Replacing m_spring
    // before leaving would strand the old joint in the simulation.
    EXPECT_EQ(first.Get(), spring->events[0].spring);
    EXPECT_EQ("add", spring->events[1].what);
    EXPECT_EQ(spring->m_spring.Get(), spring->events[1].spring);
    EXPECT_NE(first, spring->m_spring);
    EXPECT_FLOAT_EQ(10, first->GetLength()) << "measured while the old one was still held";
    EXPECT_FALSE(m_sim.HasJoint(first));
    EXPECT_TRUE(m_sim.HasJoint(spring->m_spring));
    EXPECT_FLOAT_EQ(10, spring->m_spring->GetLength());
    EXPECT_TRUE(spring->IsAlive());
}

TEST_F(SpringEntityTest, AMissingEndFailsOutOfTheSimulationWithTheOldSpringKept)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(2, 0));
    spring->Reconnect();
    m_scene.AddEntity(spring);
    const physics::SpringJointPtr old = spring->m_spring;
    spring->m_geoms[1] = physics::GeomPtr();
    // The failure comes after the joint has left the simulation but before it is replaced, so the
    // entity still holds the old joint and yet is not alive.
    EXPECT_ANY_THROW(spring->Reconnect());
    EXPECT_EQ(old, spring->m_spring);
    EXPECT_FALSE(m_sim.HasJoint(old));
    EXPECT_FALSE(spring->IsAlive());
}

TEST_F(SpringEntityTest, ReadingKeepsAStoredLengthAndDefaultsTheFactors)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const struct
    {
        const char* name;
        bool withLength;
        float length;
    } rows[] = {{"without length: measured", false, 2}, {"with length: stored", true, 0.5f}};
    for (const auto& row : rows)
    {
        const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(0, 2));
        // Values unlike the defaults, so that the 0.25 and 0.1 expected below can only come from
        // Deserialize resetting them.
        Assign(*spring, "strengthFactor", 3);
        Assign(*spring, "dampingFactor", 0.7f);
        script::ReflectedSerializer serializer;
        if (row.withLength)
            serializer.SetObject("length", script::ToObject(0.5f));
        spring->Deserialize(serializer);
        EXPECT_FLOAT_EQ(0.25f, spring->m_strengthFactor.Get()) << row.name;
        EXPECT_FLOAT_EQ(0.1f, spring->m_dampingFactor.Get()) << row.name;
        // Checked before Reconnect: a missing length reads as NaN and is measured afterwards as 2,
        // while a stored 0.5 stays as it is.
        EXPECT_EQ(!row.withLength, std::isnan(spring->GetLength())) << row.name;
        spring->Reconnect();
        EXPECT_FLOAT_EQ(row.length, spring->GetLength()) << row.name;
        EXPECT_FLOAT_EQ(row.length, spring->m_spring->GetLength()) << row.name;
    }
}

TEST_F(SpringEntityTest, SettingsReachAConnectedSpringAtOnceAndAnUnconnectedOneOnReconnect)
{
    const auto box = MakeBox(Vec2(0, 0));
    // Neither the box nor the spring is in the scene, so settings reach the joint through m_spring
    // alone, with no need for the simulation.
    const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(1, 0));
    Assign(*spring, "dampingFactor", 0.5f);
    Assign(*spring, "strengthFactor", 2);
    EXPECT_FALSE(spring->m_spring) << "unconnected: only the attributes change";
    spring->Reconnect();
    EXPECT_FLOAT_EQ(0.5f, spring->m_spring->GetDampingFactor());
    EXPECT_FLOAT_EQ(2, spring->m_spring->GetStrengthFactor());
    Assign(*spring, "dampingFactor", 0.3f);
    Assign(*spring, "strengthFactor", 4);
    Assign(*spring, "length", 7);
    EXPECT_FLOAT_EQ(0.3f, spring->m_spring->GetDampingFactor());
    EXPECT_FLOAT_EQ(4, spring->m_spring->GetStrengthFactor());
    EXPECT_FLOAT_EQ(7, spring->m_spring->GetLength());
    EXPECT_EQ(spring->GetLengthAttrib().Get(), spring->FindVariable("length").Get());
}

TEST_F(SpringEntityTest, TheCoilRepeatsFollowTheRestLength)
{
    const struct
    {
        const char* name;
        float restOverSize;
        float repeats;
    } rows[] = {{"shorter than the size", 0.4f, 1},
                {"one and a half sizes", 1.5f, 2},
                {"two and a half sizes", 2.5f, 3},
                {"stretched to four sizes, rest length one", 1.0f, 1}};
    for (const auto& row : rows)
    {
        renderingtest::GLRecorder recorder;
        // The size is 0.5 and the ends stay 2 apart, four sizes. In the 1.5 row the rest length is
        // 0.75 and 2 repeats are expected; counting from the drawn distance would give 4 in every
        // row.
        app::DrawSpring(Vec2(0, 0), Vec2(2, 0), row.restOverSize * 0.5f, 0.5f);
        float furthest = 0;
        // "TexCoord2f " is 11 characters long, so the number parsed is the first coordinate, and
        // its maximum is the number of repeats. If nothing were drawn it would stay 0 and fail
        // every row.
        for (const std::string& call : recorder.Calls())
            if (call.rfind("TexCoord2f ", 0) == 0)
                furthest = std::max(furthest, std::stof(call.substr(11)));
        EXPECT_EQ(row.repeats, furthest) << row.name;
    }
}

TEST_F(SpringEntityTest, HitsLieStrictlyWithinAThirdOfTheSizeBetweenTheEnds)
{
    const auto spring = Between(physics::GeomPtr(), Vec2(0, 0), physics::GeomPtr(), Vec2(4, 0));
    // A third of this is 0.1, so an offset of 0.099 hits and 0.1 does not. That row lies on a
    // float boundary, and rearranging the arithmetic in HitTest can flip it.
    spring->m_size = 0.3f;
    const struct
    {
        const char* name;
        Vec2 point;
        bool hit;
    } rows[] = {
        {"on the line", Vec2(2, 0), true},         {"just within a third", Vec2(2, 0.099f), true},
        {"exactly a third", Vec2(2, 0.1f), false}, {"level with end 0", Vec2(0, 0.01f), false},
        {"level with end 1", Vec2(4, 0), false},   {"beyond end 1", Vec2(4.01f, 0), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.hit, spring->HitTest(row.point)) << row.name;
}

TEST_F(SpringEntityTest, StrokesCrossOnlyProperlyAndNeverAlongTheSpring)
{
    const auto spring = Between(physics::GeomPtr(), Vec2(0, 0), physics::GeomPtr(), Vec2(4, 0));
    // A point on the line counts as lying on the negative side: (2, 1) to (2, 0) changes sides and
    // crosses, (2, -1) to (2, 0) does not. A stroke along the line has both points on one side and
    // never crosses.
    const struct
    {
        const char* name;
        Vec2 from, to;
        bool crosses;
    } rows[] = {
        {"across", Vec2(2, -1), Vec2(2, 1), true},
        {"beside", Vec2(5, -1), Vec2(5, 1), false},
        {"ending on the line from the positive side", Vec2(2, 1), Vec2(2, 0), true},
        {"ending on the line from the negative side", Vec2(2, -1), Vec2(2, 0), false},
        {"along the line", Vec2(1, 0), Vec2(3, 0), false},
        {"along the line past the ends", Vec2(-1, 0), Vec2(5, 0), false},
    };
    for (const auto& row : rows)
    {
        physics::PolygonMesh::SegmentList segments;
        segments.push_back({row.from, row.to});
        EXPECT_EQ(row.crosses, spring->IntersectsLines(segments)) << row.name;
    }
    EXPECT_FALSE(spring->IntersectsLines(physics::PolygonMesh::SegmentList()));
}

// A spring cannot pull a body against itself: both ends on one box leave it at rest.
TEST_F(SpringEntityTest, ASpringWithBothEndsOnOneShapeLivesAndPullsNothing)
{
    const auto box = MakeBox(Vec2(0, 0), Vec2(4, 1));
    m_scene.AddEntity(box);
    const auto spring = Between(box->GetGeom(), Vec2(-1.5f, 0), box->GetGeom(), Vec2(1.5f, 0));
    spring->Reconnect();
    m_scene.AddEntity(spring);
    // The ends are 3 apart, so the spring is stretched by 2 and does pull; the box stays put only
    // because the two pulls cancel.
    spring->SetLength(1);
    EXPECT_TRUE(spring->IsAlive());
    const bool gravity = m_sim.m_gravitySwitch.Get();
    // With gravity off, only the spring could move the box. The previous value is put back after
    // the steps.
    m_sim.m_gravitySwitch = false;
    for (int i = 0; i < 10; ++i)
        m_sim.SingleStep();
    m_sim.m_gravitySwitch = gravity;
    EXPECT_EQ(Vec2(0, 0), box->GetGeom()->m_pos);
    EXPECT_EQ(0, box->GetGeom()->GetAngle());
}

TEST_F(SpringEntityTest, TheEnergyIsHalfTheStiffnessTimesTheStretchSquared)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(0, 3));
    spring->Reconnect();
    m_scene.AddEntity(spring);
    // Reconnect measured 3, which leaves no stretch and no energy. A rest length of 1 gives a
    // stretch of 2, hence the factor 4 below.
    spring->SetLength(1);
    const physics::SpringJoint& joint = *spring->m_spring;
    ASSERT_TRUE(std::isfinite(joint.m_stiffness));
    // Zeroed because AddEnergy adds to the totals it is given.
    app::EnergyTotals energy{};
    spring->AddEnergy(energy);
    EXPECT_NEAR(0.5 * joint.m_stiffness * 4, energy.spring, 1e-4 * energy.spring);
    EXPECT_FLOAT_EQ(joint.CalcEnergy(), float(energy.spring));
    EXPECT_EQ(0, energy.linear + energy.rotational) << "only the spring term";
}

TEST_F(SpringEntityTest, AlikeSpringsShareColourAndSettings)
{
    const auto spring = [](float length)
    {
        const app::SpringEntityPtr made(new app::SpringEntity(0.2f));
        math::Vec4 color(1, 0, 0, 1);
        made->SetColor(color);
        made->SetLength(length);
        return made;
    };
    const app::HingeEntityPtr hinge(new app::HingeEntity(0.2f));
    math::Vec4 red(1, 0, 0, 1);
    hinge->SetColor(red);
    const auto box = MakeBox(Vec2(0, 0));
    // The hinge and the box are as red as the springs, so their large scores come from being
    // another kind of entity and not from colour.
    box->SetColor(red);
    const auto stiffer = spring(1);
    Assign(*stiffer, "strengthFactor", 0.5f);
    const struct
    {
        const char* name;
        app::EntityPtr other;
        unsigned score;
    } rows[] = {
        {"an equal spring", spring(1), 0},
        {"another length", spring(2), 1},
        {"another strength", stiffer, 1},
        {"a hinge", hinge, 10000},
        {"a box", box, 20000},
    };
    const auto one = spring(1);
    for (const auto& row : rows)
        EXPECT_EQ(row.score, one->Similarity(row.other.Get())) << row.name;
    // NaN never equals itself, so two springs without a set length score 1 even though their
    // settings are the same.
    EXPECT_EQ(1u, spring(math::NaN())->Similarity(spring(math::NaN()).Get()))
        << "NaN lengths differ";
}

TEST_F(SpringEntityTest, AClonesTakesTheSettingsButNoEnds)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(1, 0));
    // Size, damping and strength all differ from the values a new spring starts with, so a clone
    // that missed one would be noticed.
    spring->m_size = 0.35f;
    math::Vec4 color(0.5f, 0.25f, 1, 1);
    spring->SetColor(color);
    Assign(*spring, "dampingFactor", 0.6f);
    Assign(*spring, "strengthFactor", 1.5f);
    // A set length survives Reconnect; without it the spring would take the measured distance, 1.
    spring->SetLength(2.5f);
    spring->Reconnect();
    const auto clone = util::SharedPtrDynamicCast<app::SpringEntity>(spring->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(0u, clone->Similarity(spring.Get()));
    EXPECT_FLOAT_EQ(0.35f, clone->m_size);
    // The original is connected, but its clone needs geoms of its own and a Reconnect before it
    // has a joint.
    EXPECT_FALSE(clone->m_spring);
    EXPECT_FALSE(clone->m_geoms[0]);
    EXPECT_FALSE(clone->m_geoms[1]);
}

TEST_F(SpringEntityTest, ASpringDroppedByTheSimulationIsDeadUntilPutBack)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const auto spring = Between(box->GetGeom(), Vec2(0, 0), World(), Vec2(1, 0));
    spring->Reconnect();
    m_scene.AddEntity(spring);
    EXPECT_TRUE(spring->IsAlive());
    // Removes the joint without telling the entity, which still holds it. EnsureInSimulation can
    // therefore put it back without a Reconnect.
    m_sim.RemoveJoint(spring->m_spring);
    EXPECT_FALSE(spring->IsAlive());
    spring->EnsureInSimulation();
    EXPECT_TRUE(spring->IsAlive());
}

} // namespace
} // namespace apptest
