/*
 * Builds small scenes, applies one transform to a group and compares the outcome with numbers
 * worked out by hand. Geometry entities are swapped for new copies, which the two maps tie to
 * their originals, while joints and hooks stay the same objects and are attached to the copies.
 * The group passed in is edited in place, so the tests read the result back from it. A second
 * fixture extends the first for mirroring and flipping, where members are recognised by area
 * because their pointers change. Tests that loop over rows clear the scene after each row, so the
 * next starts from a fresh one.
 */
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Chain.h"
#include "app/undo/Undoer.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "util/Exception.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace apptest
{
namespace
{

using app::GeomEntityPtr;
using math::Mat3;
using math::Vec2;

// The entries are given row by row with the shift in the third column, so a point goes to (sx * x
// + shift.x, sy * y + shift.y). With a scale of 2 and 3 and a shift of (1, 0), the point (1, 2)
// lands on (3, 6).
Mat3 Scale(math::real sx, math::real sy, Vec2 shift = Vec2(0, 0))
{
    return Mat3(sx, 0, shift.x, 0, sy, shift.y, 0, 0, 1);
}

// Turns counter-clockwise by an angle in radians. Both diagonal entries equal the cosine, which
// matters below, where shapes and hook angles take their change from the diagonal alone.
Mat3 Rotation(math::real angle)
{
    return Mat3(std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0, 0, 0, 1);
}

// Fixture for joints and hooks placed at given world points. The world and local forms of an
// attachment agree from the start, so a mismatch after a transform comes from the transform and
// not from the setup.
class SceneScaleTest : public SceneTest
{
protected:
    // Both ends at their world points.
    template <class Joint>
    util::SharedPtr<Joint> AddJoint(const physics::GeomPtr& geom0, const physics::GeomPtr& geom1,
                                    Vec2 world0, Vec2 world1)
    {
        const util::SharedPtr<Joint> joint(new Joint(0.2f));
        joint->m_geoms[0] = geom0;
        joint->m_geoms[1] = geom1;
        const Vec2 world[2] = {world0, world1};
        // Each local point comes from the inverse of the geometry's current transform, so the
        // geometry must already stand where the test wants it. Both ends are complete before the
        // joint enters the scene.
        for (int end = 0; end < 2; ++end)
        {
            joint->m_worldPos[end] = world[end];
            joint->m_localPos[end] =
                math::TransformPoint(joint->m_geoms[end]->GetWorldTransformInv(), world[end]);
        }
        m_scene.AddEntity(joint);
        return joint;
    }
    template <class Hook>
    util::SharedPtr<Hook> AddHook(const physics::GeomPtr& geom, Vec2 world, math::real angle = 0)
    {
        // The point arrives in world coordinates and is stored in the geometry's own frame. The
        // angle is given in world terms, and it is set once the hook has its geometry.
        const util::SharedPtr<Hook> hook(new Hook(0.2f));
        hook->SetGeom(geom, math::TransformPoint(geom->GetWorldTransformInv(), world));
        hook->SetWorldAngle(angle);
        m_scene.AddEntity(hook);
        return hook;
    }
    // The one geometry entity of the group.
    static app::GeomEntity& OnlyShape(const app::Group& group)
    {
        // The checks are EXPECT and not ASSERT because a fatal assertion can stand only in a
        // function returning void. Callers must pass a group that holds a geometry entity, since
        // the result is dereferenced either way.
        app::GeomEntity* found = nullptr;
        for (const app::EntityPtr& entity : group.m_entities)
            if (app::GeomEntity* shape = dynamic_cast<app::GeomEntity*>(entity.Get()))
            {
                EXPECT_EQ(nullptr, found) << "more than one shape";
                found = shape;
            }
        EXPECT_NE(nullptr, found);
        return *found;
    }
    static Vec2 HalfExtents(const app::GeomEntity& shape)
    {
        // These are half the sizes given to AddedBox: a box made with (2, 1) reports (1, 0.5).
        return shape.GetGeom()->GetOBB().halfExtents;
    }
    static physics::AbstractBody* BodyOf(const app::GeomEntity& entity)
    {
        // The raw pointer serves for identity: two shapes are glued together exactly when they
        // give the same body.
        return entity.GetGeom()->GetBodyPtr();
    }
    static void ExpectNear(Vec2 expected, Vec2 actual, const std::string& what,
                           float tolerance = 1e-5f)
    {
        // The tolerance holds for each axis on its own, not for the distance between the points.
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    }
};

TEST_F(SceneScaleTest, IdentityLeavesMapsAndSceneAlone)
{
    const auto box = AddedBox(Vec2(1, 2));
    const app::GroupPtr group = MakeGroup({box});
    // The stranger is no member of the group. Its map entries act as markers: a transform that
    // does real work empties the maps first, as the water test shows, so their survival proves
    // that the identity returns early.
    const auto stranger = MakeBox(Vec2(5, 5));
    app::EntityMap entityMap;
    entityMap[stranger] = stranger;
    app::GeomMap geomMap;
    geomMap[stranger->GetGeom()] = stranger->GetGeom();

    m_scene.ScaleTransform(group, Mat3(), entityMap, geomMap);

    EXPECT_EQ(1u, entityMap.size());
    EXPECT_EQ(1u, geomMap.size());
    EXPECT_TRUE(m_scene.HasEntity(box));
    EXPECT_EQ(SetOf(group->m_entities), std::set<app::Entity*>{box.Get()});
}

// Refused before anything changes, the maps included.
TEST_F(SceneScaleTest, SingularOrNonFiniteMatrixChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        Mat3 m;
    };
    // Each row defeats a different shortcut. The matrix with rows (1, 2) and (2, 4) has a nonzero
    // diagonal but a determinant of 1 * 4 - 2 * 2 = 0. The NaN sits in the shift, where the upper
    // left 2 x 2 part still has determinant 1, so testing that part alone would let it through.
    const std::vector<Row> rows = {
        {"zero scale along x", Scale(0, 1)},
        {"rows alike", Mat3(1, 2, 0, 2, 4, 0, 0, 0, 1)},
        {"NaN shift", Scale(1, 1, Vec2(nan, 0))},
        {"infinite scale", Scale(inf, 1)},
    };
    for (const Row& row : rows)
    {
        const auto box = AddedBox(Vec2(1, 2));
        const physics::ParticlePtr particle = MakeParticle(Vec2(3, 3));
        const app::GroupPtr group = MakeGroup({box});
        group->AddParticle(particle);
        app::EntityMap entityMap;
        entityMap[box] = box;
        app::GeomMap geomMap;

        EXPECT_THROW(m_scene.ScaleTransform(group, row.m, entityMap, geomMap), BadDataException)
            << row.name;

        EXPECT_EQ(1u, entityMap.size()) << row.name;
        // Four entities besides the box are taken off the count. A copy put into the scene before
        // the refusal would raise it, even if the original were still there.
        EXPECT_EQ(1u, m_scene.m_entityList.size() - 4) << row.name << ": only the box and planes";
        EXPECT_TRUE(m_scene.HasEntity(box)) << row.name;
        EXPECT_EQ(SetOf(group->m_entities), std::set<app::Entity*>{box.Get()}) << row.name;
        ExpectNear(Vec2(1, 2), box->GetGeom()->m_pos, row.name);
        ExpectNear(Vec2(3, 3), particle->m_pos, row.name);
        // The count above assumes one box, so the box of this row has to go before the next one is
        // added.
        m_scene.ClearScene();
    }
}

TEST_F(SceneScaleTest, WaterOnlyGroupMovesWithEmptyMaps)
{
    // The particle belongs to the group but is not added to the simulation, so its move can come
    // only through the group's own particle set.
    const physics::ParticlePtr particle = MakeParticle(Vec2(1, 2));
    const app::GroupPtr group(new app::Group("water"));
    group->AddParticle(particle);
    const auto stranger = MakeBox(Vec2(5, 5));
    app::EntityMap entityMap;
    entityMap[stranger] = stranger;
    app::GeomMap geomMap;

    m_scene.ScaleTransform(group, Scale(2, 3, Vec2(1, 0)), entityMap, geomMap);

    // No entity is replaced here, yet the stale entry of the stranger is gone: the caller's maps
    // are reset, not added to.
    EXPECT_TRUE(entityMap.empty());
    EXPECT_TRUE(geomMap.empty());
    ExpectNear(Vec2(3, 6), particle->m_pos, "particle");
}

// Only the diagonal reaches the shape; the rest of the matrix moves positions.
TEST_F(SceneScaleTest, ShapesTakeTheDiagonalAndMoveByTheWholeMatrix)
{
    struct Row
    {
        const char* name;
        Mat3 m;
        Vec2 expectedPos;
        Vec2 expectedHalfExtents;
    };
    // The box starts at (1, 2) with half extents (1, 0.5). For the turn, x is 0.5 * 1 - 0.866 * 2
    // and y is 0.866 * 1 + 0.5 * 2, while both half extents are multiplied by cos 60 = 0.5. The
    // shear moves x to 1 + 2 = 3 but has ones on its diagonal, so the size stays.
    const std::vector<Row> rows = {
        {"translation", Scale(1, 1, Vec2(2, -1)), Vec2(3, 1), Vec2(1, 0.5f)},
        {"scale 2", Scale(2, 2), Vec2(2, 4), Vec2(2, 1)},
        // The diagonal of a turn shrinks the shape by its cosine.
        {"turn by 60 degrees", Rotation(float(M_PI / 3)),
         Vec2(0.5f - std::sqrt(3.f), std::sqrt(3.f) / 2 + 1), Vec2(0.5f, 0.25f)},
        {"shear", Mat3(1, 1, 0, 0, 1, 0, 0, 0, 1), Vec2(3, 2), Vec2(1, 0.5f)},
    };
    for (const Row& row : rows)
    {
        const auto box = AddedBox(Vec2(1, 2), Vec2(2, 1));
        // Both velocities must reach the copy unchanged under each matrix, so a scale of 2 does
        // not double the speed and a turn does not change its direction.
        box->GetGeom()->m_vel = Vec2(0.5f, -1);
        box->GetGeom()->m_angVel = 0.25f;
        const app::GroupPtr group = MakeGroup({box});
        app::EntityMap entityMap;
        app::GeomMap geomMap;

        m_scene.ScaleTransform(group, row.m, entityMap, geomMap);

        // The size is asserted first because looking up a missing key with operator[] inserts an
        // empty entry, which would hide that the box was never mapped.
        ASSERT_EQ(1u, entityMap.size()) << row.name;
        const app::GeomEntity& copy = OnlyShape(*group);
        EXPECT_EQ(&copy, entityMap[box].Get()) << row.name;
        EXPECT_EQ(copy.GetGeom(), geomMap[box->GetGeom()]) << row.name;
        EXPECT_NE(box->GetEntityID(), copy.GetEntityID()) << row.name << ": a new entity";
        EXPECT_FALSE(m_scene.HasEntity(box)) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(entityMap[box])) << row.name;
        ExpectNear(row.expectedPos, copy.GetGeom()->m_pos, row.name);
        ExpectNear(row.expectedHalfExtents, HalfExtents(copy), row.name);
        EXPECT_NEAR(0, copy.GetGeom()->GetAngle(), 1e-6f) << row.name << ": never turned";
        ExpectNear(Vec2(0.5f, -1), copy.GetGeom()->m_vel, row.name);
        EXPECT_FLOAT_EQ(0.25f, copy.GetGeom()->m_angVel) << row.name;
        m_scene.ClearScene();
    }
}

TEST_F(SceneScaleTest, TurnedBoxStretchedAlongXBecomesAPolygon)
{
    const auto box = MakeTurnedBox(float(M_PI / 4));
    m_scene.AddEntity(box);
    const app::GroupPtr group = MakeGroup({box});

    m_scene.ScaleGroup(group, Scale(2, 1));

    const app::GeomEntity& copy = OnlyShape(*group);
    EXPECT_NE(nullptr, dynamic_cast<const app::PolyEntity*>(&copy)) << "a rhombus is no box";
    EXPECT_NEAR(2, copy.GetGeom()->Area(), 1e-4f);
    // The corners of the turned unit box, stretched along x.
    const physics::Geom& shape = *copy.GetGeom();
    // The corners lie at about (1.41, 0) and (0, 0.71), so a point is inside when |x| / 1.41 + |y|
    // / 0.71 is below 1. The first two points give about 0.92. The point (0.8, 0.4) gives 1.13,
    // although a plain box around the same corners would contain it.
    EXPECT_TRUE(shape.IsInside(Vec2(1.3f, 0)));
    EXPECT_TRUE(shape.IsInside(Vec2(0, 0.65f)));
    EXPECT_FALSE(shape.IsInside(Vec2(0.8f, 0.4f))) << "outside the rhombus's edge";
}

TEST_F(SceneScaleTest, GluedShapesStayInOneBody)
{
    const auto left = AddedBox(Vec2(0, 0));
    const auto right = AddedBox(Vec2(0.9f, 0));
    // The body of the left box takes in the right one, so that one body holds two shapes before
    // the transform.
    physics::BodyPtr body = util::SharedPtrDynamicCast<physics::Body>(left->GetGeom()->GetBody());
    const app::GroupPtr group = MakeGroup({left, right});
    ASSERT_TRUE(group->GlueGeoms(body));
    const auto floor = AddedBox(Vec2(0, -3), Vec2(5, 1));
    physics::BodyPtr world = m_sim.GetWorldBody();
    ASSERT_TRUE(MakeGroup({floor})->GlueGeoms(world));
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    // One group mixes shapes of a shared body with a shape of the world body. Each copy has to
    // return to the body its original came from and must not receive a new one.
    m_scene.ScaleTransform(MakeGroup({left, right, floor}), Scale(2, 2), entityMap, geomMap);

    EXPECT_EQ(body.Get(), BodyOf(*util::SharedPtrDynamicCast<app::GeomEntity>(entityMap[left])));
    EXPECT_EQ(body.Get(), BodyOf(*util::SharedPtrDynamicCast<app::GeomEntity>(entityMap[right])));
    EXPECT_EQ(world.Get(), BodyOf(*util::SharedPtrDynamicCast<app::GeomEntity>(entityMap[floor])));
    // Two and not four: the originals have left the body as the copies came in.
    EXPECT_EQ(2u, body->GetGeoms().size());
}

TEST_F(SceneScaleTest, LengthsOfTheGroupScaleWithTheMatrix)
{
    const auto box = AddedBox(Vec2(0, 0), Vec2(2, 2));
    const auto other = AddedBox(Vec2(0.5f, 0), Vec2(2, 2));
    // The ends are 1 apart while the rest length is set to 1.5, so the two values can't be
    // mistaken for each other. Doubling gives ends 2 apart and a length of 3.
    const auto spring = AddJoint<app::SpringEntity>(box->GetGeom(), other->GetGeom(),
                                                    Vec2(-0.5f, 0), Vec2(0.5f, 0));
    spring->SetLength(1.5f);
    const auto tracer = AddHook<app::TracerEntity>(box->GetGeom(), Vec2(0.2f, 0.2f));
    const auto pen = AddHook<app::LaserPenEntity>(box->GetGeom(), Vec2(-0.2f, 0.2f));
    const app::GroupPtr group = MakeGroup({box, other, spring, tracer, pen});

    m_scene.ScaleGroup(group, Scale(2, 2));

    EXPECT_FLOAT_EQ(0.4f, spring->m_size);
    EXPECT_FLOAT_EQ(3, spring->GetLength());
    EXPECT_FLOAT_EQ(0.4f, tracer->m_size.Get());
    EXPECT_FLOAT_EQ(0.4f, pen->m_size.Get());
    // The test sets no fade distance, so the expected 50 depends on the value a new pen starts
    // with.
    EXPECT_FLOAT_EQ(50, pen->m_fadeDist.Get());
    // Infinity times 2 is still infinity, so an unlimited velocity must not turn into a finite one
    // or NaN.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), pen->m_velocity.Get());
    ExpectNear(Vec2(0.4f, 0.4f), tracer->GetPos(), "tracer");
    // The tracer is still the same object in the group, unlike the box, which was replaced. Its
    // attachment therefore has to be moved to the copy, as the next check demands.
    EXPECT_EQ(SetOf(group->m_entities).count(tracer.Get()), 1u);
    EXPECT_NE(box->GetGeom(), tracer->GetGeom()) << "re-hooked on the copy";
    ExpectNear(Vec2(-1, 0), spring->m_worldPos[0], "spring end 0");
    ExpectNear(Vec2(1, 0), spring->m_worldPos[1], "spring end 1");
}

// a' = atan2(m11 sin a, m00 cos a), 0 when both vanish.
TEST_F(SceneScaleTest, HooksOfTheGroupTurnByTheDiagonalRule)
{
    struct Row
    {
        const char* name;
        Mat3 m;
        math::real angle;
        math::real expected;
    };
    // A turn has equal cosines on its diagonal, so they cancel and the angle stays. The stretch
    // gives atan2(1, 2), about 0.46, from 0.79. The mirror negates the cosine part, which turns
    // 0.3 into pi - 0.3. The last matrix has a zero diagonal but determinant 1, so it is not
    // refused and reaches the case where both arguments vanish.
    const std::vector<Row> rows = {
        {"turn keeps the angle", Rotation(0.5f), 0.3f, 0.3f},
        {"stretch along x flattens", Scale(2, 1), float(M_PI / 4), std::atan2(1.f, 2.f)},
        {"mirror in x", Scale(-1, 1), 0.3f, float(M_PI) - 0.3f},
        {"no x on a vertical pen", Mat3(0, 1, 0, -1, 0, 0, 0, 0, 1), float(M_PI / 2), 0},
    };
    for (const Row& row : rows)
    {
        const auto box = AddedBox(Vec2(0, 0), Vec2(2, 2));
        const auto tracer = AddHook<app::TracerEntity>(box->GetGeom(), Vec2(0.1f, 0), row.angle);

        m_scene.ScaleGroup(MakeGroup({box, tracer}), row.m);

        EXPECT_NEAR(row.expected, tracer->GetAngle(), 1e-5f) << row.name;
        m_scene.ClearScene();
    }
}

TEST_F(SceneScaleTest, JointEndsOnOutsideShapesFollowOrLeave)
{
    struct Row
    {
        const char* name;
        // Whether the outside end starts on the world geometry instead of the outside box.
        bool onWorld;
        Vec2 shift;
        // 0 the outside box, 1 the world geometry, -1 gone.
        int expectedEnd;
    };
    // The outside box covers x from -2 to 2 and y from 2.5 to 3.5. The end at (0, 3) moves to
    // (0.5, 3), still inside it, or to (5, 3), where nothing but the background remains to hold
    // it.
    const std::vector<Row> rows = {
        {"still over the outside box", false, Vec2(0.5f, 0), 0},
        {"off the outside box onto the background", false, Vec2(5, 0), 1},
        {"background end", true, Vec2(5, 0), 1},
    };
    for (const Row& row : rows)
    {
        const auto box = AddedBox(Vec2(0, 0));
        const auto outside = AddedBox(Vec2(0, 3), Vec2(4, 1));
        const physics::GeomPtr outsideGeom =
            row.onWorld ? physics::GeomPtr(m_sim.GetWorldGeom()) : outside->GetGeom();
        // The hinge is a member but its second shape is not, so that end moves with the matrix
        // while the shape under it stays put. The end must then be attached anew by position.
        const auto hinge =
            AddJoint<app::HingeEntity>(box->GetGeom(), outsideGeom, Vec2(0, 0), Vec2(0, 3));
        const app::GroupPtr group = MakeGroup({box, hinge});

        m_scene.ScaleGroup(group, Scale(1, 1, row.shift));

        // The hinge itself survives, and its first end must sit on the copy of the box, not on the
        // box that was replaced.
        ASSERT_TRUE(m_scene.HasEntity(hinge)) << row.name;
        EXPECT_EQ(OnlyShape(*group).GetGeom(), hinge->m_geoms[0]) << row.name;
        EXPECT_EQ(row.expectedEnd == 0 ? outside->GetGeom()
                                       : physics::GeomPtr(m_sim.GetWorldGeom()),
                  hinge->m_geoms[1])
            << row.name;
        ExpectNear(Vec2(0, 3) + row.shift, hinge->m_worldPos[1], row.name);
        m_scene.ClearScene();
    }
}

// Both ends are re-attached; the background cannot take both.
TEST_F(SceneScaleTest, JointWhoseMovedEndFindsNothingLeaves)
{
    const auto outside = AddedBox(Vec2(0, 3), Vec2(4, 1));
    // The hinge is the only member, so both shapes stay while both ends shift by 5. The ends land
    // on (5, 0) and (5, 3), each over the background alone, and a joint from the background to
    // itself is dropped.
    const auto hinge = AddJoint<app::HingeEntity>(m_sim.GetWorldGeom(), outside->GetGeom(),
                                                  Vec2(0, 0), Vec2(0, 3));

    m_scene.ScaleGroup(MakeGroup({hinge}), Scale(1, 1, Vec2(5, 0)));

    EXPECT_FALSE(m_scene.HasEntity(hinge));
    EXPECT_TRUE(m_scene.HasEntity(outside));
}

TEST_F(SceneScaleTest, OutsideJointFollowsTheScaledShape)
{
    const auto box = AddedBox(Vec2(1, 0), Vec2(2, 2));
    const auto outside = AddedBox(Vec2(-3, 0));
    const auto hinge = AddJoint<app::HingeEntity>(box->GetGeom(), outside->GetGeom(),
                                                  Vec2(1.5f, 0.5f), Vec2(-3, 0));
    // The hinge is left out of the group on purpose. It has to follow because one of its shapes is
    // replaced, and if it still pointed to the old box it would hold a shape that has left the
    // scene.
    const app::GroupPtr group = MakeGroup({box});

    m_scene.ScaleGroup(group, Scale(2, 2));

    ASSERT_TRUE(m_scene.HasEntity(hinge));
    EXPECT_EQ(OnlyShape(*group).GetGeom(), hinge->m_geoms[0]);
    EXPECT_EQ(outside->GetGeom(), hinge->m_geoms[1]);
    // The end keeps its place on the material: (1.5, 0.5) doubles to (3, 1). The other end lies on
    // a shape outside the group and does not move, and the hinge keeps its own size.
    ExpectNear(Vec2(3, 1), hinge->m_worldPos[0], "end on the scaled box");
    ExpectNear(Vec2(-3, 0), hinge->m_worldPos[1], "end on the outside box");
    EXPECT_FLOAT_EQ(0.2f, hinge->m_size) << "not a member";
}

TEST_F(SceneScaleTest, OtherGroupsAndChainsHoldTheReplacement)
{
    const auto box = AddedBox(Vec2(0, 0));
    const auto neighbour = AddedBox(Vec2(3, 0));
    const app::GroupPtr named = MakeGroup({box, neighbour}, "named");
    m_scene.AddGroup(named);
    const app::ChainPtr chain(new app::Chain);
    // The places 0 and 2 leave a gap, so the later check on index 2 tells keeping the place from
    // appending at the end, which would also be wrong by one.
    chain->AddEntity(0, neighbour);
    chain->AddEntity(2, box);
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    // The scaled group is a separate, temporary one. The registered group and the chain are not
    // passed in, so the scene has to find them and put the copy in place of the box.
    m_scene.ScaleTransform(MakeGroup({box}), Scale(2, 2), entityMap, geomMap);

    const app::EntityPtr copy = entityMap[box];
    EXPECT_EQ(SetOf(named->m_entities), (std::set<app::Entity*>{copy.Get(), neighbour.Get()}));
    EXPECT_EQ(2, chain->IndexOf(copy));
    EXPECT_EQ(chain, copy->m_chain);
    // The link from entity to chain moves over with the membership, so the replaced box no longer
    // refers to a chain it has left.
    EXPECT_FALSE(box->m_chain);
}

// The texture stays on the same part of the material.
TEST_F(SceneScaleTest, TextureStretchesWithTheShape)
{
    const auto box = AddedBox(Vec2(0.3f, -0.2f), Vec2(2, 1));
    box->GetGeom()->SetAngle(0.4f);
    // The transform is brought up to date with the new angle before the texture lookup below reads
    // its inverse.
    box->GetGeom()->UpdateTransform();
    box->SetTextureMatrix(Mat3(0.5f, 0.1f, 0.2f, -0.1f, 0.5f, 0.3f, 0, 0, 1));
    // A world point goes first into the shape's frame and then through the texture matrix. When
    // the frame changes with the scale, the texture matrix must change the opposite way for the
    // result to stay the same.
    auto texCoord = [](const app::GeomEntity& entity, Vec2 world)
    {
        return math::TransformPoint(
            entity.GetTextureMatrix(),
            math::TransformPoint(entity.GetGeom()->GetWorldTransformInv(), world));
    };
    // The scale is uniform, so the turned box keeps right angles. The first point is the box's
    // centre and goes from (0.3, -0.2) to (1.6, -1.4).
    const Mat3 m = Scale(2, 2, Vec2(1, -1));
    const std::vector<Vec2> points = {Vec2(0.3f, -0.2f), Vec2(-0.3f, 0.1f), Vec2(0.8f, -0.4f)};
    std::vector<Vec2> before;
    // The coordinates are taken from the untouched original and later compared with those of the
    // copy at the moved points.
    for (const Vec2& point : points)
        before.push_back(texCoord(*box, point));
    const app::GroupPtr group = MakeGroup({box});

    m_scene.ScaleGroup(group, m);

    const app::GeomEntity& copy = OnlyShape(*group);
    for (size_t i = 0; i < points.size(); ++i)
        ExpectNear(before[i], texCoord(copy, math::TransformPointAffine(m, points[i])),
                   "point " + std::to_string(i));
}

// Adds what the undo snapshots need and a way to find members again after they have been replaced.
class SceneMirrorTest : public SceneScaleTest
{
protected:
    struct Pose
    {
        Vec2 position;
        math::real angle;
    };
    // Each member box's pose, by its area in hundredths, which tells them apart.
    static std::map<long, Pose> Poses(const app::Group& group)
    {
        // A unit box gets key 100 and a 2 by 1 box key 200. Reflection keeps areas, so keys match
        // before and after, but two members of equal area would overwrite each other, so each test
        // gives its boxes different areas.
        std::map<long, Pose> poses;
        for (const app::EntityPtr& entity : group.m_entities)
            if (const auto shape = dynamic_cast<const app::GeomEntity*>(entity.Get()))
                poses[std::lround(shape->GetGeom()->Area() * 100)] =
                    Pose{shape->GetGeom()->m_pos, shape->GetGeom()->GetAngle()};
        return poses;
    }

    // The edits take snapshots, whose settings name the published objects.
    apptest::PublishedSceneObjects m_published;
};

TEST_F(SceneMirrorTest, LongBarSwapsItsEndsAboutTheBoxCentre)
{
    // From x = -0.5 to 4.5: the centre is at x = 2.
    const auto small = AddedBox(Vec2(0, 1));
    const auto large = AddedBox(Vec2(3.5f, 1), Vec2(2, 1));
    const app::GroupPtr group = MakeGroup({small, large});
    // Other steps may already be on the undo list, so the test counts from here and does not
    // expect a list of one.
    const size_t pushed = apptest::UndoNames().size();

    m_scene.Mirror(group);

    std::map<long, Pose> poses = Poses(*group);
    // Reflection about x = 2 sends x to 4 - x: the small box goes from 0 to 4 and the large one
    // from 3.5 to 0.5. Their heights stay at 1.
    ExpectNear(Vec2(4, 1), poses[100].position, "small box");
    ExpectNear(Vec2(0.5f, 1), poses[200].position, "large box");
    const util::StringList keys = apptest::UndoNames();
    ASSERT_EQ(pushed + 1, keys.size()) << "one undo step";
    EXPECT_EQ("UndoMirror", keys.back());
}

TEST_F(SceneMirrorTest, SquareGroupMirrorsAboutItsWeightedCentre)
{
    // The small box lies inside the large one: the box of the points is the large square.
    const auto large = AddedBox(Vec2(0, 0), Vec2(2, 2));
    const auto small = AddedBox(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    const app::GroupPtr group = MakeGroup({large, small});
    // Taken before the call, because mirroring moves the members the centre is computed from.
    const Vec2 centre = group->CalcCenterByWeight(false);
    // The centre of the square is at x = 0. Unless the weighted centre is clearly different, the
    // positions below would fit either choice and prove nothing.
    ASSERT_GT(centre.x, 0.01f);

    m_scene.Mirror(group);

    std::map<long, Pose> poses = Poses(*group);
    ExpectNear(Vec2(2 * centre.x, 0), poses[400].position, "large box");
    ExpectNear(Vec2(2 * centre.x - 0.5f, 0.5f), poses[25].position, "small box");
}

TEST_F(SceneMirrorTest, OneFloorPlaneStaysHorizontal)
{
    const auto box = AddedBox(Vec2(1, 1));
    const auto floor = MakeGround();
    m_scene.AddEntity(floor);
    const app::GroupPtr group = MakeGroup({box, floor});

    m_scene.Mirror(group);

    // The floor entity is replaced like a box, so the plane has to be looked up in the group
    // again.
    const app::PlaneEntity* plane = nullptr;
    for (const app::EntityPtr& entity : group->m_entities)
        if (const auto found = dynamic_cast<const app::PlaneEntity*>(entity.Get()))
            plane = found;
    ASSERT_NE(nullptr, plane);
    EXPECT_NE(floor.Get(), plane) << "replaced";
    ExpectNear(Vec2(0, 1),
               Vec2(plane->GetPlane()->GetEquation().x, plane->GetPlane()->GetEquation().y),
               "floor normal");
    // The normal alone would allow a floor shifted up or down. A point of the old floor, far from
    // the box, has to lie on the new one as well.
    EXPECT_NEAR(0, plane->GetPlane()->Distance(Vec2(7, 0)), 1e-4f) << "the floor stays at y = 0";
}

TEST_F(SceneMirrorTest, MirrorOrFlipTwiceRestoresPositionsAndAngles)
{
    for (const bool flip : {false, true})
    {
        const char* name = flip ? "flip" : "mirror";
        const auto bar = AddedBox(Vec2(0, 1), Vec2(3, 0.5f));
        bar->GetGeom()->SetAngle(0.3f);
        const auto box = AddedBox(Vec2(1.5f, 1.2f), Vec2(0.7f, 0.7f));
        const app::GroupPtr group = MakeGroup({bar, box});
        // Poses holds plain values, so they stay as they were while the group's members are
        // replaced.
        const std::map<long, Pose> before = Poses(*group);

        // Each pass computes its centre anew. The second undoes the first because a reflection
        // about a group's own centre leaves that centre where it was.
        for (int i = 0; i < 2; ++i)
            flip ? group->Flip() : m_scene.Mirror(group);

        const std::map<long, Pose> after = Poses(*group);
        ASSERT_EQ(before.size(), after.size()) << name;
        for (const auto& entry : before)
        {
            ASSERT_TRUE(after.count(entry.first)) << name;
            ExpectNear(entry.second.position, after.at(entry.first).position, name);
            // A box looks the same after a quarter turn.
            EXPECT_NEAR(
                0,
                std::remainder(after.at(entry.first).angle - entry.second.angle, float(M_PI / 2)),
                1e-5f)
                << name;
        }
        m_scene.ClearScene();
    }
}

} // namespace
} // namespace apptest
