/*
 * Checks how joint entities bind two shapes, as a hinge held by a constraint or as a weld that
 * merges both shapes into one body. A test places boxes in the scene, sets or searches the joint's
 * two ends, reconnects it, and then looks at the entity, the simulation and the bodies behind the
 * shapes. The ends must be set before the joint is reconnected, since that step builds the link
 * from them. For welds the tests follow the life of bodies: which one survives a merge, and which
 * shapes move to another body when a weld goes.
 */
#include "SceneFixture.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "physics/body/Body.h"
#include "physics/body/WorldGeom.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"

#include <cmath>
#include <set>

namespace apptest
{
namespace
{

using math::Vec2;

class JointEntityTest : public SceneTest
{
protected:
    // Hands back the pointer it was given, so a test can build an entity and put it in the scene
    // in one expression.
    template <class T> util::SharedPtr<T> Added(util::SharedPtr<T> entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
    // A joint with its ends set by hand, glued or connected, in the scene.
    template <class Joint>
    util::SharedPtr<Joint> Join(const physics::GeomPtr& geom0, const physics::GeomPtr& geom1)
    {
        // Reconnect needs both ends in place, so they are assigned first. The joint enters the
        // scene already linked.
        const util::SharedPtr<Joint> joint(new Joint(0.2f));
        joint->m_geoms[0] = geom0;
        joint->m_geoms[1] = geom1;
        joint->Reconnect();
        return Added(joint);
    }
    // The shape that stands for the background. Using it as an end pins the other shape to the
    // world.
    physics::GeomPtr World() const { return physics::GeomPtr(m_sim.GetWorldGeom().Get()); }
    // The result is a borrowed pointer, and null if the shape has no body of this type. The shape
    // itself must not be null. Tests that ask about a body after it may have left the simulation
    // wrap the result in a BodyPtr first.
    static physics::Body* BodyOf(const physics::GeomPtr& geom)
    {
        return dynamic_cast<physics::Body*>(geom->GetBody().Get());
    }
    // A set makes the comparison independent of the order in which the body lists its shapes. The
    // pointers own nothing.
    static std::set<physics::Geom*> GeomsOf(const physics::Body* body)
    {
        std::set<physics::Geom*> geoms;
        for (const physics::GeomPtr& geom : body->GetGeoms())
            geoms.insert(geom.Get());
        return geoms;
    }
};

// ---- the joint base ----

TEST_F(JointEntityTest, AttachingTakesTheShapesUnderThePointsAndReconnects)
{
    // The box is 2 wide around the origin, so it covers x from -1 to 1 and the point (0.5, 0) lies
    // on it. Nothing lies at (30, 30), which leaves the world for end 1.
    const auto box = Added(MakeBox(Vec2(0, 0), Vec2(2, 2)));
    box->SetZDepth(-1);
    const app::HingeEntityPtr hinge(new app::HingeEntity(0.2f));
    hinge->SetZDepth(5);
    hinge->AttachToGeoms(Vec2(0.5f, 0), Vec2(30, 30));
    EXPECT_EQ(box->GetGeom(), hinge->m_geoms[0]);
    EXPECT_EQ(World(), hinge->m_geoms[1]);
    EXPECT_TRUE(hinge->IsAttachedToWorld());
    EXPECT_NEAR(30, hinge->m_worldPos[1].x, 1e-5f);
    ASSERT_TRUE(hinge->m_hinge) << "both ends: reconnected";
    // The constraint has to carry the same shapes as the entity, otherwise the simulation would
    // hold something other than what the entity reports.
    EXPECT_EQ(box->GetGeom(), hinge->m_hinge->m_geoms[0]);
}

// Update recomputes each world position from the end's shape and its local position, but must
// leave it alone between BeginTransform and EndTransform. Otherwise a shape that has not moved yet
// would pull the anchor back in the middle of the transform.
TEST_F(JointEntityTest, AnchorsFollowTheirShapesExceptDuringATransform)
{
    const auto box = Added(MakeBox(Vec2(0, 0)));
    const app::HingeEntityPtr hinge(new app::HingeEntity(0.2f));
    Vec2 points[2];
    math::Vec2List fresh;
    // A hinge without ends still reports two points, both at the origin.
    hinge->AddPoints(fresh);
    ASSERT_EQ(2u, fresh.size());
    EXPECT_EQ(Vec2(0, 0), fresh[0]);
    EXPECT_EQ(Vec2(0, 0), fresh[1]);

    hinge->m_geoms[0] = box->GetGeom();
    hinge->m_geoms[1] = World();
    hinge->m_localPos[0] = Vec2(0.5f, 0);
    hinge->m_localPos[1] = Vec2(0.5f, 0);
    // The box now sits at (3, 0) without rotation, so its local anchor (0.5, 0) lies at (3.5, 0).
    // The hinge has not been updated yet, and its world positions are still at the origin.
    box->GetGeom()->SetTransform(physics::Transform(1, 0, 3, 0), 0);
    hinge->BeginTransform();
    hinge->Transform(math::TMat2D<float>{0, 1, 10, 0}); // a quarter turn, then 10 along x
    // Turning the origin leaves it at the origin, and the shift takes it to (10, 0). An Update
    // that followed the box here would give 3.5 instead.
    hinge->Update(0.01f);
    points[0] = hinge->m_worldPos[0];
    EXPECT_NEAR(10, points[0].x, 1e-6f) << "moved by the transform only";
    EXPECT_NEAR(0, points[0].y, 1e-6f);
    hinge->EndTransform();
    hinge->Update(0.01f);
    EXPECT_NEAR(3.5f, hinge->m_worldPos[0].x, 1e-5f) << "following again after the transform";
    // The world shape has not moved, so for end 1 the local and the world position are the same.
    EXPECT_NEAR(0.5f, hinge->m_worldPos[1].x, 1e-5f);
}

// Over empty space only the world fits, and two ends never share it: the joint attaches
// neither end, and the constraint it had stays where it was.
TEST_F(JointEntityTest, AttachingWithOneEndMissingAttachesNone)
{
    const auto box = Added(MakeBox(Vec2(0, 0)));
    const app::HingeEntityPtr hinge = Join<app::HingeEntity>(box->GetGeom(), World());
    // A second reference to the constraint, kept so that the test can tell it from a newly built
    // one after the failed attach.
    const physics::HingePtr constraint = hinge->m_hinge;
    hinge->AttachToGeoms(Vec2(50, 50), Vec2(60, 60));
    EXPECT_FALSE(hinge->m_geoms[0]);
    EXPECT_FALSE(hinge->m_geoms[1]);
    EXPECT_EQ(constraint, hinge->m_hinge) << "not reconnected";
    EXPECT_TRUE(m_sim.HasConstraint(constraint)) << "not reconnected";
    // The constraint is still in the simulation, yet the joint counts as dead because it has lost
    // its ends.
    EXPECT_FALSE(hinge->IsAlive());
}

// ---- hinges ----

TEST_F(JointEntityTest, TheHingeMotorFollowsTheFirstRuleThatApplies)
{
    // One box serves all rows, while each row gets a hinge of its own. The rows fix the order of
    // the rules: brake and autoBrake together free the hinge, brake alone stops it, then come
    // forward and back, then autoBrake, and last the plain motor.
    const auto box = Added(MakeBox(Vec2(0, 0)));
    const struct
    {
        const char* name;
        bool motor, ccw, autoBrake, brake, forward, back;
        float speed;
        // What the constraint should hold after one Update. The sign gives the direction: ccw
        // flips it, so -2 with ccw runs at +2. With nothing switched on the speed is still
        // written, and just the motor flag is off.
        float expectedSpeed;
        bool expectedMotor;
    } rows[] = {
        {"nothing", false, false, false, false, false, false, 2, 2, false},
        {"the plain motor", true, false, false, false, false, false, 2, 2, true},
        {"ccw reverses", true, true, false, false, false, false, 2, -2, true},
        {"a negative speed is ccw", true, false, false, false, false, false, -2, -2, true},
        {"negative and ccw", true, true, false, false, false, false, -2, 2, true},
        {"forward", false, false, false, false, true, false, 2, 2, true},
        {"back", false, false, false, false, false, true, 2, -2, true},
        {"forward and back run forward", false, false, false, false, true, true, 2, 2, true},
        {"brake over forward", false, false, false, true, true, false, 2, 0, true},
        {"autoBrake holds the motor still", true, false, true, false, false, false, 2, 0, true},
        {"autoBrake with brake turns freely", false, false, true, true, false, false, 2, 0, false},
        {"forward over autoBrake", false, false, true, false, true, false, 2, 2, true},
    };
    for (const auto& row : rows)
    {
        const app::HingeEntityPtr hinge = Join<app::HingeEntity>(box->GetGeom(), World());
        ASSERT_TRUE(hinge->m_hinge) << row.name;
        hinge->m_motor = row.motor;
        hinge->m_ccw = row.ccw;
        hinge->m_autoBrake = row.autoBrake;
        hinge->m_motorSpeed = row.speed;
        // The order brake, forward, back must match that of the held array below, because both are
        // read with the same index.
        input::ButtonInput* chords[] = {&hinge->m_buttonBrake, &hinge->m_buttonForward,
                                        &hinge->m_buttonBack};
        const bool held[] = {row.brake, row.forward, row.back};
        for (int i = 0; i < 3; ++i)
        {
            // The buttons get different keys, 100 to 102, so no two of them share a binding.
            chords[i]->SetKey(100 + i);
            chords[i]->SetOn(held[i]);
        }
        // The settings and button states reach the constraint in Update, so the checks have to
        // come after it.
        hinge->Update(0.01f);
        EXPECT_EQ(row.expectedSpeed, hinge->m_hinge->m_motorSpeed) << row.name;
        EXPECT_EQ(row.expectedMotor, hinge->m_hinge->m_motor) << row.name;
        // No row sets the torque, so 100 is the entity's default, passed on whichever rule
        // applied.
        EXPECT_EQ(100, hinge->m_hinge->m_motorTorque) << row.name;
        // Without this the hinges of earlier rows would stay between the same box and the world.
        m_scene.RemoveEntity(hinge);
    }
}

// For size 1 the plain radius is half the size, 0.5, and a motor raises it to 0.85. A bound key is
// enough to count as a motor even while the motor flag is off, as the last row shows.
TEST_F(JointEntityTest, TheHingeRadiusGrowsWithAMotor)
{
    const struct
    {
        const char* name;
        bool motor;
        bool forwardKey;
        float radius;
    } rows[] = {
        {"no motor, no keys", false, false, 0.5f},
        {"motor", true, false, 0.85f},
        {"a bound key", false, true, 0.85f},
    };
    for (const auto& row : rows)
    {
        app::HingeEntity hinge(1);
        hinge.m_motor = row.motor;
        if (row.forwardKey)
            hinge.m_buttonForward.SetKey(275);
        EXPECT_FLOAT_EQ(row.radius, hinge.GetRadius()) << row.name;
        EXPECT_EQ(row.motor || row.forwardKey, hinge.HasMotor()) << row.name;
    }
}

// A "controller" of "arrowkeys" binds 275, 276 and 274 to forward, back and brake. An explicit
// brake key then replaces 274, and "buttonBreak" wins over "buttonBrake": with "a" and "b" given,
// the result is 98, the code of b.
TEST_F(JointEntityTest, OlderHingeKeysBindTheArrowsAndTheMisspeltBrake)
{
    const struct
    {
        const char* name;
        bool controller;
        // Null means that the key is left out of the data altogether, not that it is written
        // empty.
        const char* buttonBrake;
        const char* buttonBreak;
        std::set<int> forward, back, brake;
    } rows[] = {
        {"arrowkeys", true, nullptr, nullptr, {275}, {276}, {274}},
        {"buttonBreak read last", true, "a", "b", {275}, {276}, {98}},
        {"buttonBrake alone", false, "a", nullptr, {}, {}, {97}},
    };
    for (const auto& row : rows)
    {
        app::HingeEntity hinge(1);
        script::ReflectedSerializer keys;
        // The motor is switched on in the data of every row, so the last check can show that a
        // controller switches it off again while a lone brake key leaves it on.
        keys.SetObject("motor", script::ToObject(true));
        if (row.controller)
            keys.Set("controller", util::String("arrowkeys"));
        if (row.buttonBrake)
            keys.Set("buttonBrake", util::String(row.buttonBrake));
        if (row.buttonBreak)
            keys.Set("buttonBreak", util::String(row.buttonBreak));
        hinge.Deserialize(keys);
        EXPECT_EQ(row.forward, hinge.m_buttonForward.GetKeySet()) << row.name;
        EXPECT_EQ(row.back, hinge.m_buttonBack.GetKeySet()) << row.name;
        EXPECT_EQ(row.brake, hinge.m_buttonBrake.GetKeySet()) << row.name;
        EXPECT_EQ(!row.controller, hinge.m_motor.Get()) << row.name;
    }
}

// A lower score means more alike, and 0 means no difference that counts. A hinge against a fixed
// joint costs 1000 even with copied properties, whereas differing motor settings cost single
// points.
TEST_F(JointEntityTest, HingeSimilarityScoresKindAndMotorSettings)
{
    app::HingeEntity hinge(1);
    app::HingeEntity other(2);
    other.CopyProperties(&hinge);
    const auto box = MakeBox(Vec2(0, 0));
    app::FixJointEntity fix(1);
    fix.CopyProperties(&hinge);
    // Subtracting the base class's score leaves the part that the joint classes add for something
    // that is no joint.
    EXPECT_EQ(11000u, hinge.Similarity(box.Get()) - hinge.Entity::Similarity(box.Get()));
    EXPECT_EQ(1000u, hinge.Similarity(&fix));
    EXPECT_EQ(0u, hinge.Similarity(&other));
    other.m_distanceLimit = 3;
    EXPECT_EQ(0u, hinge.Similarity(&other)) << "the distance limit is not compared";
    other.m_motorTorque = 3;
    other.m_ccw = true;
    // Torque and direction now differ and make 2 together. The distance limit changed above still
    // adds nothing.
    EXPECT_EQ(2u, hinge.Similarity(&other));
}

TEST_F(JointEntityTest, ABrokenHingeFlushedByTheSimulationDies)
{
    const auto box = Added(MakeBox(Vec2(0, 0)));
    const app::HingeEntityPtr hinge = Join<app::HingeEntity>(box->GetGeom(), World());
    EXPECT_TRUE(hinge->IsAlive());
    // Takes the constraint out behind the entity's back, as a break would. The entity keeps its
    // ends, which is why EnsureInSimulation can bring it back.
    m_sim.RemoveConstraint(hinge->m_hinge);
    EXPECT_FALSE(hinge->IsAlive());
    hinge->EnsureInSimulation();
    EXPECT_TRUE(hinge->IsAlive());
}

// ---- fixed joints ----

TEST_F(JointEntityTest, WeldingKeepsTheOlderBody)
{
    const auto a = Added(MakeBox(Vec2(0, 0)));
    const auto b = Added(MakeBox(Vec2(1, 0)));
    const physics::BodyPtr older(BodyOf(a->GetGeom()));
    // Held by a BodyPtr because the merge drops this body from the simulation, and HasBody is
    // asked about it afterwards.
    const physics::BodyPtr younger(BodyOf(b->GetGeom()));
    ASSERT_LT(older->GetBodyID(), younger->GetBodyID());
    const auto weld = Join<app::FixJointEntity>(b->GetGeom(), a->GetGeom());
    EXPECT_EQ(older.Get(), BodyOf(a->GetGeom()));
    EXPECT_EQ(older.Get(), BodyOf(b->GetGeom()));
    EXPECT_FALSE(m_sim.HasBody(younger));
    EXPECT_TRUE(weld->IsAlive());

    m_scene.RemoveEntity(weld);
    EXPECT_EQ(older.Get(), BodyOf(b->GetGeom())) << "end 0's island... stays";
    // The shape that leaves is a, the one that owned the surviving body at first. Who stays
    // depends on the end, not on who brought the body.
    EXPECT_NE(BodyOf(a->GetGeom()), BodyOf(b->GetGeom()));
    EXPECT_TRUE(m_sim.HasBody(physics::BodyPtr(BodyOf(a->GetGeom()))));
}

// A weld to the world puts the shape into the world body. Removing the weld must give it a body of
// its own, known to the simulation and holding just this one shape.
TEST_F(JointEntityTest, WeldingToTheWorldAndBack)
{
    const auto box = Added(MakeBox(Vec2(0, 0)));
    const auto weld = Join<app::FixJointEntity>(box->GetGeom(), World());
    EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(box->GetGeom()));
    m_scene.RemoveEntity(weld);
    physics::Body* own = BodyOf(box->GetGeom());
    ASSERT_TRUE(own);
    EXPECT_NE(m_sim.GetWorldBody().Get(), own);
    EXPECT_TRUE(m_sim.HasBody(physics::BodyPtr(own)));
    EXPECT_EQ(std::set<physics::Geom*>{box->GetGeom().Get()}, GeomsOf(own));
}

// The welds run G1 to G2 and G2 to G3, with the lower shape as end 0. Removing one moves
// everything still reachable from its end 1 to a new body: G2 and G3 for the first weld, G3 alone
// for the second.
TEST_F(JointEntityTest, RemovingALinkOfAChainMovesTheIslandOfEndOne)
{
    const struct
    {
        const char* name;
        int removed;
        // Which of G1, G2, G3 stay with G1's body.
        bool staysWithG1[3];
    } rows[] = {
        {"the first weld", 0, {true, false, false}},
        {"the second weld", 1, {true, true, false}},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<app::BoxEntity> boxes[] = {
            Added(MakeBox(Vec2(0, 0))), Added(MakeBox(Vec2(1, 0))), Added(MakeBox(Vec2(2, 0)))};
        const util::SharedPtr<app::FixJointEntity> welds[] = {
            Join<app::FixJointEntity>(boxes[0]->GetGeom(), boxes[1]->GetGeom()),
            Join<app::FixJointEntity>(boxes[1]->GetGeom(), boxes[2]->GetGeom())};
        // G1 is on the side of end 0 in both rows, so its body stays in use and this pointer can
        // be compared after the removal.
        physics::Body* merged = BodyOf(boxes[0]->GetGeom());
        ASSERT_EQ(3u, GeomsOf(merged).size()) << row.name;
        m_scene.RemoveEntity(welds[row.removed]);
        EXPECT_EQ(merged, BodyOf(boxes[0]->GetGeom())) << row.name;
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(row.staysWithG1[i], BodyOf(boxes[i]->GetGeom()) == merged)
                << row.name << ", G" << i + 1;
        // G2 and G3 are still welded after the first removal and must end up together. After the
        // second, G2 is with G1 and G3 is on its own.
        EXPECT_EQ(BodyOf(boxes[1]->GetGeom()) == BodyOf(boxes[2]->GetGeom()), row.removed == 0)
            << row.name << ": the moved island shares one new body";
        // Both rows build their boxes at the same places, so the scene has to be emptied between
        // them.
        m_scene.ClearScene();
    }
}

TEST_F(JointEntityTest, SplittingAWorldIslandKeepsTheOtherWorldGluedShapes)
{
    // Glued onto the world as a group glues, with no fixed joint.
    const auto anchored = Added(MakeBox(Vec2(5, 0)));
    m_sim.GetWorldBody()->AddGeom(anchored->GetGeom());
    const auto a = Added(MakeBox(Vec2(0, 0)));
    const auto b = Added(MakeBox(Vec2(1, 0)));
    const auto ab = Join<app::FixJointEntity>(a->GetGeom(), b->GetGeom());
    physics::Body* merged = BodyOf(a->GetGeom());
    // A weld of b to the world that waits in the scene to be restored.
    const util::SharedPtr<app::FixJointEntity> pending(new app::FixJointEntity(0.2f));
    pending->m_geoms[0] = b->GetGeom();
    pending->m_geoms[1] = World();
    // Entered straight into the list and the set. Nothing here glues this weld, so b is still in
    // the merged body when ab is removed, and the link to the world is found through the scene's
    // entities alone.
    m_scene.m_entityList.push_back(pending);
    m_scene.m_entitySet.insert(pending);

    m_scene.RemoveEntity(ab);
    EXPECT_EQ(merged, BodyOf(a->GetGeom()));
    // The island of b reaches the world through the waiting weld, so it joins the world body
    // instead of getting a new one.
    EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(b->GetGeom()));
    EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(anchored->GetGeom()))
        << "another world-glued shape stays on the world";
}

TEST_F(JointEntityTest, ADeadFixedJointWritesNoKeysAndReconnectsOnlyOnNewEnds)
{
    const auto a = Added(MakeBox(Vec2(0, 0)));
    const auto b = Added(MakeBox(Vec2(1, 0)));
    const auto weld = Join<app::FixJointEntity>(a->GetGeom(), b->GetGeom());
    script::ReflectedSerializer alive;
    weld->Serialize(alive);
    EXPECT_TRUE(alive.Has("size"));

    physics::Body* merged = BodyOf(a->GetGeom());
    // The joint remembers the pair it glued in m_gluedGeoms. As long as its ends match that pair,
    // reconnecting must neither split nor rebuild the body.
    weld->Reconnect();
    EXPECT_EQ(merged, BodyOf(b->GetGeom())) << "same ends: nothing happens";
    EXPECT_EQ(a->GetGeom(), weld->m_gluedGeoms[0]);

    m_scene.RemoveEntity(weld);
    // With one end gone the joint is dead, and its keys are then left out of the written data,
    // down to the size.
    weld->m_geoms[1] = physics::GeomPtr();
    script::ReflectedSerializer dead;
    weld->Serialize(dead);
    EXPECT_FALSE(dead.Has("size"));
}

// Moves b into a body of its own while the weld still counts it as glued. Finding its ends in two
// bodies, the removal has nothing to split and leaves the remembered pair as it is, unlike a
// normal removal.
TEST_F(JointEntityTest, EndsInTwoBodiesAtRemovalKeepTheGluedPair)
{
    const auto a = Added(MakeBox(Vec2(0, 0)));
    const auto b = Added(MakeBox(Vec2(1, 0)));
    const auto weld = Join<app::FixJointEntity>(a->GetGeom(), b->GetGeom());
    physics::Body* merged = BodyOf(a->GetGeom());
    merged->RemoveGeom(b->GetGeom());
    const physics::BodyPtr own(new physics::Body);
    own->SetGeom(b->GetGeom());
    m_sim.AddBody(own);
    weld->RemoveFromSimulation();
    EXPECT_EQ(b->GetGeom(), weld->m_gluedGeoms[1]);
}

// Size 1 between (0, 0) and (2, 0): the circle of radius 0.5 around (1, 0).
TEST_F(JointEntityTest, TheFixedJointIsQueriedOnItsMarkerDisc)
{
    const util::SharedPtr<app::FixJointEntity> weld(new app::FixJointEntity(1));
    weld->m_worldPos[0] = Vec2(0, 0);
    weld->m_worldPos[1] = Vec2(2, 0);
    // The border does not count: (1.5, 0) is exactly 0.5 from the centre and misses. The point
    // (1.4, 0.4) is inside the bounding box but about 0.57 away, so testing the box alone would
    // wrongly accept it.
    const struct
    {
        Vec2 point;
        bool hit;
    } hits[] = {{Vec2(1.4f, 0), true},
                {Vec2(1.5f, 0), false},
                {Vec2(1, 0.45f), true},
                {Vec2(1.4f, 0.4f), false}};
    for (const auto& row : hits)
        EXPECT_EQ(row.hit, weld->HitTest(row.point)) << row.point.x << ", " << row.point.y;
    const math::BoundingBox2 box = weld->CalcAABB();
    EXPECT_EQ(Vec2(0.5f, -0.5f), box.min);
    EXPECT_EQ(Vec2(1.5f, 0.5f), box.max);

    // A stroke counts when it cuts right through the disc. One that starts at the centre leaves it
    // once and is no cut, and one at height 0.6 passes above the radius of 0.5.
    const struct
    {
        const char* name;
        Vec2 from, to;
        bool crosses;
    } strokes[] = {
        {"through, both ends outside", Vec2(0, 0), Vec2(2, 0), true},
        {"one end inside", Vec2(1, 0), Vec2(2, 0), false},
        {"passing by", Vec2(0, 0.6f), Vec2(2, 0.6f), false},
    };
    for (const auto& row : strokes)
    {
        physics::PolygonMesh::SegmentList segments;
        segments.push_back(physics::PolygonMesh::Segment{row.from, row.to});
        EXPECT_EQ(row.crosses, weld->IntersectsLines(segments)) << row.name;
    }

    // The whole disc must fit. A box of 1.2 reaches 0.6 from the centre and holds the radius of
    // 0.5, while one of 0.8 reaches just 0.4.
    const struct
    {
        const char* name;
        Vec2 size;
        bool inside;
    } shapes[] = {{"a box around the disc", Vec2(1.2f, 1.2f), true},
                  {"a box smaller than the disc", Vec2(0.8f, 0.8f), false}};
    for (const auto& row : shapes)
        EXPECT_EQ(row.inside, weld->IsInsideShape(*MakeBox(Vec2(1, 0), row.size)->GetGeom()))
            << row.name;
}

// Shapes whose entities have left the scene are no candidates: with both glued shapes gone
// an ordinary body leaves the simulation, while the world body only warns.
TEST_F(JointEntityTest, RemovingAWeldOfTwoLostShapes)
{
    // The box entities are temporaries that never enter the scene, and the array keeps their
    // shapes alive.
    const physics::GeomPtr lost[] = {MakeBox(Vec2(0, 0))->GetGeom(),
                                     MakeBox(Vec2(1, 0))->GetGeom()};
    const util::SharedPtr<app::FixJointEntity> weld(new app::FixJointEntity(0.2f));
    weld->m_geoms[0] = lost[0];
    weld->m_geoms[1] = lost[1];
    // Called directly because this weld is not in the scene either. It glues both shapes into one
    // body.
    weld->AddToSimulation();
    const physics::BodyPtr merged(BodyOf(lost[0]));
    ASSERT_TRUE(m_sim.HasBody(merged));
    weld->RemoveFromSimulation();
    EXPECT_FALSE(m_sim.HasBody(merged)) << "an ordinary body";
    EXPECT_FALSE(weld->m_gluedGeoms[0]);

    const physics::GeomPtr onWorld[] = {MakeBox(Vec2(0, 0))->GetGeom(),
                                        MakeBox(Vec2(1, 0))->GetGeom()};
    const util::SharedPtr<app::FixJointEntity> toWorld(new app::FixJointEntity(0.2f));
    toWorld->m_geoms[0] = onWorld[0];
    toWorld->m_geoms[1] = World();
    toWorld->AddToSimulation();
    // The first shape is already on the world, so welding the second to it draws that one onto the
    // world body too. Removing this weld then meets the world body where an ordinary one was
    // above.
    const util::SharedPtr<app::FixJointEntity> between(new app::FixJointEntity(0.2f));
    between->m_geoms[0] = onWorld[0];
    between->m_geoms[1] = onWorld[1];
    between->AddToSimulation();
    ASSERT_EQ(m_sim.GetWorldBody().Get(), BodyOf(onWorld[1]));
    // The capture must be in place before the removal that writes the warning.
    const testsupport::LogCapture log;
    between->RemoveFromSimulation();
    EXPECT_TRUE(log.Contains("FixJointEntity::RemoveFromSimulation lost WorldGeom"))
        << testing::PrintToString(log.Texts());
    for (const physics::GeomPtr& geom : onWorld)
        EXPECT_EQ(m_sim.GetWorldBody().Get(), BodyOf(geom)) << "the world body is left alone";
    // The removal left both shapes on the world body, so the test takes them off itself.
    m_sim.GetWorldBody()->RemoveGeom(onWorld[0]);
    m_sim.GetWorldBody()->RemoveGeom(onWorld[1]);
}

} // namespace
} // namespace apptest
