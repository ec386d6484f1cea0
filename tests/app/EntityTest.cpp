/*
 * Checks what the app's entities report about themselves: identity and depth, bounding boxes and
 * points, hit tests and containment, and whether they count as alive. The geometric tests are
 * mostly tables, in which a row pairs an entity with hand-computed results and one loop compares
 * them. Joints and hooks come from small templates that set positions or an attachment but add
 * nothing to the simulation, so geometry can be tested without it. The last three tests add and
 * remove entities step by step, and there the order of the calls is itself under test, since an
 * entity's life depends on what is already in the simulation.
 */
#include "SceneFixture.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "physics/body/WorldGeom.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{

using app::EntityPtr;
using math::Vec2;

// Serves both as the depth expected of an unplaced entity and as the extent of the plane's
// unbounded box.
const math::real kInf = std::numeric_limits<math::real>::infinity();

class EntityTest : public apptest::SceneTest
{
protected:
    // Fills in the two world positions and nothing else. The shapes in m_geoms and the physics
    // joint stay unset, which is enough for boxes, points and hit tests; a test about life in the
    // simulation has to assign them itself.
    template <class Joint> static util::SharedPtr<Joint> MakeJoint(math::real size, Vec2 a, Vec2 b)
    {
        const util::SharedPtr<Joint> joint(new Joint(size));
        joint->m_worldPos[0] = a;
        joint->m_worldPos[1] = b;
        return joint;
    }
    // The point is given in the shape's own coordinates: on a box centred at (3, 4), a local (0.5,
    // 0) puts the hook at (3.5, 4) in the world.
    template <class Hook>
    static util::SharedPtr<Hook> MakeHook(math::real size, const physics::GeomPtr& geom,
                                          Vec2 localPoint)
    {
        const util::SharedPtr<Hook> hook(new Hook(size));
        hook->SetGeom(geom, localPoint);
        return hook;
    }

    static std::vector<Vec2> Points(const app::Entity& entity)
    {
        math::Vec2List list;
        entity.AddPoints(list);
        return std::vector<Vec2>(list.begin(), list.end());
    }
    // Takes a copy and orders it by x, then y, so that two point lists can be compared without
    // regard to the order in which an entity adds its points. The y comparison is needed because
    // box corners share x values: (2, 3.5) comes before (2, 4.5).
    static std::vector<Vec2> Sorted(std::vector<Vec2> points)
    {
        std::sort(points.begin(), points.end(),
                  [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        return points;
    }
};

TEST_F(EntityTest, EveryKindStartsUnplacedWithTheNextIDAndItsScriptName)
{
    const physics::GeomPtr box(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
    const struct
    {
        const char* name;
        // A maker rather than a finished entity, so that construction happens inside the loop, in
        // row order. The check for consecutive IDs relies on that.
        std::function<EntityPtr()> make;
    } rows[] = {
        {"box", [] { return MakeBox(Vec2(0, 0)); }},
        {"circle", [] { return MakeCircle(Vec2(0, 0), 1); }},
        {"polygon",
         [] { return EntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(0, 0, 1, 1))); }},
        {"plane", [] { return MakeGround(); }},
        {"hinge", [] { return EntityPtr(new app::HingeEntity(0.1f)); }},
        {"fixjoint", [] { return EntityPtr(new app::FixJointEntity(0.1f)); }},
        {"spring", [] { return EntityPtr(new app::SpringEntity(0.1f)); }},
        {"pen", [] { return EntityPtr(new app::TracerEntity(0.1f)); }},
        {"laserPen", [] { return EntityPtr(new app::LaserPenEntity(0.1f)); }},
    };
    // Keeps the entities of earlier rows alive, and its first element supplies the base for the ID
    // check.
    std::vector<EntityPtr> made;
    for (const auto& row : rows)
    {
        made.push_back(row.make());
        const app::Entity& entity = *made.back();
        EXPECT_EQ(row.name, entity.GetReflectedName());
        // The first ID is not assumed to have a fixed value. With three entities made, the third
        // must have the first one's ID plus 2.
        EXPECT_EQ(made.front()->GetEntityID() + made.size() - 1, entity.GetEntityID()) << row.name;
        EXPECT_EQ(kInf, entity.GetZDepth()) << row.name;
        EXPECT_FALSE(entity.m_chain) << row.name;
        EXPECT_FALSE(entity.m_selected) << row.name;
        EXPECT_FALSE(entity.m_highlighted) << row.name;
    }
}

TEST_F(EntityTest, ADepthReachesTheShapeOfAGeometryEntity)
{
    const auto box = MakeBox(Vec2(0, 0));
    EXPECT_EQ(kInf, box->GetGeom()->GetZDepth());
    box->SetZDepth(3);
    EXPECT_EQ(3, box->GetZDepth());
    EXPECT_EQ(3, box->GetGeom()->GetZDepth());
    // This hinge has no shape assigned, so the depth has to be kept by the entity itself. The
    // value also shows that negative depths are accepted.
    const auto hinge = MakeJoint<app::HingeEntity>(1, Vec2(0, 0), Vec2(0, 0));
    hinge->SetZDepth(-2);
    EXPECT_EQ(-2, hinge->GetZDepth());
}

TEST_F(EntityTest, BoxesAndCharacteristicPointsComeFromThePhysicsObjects)
{
    // Centre (3, 4) and size (2, 1) give the box from (2, 3.5) to (4, 4.5) expected below. The two
    // hooks in the table are attached to this box as well.
    const auto carrier = MakeBox(Vec2(3, 4), Vec2(2, 1));
    const physics::SpringJointPtr spring(
        new physics::SpringJoint(carrier->GetGeom(), m_sim.GetWorldGeom(), Vec2(0, 0), Vec2(4, 0)));
    const auto springEntity = MakeJoint<app::SpringEntity>(1, Vec2(0, 0), Vec2(4, 0));
    springEntity->m_spring = spring;
    // Hinge and fixed joint have a square box around the midpoint of their positions: (0, 0) and
    // (2, 0) with size 1 give (1, 0) plus and minus 0.5, though both ends are reported as points.
    // The spring's box runs its whole length and is widened by half its size to each side. The
    // laser pen's box is twice as wide as it is high: size 2 at (3.5, 4) gives 1 to each side but
    // 0.5 up and down.
    const struct
    {
        const char* name;
        EntityPtr entity;
        math::BoundingBox2 box;
        std::vector<Vec2> points;
    } rows[] = {
        {"box",
         carrier,
         {Vec2(2, 3.5f), Vec2(4, 4.5f)},
         {Vec2(2, 3.5f), Vec2(4, 3.5f), Vec2(4, 4.5f), Vec2(2, 4.5f)}},
        {"plane", MakeGround(), {Vec2(-kInf, -kInf), Vec2(kInf, kInf)}, {}},
        {"hinge",
         MakeJoint<app::HingeEntity>(1, Vec2(0, 0), Vec2(2, 0)),
         {Vec2(0.5f, -0.5f), Vec2(1.5f, 0.5f)},
         {Vec2(0, 0), Vec2(2, 0)}},
        {"fixjoint",
         MakeJoint<app::FixJointEntity>(1, Vec2(0, 0), Vec2(2, 0)),
         {Vec2(0.5f, -0.5f), Vec2(1.5f, 0.5f)},
         {Vec2(0, 0), Vec2(2, 0)}},
        {"spring", springEntity, {Vec2(0, -0.5f), Vec2(4, 0.5f)}, {Vec2(0, 0), Vec2(4, 0)}},
        {"tracer",
         MakeHook<app::TracerEntity>(1, carrier->GetGeom(), Vec2(0.5f, 0)),
         {Vec2(3, 3.5f), Vec2(4, 4.5f)},
         {Vec2(3.5f, 4)}},
        {"laser pen",
         MakeHook<app::LaserPenEntity>(2, carrier->GetGeom(), Vec2(0.5f, 0)),
         {Vec2(2.5f, 3.5f), Vec2(4.5f, 4.5f)},
         {Vec2(3.5f, 4)}},
    };
    for (const auto& row : rows)
    {
        const math::BoundingBox2 box = row.entity->CalcAABB();
        // Exact comparison works because the finite values are multiples of one half, which
        // floating point holds exactly, and equal infinities compare equal for the plane.
        EXPECT_EQ(row.box.min, box.min) << row.name;
        EXPECT_EQ(row.box.max, box.max) << row.name;
        EXPECT_EQ(Sorted(row.points), Sorted(Points(*row.entity))) << row.name;
    }
}

// Every outline point of every contour, the corners among them.
TEST_F(EntityTest, APolygonGivesItsWorldVerticesAsPoints)
{
    const physics::PolygonPtr polygon = physics::CreateBoxPolygon(0, 0, 2, 1);
    const app::PolyEntity entity(polygon);
    const std::vector<Vec2> points = Points(entity);
    const math::Vec2List& vertices = polygon->GetWorldVertices();
    // Compared unsorted, so the entity must also keep the polygon's own vertex order.
    EXPECT_EQ(std::vector<Vec2>(vertices.begin(), vertices.end()), points);
    for (const Vec2 corner : {Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(0, 1)})
        EXPECT_NE(points.end(), std::find(points.begin(), points.end(), corner)) << corner;
    EXPECT_EQ(Vec2(0, 0), entity.CalcAABB().min);
    EXPECT_EQ(Vec2(2, 1), entity.CalcAABB().max);
}

// The outline from the world +x axis counter-clockwise, whatever the circle's own angle.
TEST_F(EntityTest, ACircleGivesItsOutlineAsPoints)
{
    const auto circle = MakeCircle(Vec2(1, 2), 0.5f);
    circle->GetGeom()->SetAngle(1);
    const std::vector<Vec2> points = Points(*circle);
    // Has to stop the test on failure, since the lines below index into the list.
    ASSERT_EQ(128u, points.size());
    EXPECT_EQ(Vec2(1.5f, 2), points[0]);
    // Point 32 of 128 is a quarter turn from the start, so it lies straight above the centre: (1,
    // 2 + 0.5). The tolerance allows for rounding in the outline's computation.
    EXPECT_NEAR(1, points[32].x, 1e-6);
    EXPECT_NEAR(2.5, points[32].y, 1e-6);
    for (const Vec2& point : points)
        EXPECT_NEAR(0.5, (point - Vec2(1, 2)).Length(), 1e-6);
    EXPECT_EQ(Vec2(0.5f, 1.5f), circle->CalcAABB().min);
    EXPECT_EQ(Vec2(1.5f, 2.5f), circle->CalcAABB().max);
}

TEST_F(EntityTest, BoxTestsOverlapTheEntitysBoxAndHooksAreNeverCulled)
{
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 2));
    const auto tracer = MakeHook<app::TracerEntity>(0.1f, box->GetGeom(), Vec2(0, 0));
    const auto laser = MakeHook<app::LaserPenEntity>(0.1f, box->GetGeom(), Vec2(0, 0));
    // The box spans -1 to 1 on both axes. A test box starting at x = 1 shares just an edge and
    // still counts as meeting it, while one starting at 1.01 does not.
    const struct
    {
        const char* name;
        EntityPtr entity;
        math::BoundingBox2 box;
        bool meets;
    } rows[] = {
        {"box, overlapping", box, {Vec2(0.5f, 0.5f), Vec2(3, 3)}, true},
        {"box, touching", box, {Vec2(1, -3), Vec2(2, 3)}, true},
        {"box, apart", box, {Vec2(1.01f, -3), Vec2(2, 3)}, false},
        {"tracer, far away", tracer, {Vec2(50, 50), Vec2(51, 51)}, true},
        {"laser pen, far away", laser, {Vec2(50, 50), Vec2(51, 51)}, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.meets, row.entity->IntersectsBox(row.box)) << row.name;
}

TEST_F(EntityTest, HitsAndContainmentFollowTheShapesAndMarkers)
{
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 2));
    // Spans -5 to 5 on both axes. The circle at x = 4.5 with radius 0.6 reaches 5.1 and so is not
    // inside; the ground is unbounded and cannot be.
    const physics::Box container(Vec2(10, 10), Vec2(0, 0));
    // A joint is hit around the midpoint of its positions, within half its size. For the hinge
    // that is (1, 0) and 0.5: x = 1.4 hits, while x = 1.5, exactly on the radius, misses. The
    // larger fixed joint has its midpoint at (4, 4.5) and radius 1, so it reaches y = 5.5 and
    // leaves the container.
    const struct
    {
        const char* name;
        EntityPtr entity;
        Vec2 point;
        bool hit;
        bool inside;
    } rows[] = {
        {"box, at its centre", box, Vec2(0, 0), true, true},
        {"box, beside it", box, Vec2(1.5f, 0), false, true},
        {"circle", MakeCircle(Vec2(4, 0), 0.5f), Vec2(4, 0.4f), true, true},
        {"circle reaching out", MakeCircle(Vec2(4.5f, 0), 0.6f), Vec2(5.2f, 0), false, false},
        {"ground, below", MakeGround(), Vec2(0, -1), true, false},
        {"ground, above", MakeGround(), Vec2(0, 1), false, false},
        {"hinge, within the radius", MakeJoint<app::HingeEntity>(1, Vec2(0, 0), Vec2(2, 0)),
         Vec2(1.4f, 0), true, true},
        {"hinge, on the radius", MakeJoint<app::HingeEntity>(1, Vec2(0, 0), Vec2(2, 0)),
         Vec2(1.5f, 0), false, true},
        {"fixed joint", MakeJoint<app::FixJointEntity>(1, Vec2(3, 3), Vec2(3, 4)), Vec2(3, 3.9f),
         true, true},
        {"fixed joint, reaching out", MakeJoint<app::FixJointEntity>(2, Vec2(4, 4), Vec2(4, 5)),
         Vec2(4, 6), false, false},
        {"tracer", MakeHook<app::TracerEntity>(1, box->GetGeom(), Vec2(0.5f, 0)), Vec2(0.9f, 0),
         true, true},
        {"tracer, off", MakeHook<app::TracerEntity>(1, box->GetGeom(), Vec2(0.5f, 0)),
         Vec2(1.1f, 0), false, true},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.hit, row.entity->HitTest(row.point)) << row.name;
        EXPECT_EQ(row.inside, row.entity->IsInsideShape(container)) << row.name;
    }
}

TEST_F(EntityTest, AGeometryEntityJoinsInItsOwnBodyAndLeavesItsBodyWithItsShape)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(3, 0));
    EXPECT_FALSE(a->IsAlive());
    a->AddToSimulation();
    // Held here because the entity no longer gives access to the body once its shape has left, yet
    // the body is examined until the end of the test.
    const physics::BodyPtr body = a->GetBody();
    ASSERT_TRUE(body);
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(body->m_static);
    EXPECT_TRUE(a->IsAlive());

    // A second shape of the same body goes in with it, and the body stays for it.
    body->AddGeom(b->GetGeom());
    b->AddToSimulation();
    EXPECT_EQ(body, b->GetBody());
    a->RemoveFromSimulation();
    EXPECT_FALSE(a->GetBody());
    EXPECT_FALSE(a->IsAlive());
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    // The body must have lost the first shape, not merely stayed in the simulation; comparing as
    // sets ignores the order of its shapes.
    EXPECT_EQ(std::set<physics::Geom*>{b->GetGeom().Get()}, SetOf(body->GetGeoms()));
    EXPECT_TRUE(b->IsAlive());

    b->RemoveFromSimulation();
    // With its last shape gone, the body leaves the simulation too.
    EXPECT_FALSE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(b->IsAlive());
    // Taken out once, a shape leaves nothing to take out again.
    b->RemoveFromSimulation();
}

TEST_F(EntityTest, JointsLiveWhileBothShapesAreInTheSimulation)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(2, 0));
    a->AddToSimulation();
    const auto hinge = MakeJoint<app::HingeEntity>(0.1f, Vec2(1, 0), Vec2(1, 0));
    EXPECT_FALSE(hinge->IsAlive());
    hinge->m_geoms[0] = a->GetGeom();
    hinge->m_geoms[1] = b->GetGeom();
    hinge->m_hinge = physics::HingePtr(new physics::Hinge(a->GetGeom(), b->GetGeom(), Vec2(1, 0)));
    hinge->AddToSimulation();
    // The constraint is registered although one of its shapes is still outside, so being
    // registered is not enough to be alive.
    EXPECT_TRUE(m_sim.HasConstraint(hinge->m_hinge));
    EXPECT_FALSE(hinge->IsAlive()) << "b is not in the simulation";
    b->AddToSimulation();
    EXPECT_TRUE(hinge->IsAlive());
    hinge->RemoveFromSimulation();
    EXPECT_FALSE(m_sim.HasConstraint(hinge->m_hinge));
    // Neither box was taken out, so the joint's own removal is what ends its life here.
    EXPECT_FALSE(hinge->IsAlive());

    const auto spring = MakeJoint<app::SpringEntity>(0.1f, Vec2(0, 0), Vec2(2, 0));
    spring->m_geoms[0] = a->GetGeom();
    // The world's shape counts as present without being added, so the spring is alive with just
    // one box in the simulation.
    spring->m_geoms[1] = m_sim.GetWorldGeom();
    spring->m_spring = physics::SpringJointPtr(
        new physics::SpringJoint(a->GetGeom(), m_sim.GetWorldGeom(), Vec2(0, 0), Vec2(2, 0)));
    spring->AddToSimulation();
    EXPECT_TRUE(m_sim.HasJoint(spring->m_spring));
    EXPECT_TRUE(spring->IsAlive());
    spring->RemoveFromSimulation();
    EXPECT_FALSE(m_sim.HasJoint(spring->m_spring));
}

TEST_F(EntityTest, HooksLiveWhileTheirShapesBodyIsInTheSimulation)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto onBox = MakeHook<app::TracerEntity>(0.1f, box->GetGeom(), Vec2(0, 0));
    const auto onWorld = MakeHook<app::LaserPenEntity>(0.1f, m_sim.GetWorldGeom(), Vec2(0, 0));
    // Never given a shape, unlike the other two hooks.
    const util::SharedPtr<app::TracerEntity> loose(new app::TracerEntity(0.1f));
    EXPECT_FALSE(onBox->IsAlive());
    box->AddToSimulation();
    EXPECT_TRUE(onBox->IsAlive());
    EXPECT_TRUE(onWorld->IsAlive());
    EXPECT_FALSE(loose->IsAlive());
    // A hook without a shape still reports one point, with both coordinates NaN. It has to be
    // tested with isnan, because NaN compares unequal even to itself.
    const Vec2 nowhere = Points(*loose).at(0);
    EXPECT_TRUE(std::isnan(nowhere.x) && std::isnan(nowhere.y));
    // A hook puts nothing into the simulation of its own.
    const size_t bodies = m_sim.GetBodyCount();
    onBox->AddToSimulation();
    onBox->RemoveFromSimulation();
    EXPECT_EQ(bodies, m_sim.GetBodyCount());
    // Unlike a joint, a hook survives its own removal, because its life follows the body of the
    // shape it is attached to.
    EXPECT_TRUE(onBox->IsAlive());
}

} // namespace
