/*
 * Checks what becomes of a shape's surroundings when the scene swaps it for others: one box for
 * two halves through ReplaceGeom, or two shapes for one union through ReplaceGeoms. A test puts
 * the old shapes into the scene and ties something to them, such as a group, joint, pen, chain
 * link, shared body or velocity. It builds the replacements outside the scene, makes the call and
 * reads the state back from the replacements. The old entities stay held by the test, so they can
 * still be asked about once they have left. Tests that loop clear the scene after each pass.
 */
#include "SceneFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Chain.h"
#include "app/scene/SplitIntoIslands.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"

#include <string>

namespace apptest
{
namespace
{

using app::GeomEntityPtr;
using math::Vec2;

// A box 2 wide, cut at x = 0 into the halves given; the pieces are not yet in the scene.
class SceneReplaceTest : public SceneTest
{
protected:
    // With the default sizes the left piece spans x from -1 to 0 and the right one from 0 to 1,
    // together just the 2 by 1 box at the origin.
    static std::vector<GeomEntityPtr> Halves(Vec2 leftSize = Vec2(1, 1),
                                             Vec2 rightSize = Vec2(1, 1))
    {
        return {MakeBox(Vec2(-0.5f, 0), leftSize), MakeBox(Vec2(0.5f, 0), rightSize)};
    }
    // Both ends at the world point.
    template <class Joint>
    util::SharedPtr<Joint> AddJoint(const physics::GeomPtr& geom0, const physics::GeomPtr& geom1,
                                    Vec2 world)
    {
        const util::SharedPtr<Joint> joint(new Joint(0.2f));
        // Both shapes must be in place before the loop, which reads their transforms.
        joint->m_geoms[0] = geom0;
        joint->m_geoms[1] = geom1;
        for (int end = 0; end < 2; ++end)
        {
            joint->m_worldPos[end] = world;
            // One world point has different local coordinates on each shape, so each end goes
            // through its own shape's inverse. For (0.95, 0) an unturned box centred on (1.4, 0)
            // gets (-0.45, 0).
            joint->m_localPos[end] =
                math::TransformPoint(joint->m_geoms[end]->GetWorldTransformInv(), world);
        }
        // The joint enters the scene only once both ends are filled in.
        m_scene.AddEntity(joint);
        return joint;
    }
    util::SharedPtr<app::HingeEntity> AddHinge(const physics::GeomPtr& geom, Vec2 world)
    {
        // The shape is end 0 and the background end 1; the hinge checks rely on that order.
        return AddJoint<app::HingeEntity>(geom, m_sim.GetWorldGeom(), world);
    }
    // A polygon entity covering the box, for the union's replacement.
    static app::PolyEntityPtr MakePolyBox(math::real x0, math::real y0, math::real x1,
                                          math::real y1)
    {
        // Takes two opposite corners, unlike MakeBox, which takes a centre and a size.
        return app::PolyEntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(x0, y0, x1, y1)));
    }
    static physics::AbstractBody* BodyOf(const GeomEntityPtr& entity)
    {
        return entity->GetGeom()->GetBodyPtr();
    }
};

// One piece joins the group beforehand and the other does not, so both staying a member and being
// added by the replacement are covered.
TEST_F(SceneReplaceTest, PiecesTakeDepthGroupsPropertiesAndThePlaceOfTheOld)
{
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    old->SetZDepth(7);
    math::Vec4 red(1, 0, 0, 1);
    old->SetColor(red);
    const app::GroupPtr group = MakeGroup({old});
    m_scene.AddGroup(group);
    const std::vector<GeomEntityPtr> pieces = Halves();
    // Already a member: no second add, so one notification fewer.
    group->Add(pieces[0]);

    m_scene.ReplaceGeom(old, pieces);

    EXPECT_FALSE(m_scene.HasEntity(old));
    for (const GeomEntityPtr& piece : pieces)
    {
        EXPECT_TRUE(m_scene.HasEntity(piece));
        EXPECT_EQ(7, piece->GetZDepth());
        EXPECT_EQ(red, piece->GetColor());
        EXPECT_TRUE(group->m_entities.find(piece) != group->m_entities.end());
        EXPECT_TRUE(piece->IsAlive());
    }
}

// The old box both moves and spins, so the halves must differ in velocity: copying the old one to
// both would keep the momentum but lose the part of the angular momentum that lies in their orbit.
TEST_F(SceneReplaceTest, SpinningShapeKeepsMomentumAndAngularMomentum)
{
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    physics::Geom& oldGeom = *old->GetGeom();
    oldGeom.m_vel = Vec2(1, 2);
    oldGeom.m_angVel = 3;
    const math::real mass = oldGeom.Area() * oldGeom.GetDensity();
    // InertiaSansMass is per unit of mass, hence the factor. Both values are taken before the
    // call, while the old shape is still as it was set up.
    const math::real inertia = oldGeom.InertiaSansMass() * mass;
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    Vec2 momentum(0, 0);
    math::real angularMomentum = 0;
    for (const GeomEntityPtr& piece : pieces)
    {
        const physics::Geom& geom = *piece->GetGeom();
        const math::real m = geom.Area() * geom.GetDensity();
        // The velocity of a rigid body at an offset (x, y) from its centre is v + (-w y, w x).
        // With v = (1, 2) and w = 3 the halves at x = -0.5 and 0.5 get (1, 0.5) and (1, 3.5),
        // whose mean is (1, 2) again.
        const Vec2 expected(1 - 3 * geom.m_pos.y, 2 + 3 * geom.m_pos.x);
        EXPECT_NEAR(expected.x, geom.m_vel.x, 1e-5f);
        EXPECT_NEAR(expected.y, geom.m_vel.y, 1e-5f);
        EXPECT_EQ(3, geom.m_angVel);
        momentum += geom.m_vel * m;
        // About the old centre: own spin plus the orbit of the piece's centre.
        angularMomentum += geom.InertiaSansMass() * m * geom.m_angVel +
                           m * (geom.m_pos.x * geom.m_vel.y - geom.m_pos.y * geom.m_vel.x);
    }
    EXPECT_NEAR(mass * 1, momentum.x, 1e-4f);
    EXPECT_NEAR(mass * 2, momentum.y, 1e-4f);
    // At density 1 the old inertia is 2 * (4 + 1) / 12 = 5/6, which times 3 gives 2.5. The halves
    // give 1 from their own spin and 0.5 * 3.5 - 0.5 * 0.5 = 1.5 from their orbit. The tolerance
    // grows with the expected value.
    EXPECT_NEAR(inertia * 3, angularMomentum, 1e-4f * inertia * 3);
}

TEST_F(SceneReplaceTest, HingesMoveToThePieceUnderTheirAnchorOrLeave)
{
    struct Row
    {
        const char* name;
        Vec2 anchor;
        // The index of the piece the hinge must hold, -1 when it must be gone.
        int piece;
    };
    // The last row settles a tie: x = 0.05 lies in both pieces, and the one earlier in the list
    // gets the hinge.
    const std::vector<Row> rows = {
        {"left end", Vec2(-0.9f, 0), 0},
        {"right end", Vec2(0.7f, 0.3f), 1},
        // The right piece is narrowed to end at x = 0.8.
        {"past every piece", Vec2(0.95f, 0), -1},
        {"in both where they overlap", Vec2(0.05f, 0), 0},
    };
    for (const Row& row : rows)
    {
        const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
        const auto hinge = AddHinge(old->GetGeom(), row.anchor);
        // The left piece reaches to x = 0.1, the right one from x = 0 to 0.8.
        const std::vector<GeomEntityPtr> pieces = {MakeBox(Vec2(-0.45f, 0), Vec2(1.1f, 1)),
                                                   MakeBox(Vec2(0.4f, 0), Vec2(0.8f, 1))};

        m_scene.ReplaceGeom(old, pieces);

        if (row.piece < 0)
        {
            EXPECT_FALSE(m_scene.HasEntity(hinge)) << row.name;
        }
        else
        {
            const physics::GeomPtr& geom = pieces[row.piece]->GetGeom();
            EXPECT_TRUE(m_scene.HasEntity(hinge)) << row.name;
            EXPECT_EQ(geom, hinge->m_geoms[0]) << row.name;
            EXPECT_EQ(m_sim.GetWorldGeom(), hinge->m_geoms[1]) << row.name;
            // The local anchor must be rewritten for the new centre, so it is taken back to the
            // world to compare. An anchor at -0.9 on the old box becomes -0.45 on the piece
            // centred on -0.45.
            const Vec2 world =
                math::TransformPoint(geom->GetWorldTransform(), hinge->m_localPos[0]);
            EXPECT_NEAR(row.anchor.x, world.x, 1e-5f) << row.name;
            EXPECT_NEAR(row.anchor.y, world.y, 1e-5f) << row.name;
            EXPECT_NEAR(row.anchor.x, hinge->m_worldPos[0].x, 1e-5f) << row.name;
        }
        // The next row puts its boxes in the same place, so this row's must be gone.
        m_scene.ClearScene();
    }
}

// A pen being dragged re-hooks where it is now, not where it sat on the old shape.
TEST_F(SceneReplaceTest, DraggedHookTakesThePieceUnderItsCurrentPoint)
{
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.2f));
    // The old box sits unturned at the origin, so this local point is also the world point (-0.7,
    // 0), under the left half.
    pen->SetGeom(old->GetGeom(), Vec2(-0.7f, 0));
    m_scene.AddEntity(pen);
    pen->BeginTransform();
    // A shift by 1.4 along x takes the hook from -0.7 to 0.7, under the right half. The drag is
    // left open while the shape is replaced.
    pen->Transform(math::TMat2D<float>(1, 0, 1.4f, 0));
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    ASSERT_TRUE(m_scene.HasEntity(pen));
    EXPECT_EQ(pieces[1]->GetGeom(), pen->GetGeom()) << "the right half lies under (0.7, 0)";
    // Ending the drag must not bring back the shape or point held at its start, so both are
    // checked again afterwards.
    pen->EndTransform();
    EXPECT_EQ(pieces[1]->GetGeom(), pen->GetGeom());
    EXPECT_NEAR(0.7f, pen->GetPos().x, 1e-5f);
    EXPECT_NEAR(0, pen->GetPos().y, 1e-5f);
}

TEST_F(SceneReplaceTest, SharedBodyIsSplitUnlessGluedToTheWorld)
{
    // A neighbour overlapping the right half only, in the old box's body.
    for (const bool glued : {false, true})
    {
        const char* name = glued ? "glued" : "own body";
        const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
        const auto neighbour = AddedBox(Vec2(1.4f, 0), Vec2(1, 1));
        const physics::BodyPtr shared =
            glued ? m_sim.GetWorldBody() : physics::BodyPtr(new physics::Body());
        // The boxes are out of the scene while they change bodies and come back already sharing
        // one.
        m_scene.RemoveEntity(old);
        m_scene.RemoveEntity(neighbour);
        physics::GeomSet both;
        both.insert(old->GetGeom());
        both.insert(neighbour->GetGeom());
        if (glued)
            shared->AddGeoms(both);
        else
            shared->SetGeoms(both);
        m_scene.AddEntity(old);
        m_scene.AddEntity(neighbour);
        // The checks after the replacement tell something only if the two boxes start in one body.
        ASSERT_EQ(BodyOf(old), BodyOf(neighbour)) << name;
        const std::vector<GeomEntityPtr> pieces = Halves();

        m_scene.ReplaceGeom(old, pieces);

        if (glued)
        {
            // In the world's body nothing is split off: even the left half, which does not overlap
            // the neighbour, stays.
            EXPECT_EQ(shared.Get(), BodyOf(pieces[0])) << name;
            EXPECT_EQ(shared.Get(), BodyOf(pieces[1])) << name;
            EXPECT_EQ(shared.Get(), BodyOf(neighbour)) << name;
        }
        else
        {
            // The neighbour spans 0.9 to 1.9 and so overlaps the right half, which ends at 1. The
            // left half ends at 0 and only touches the right one, which is not enough to share a
            // body.
            EXPECT_EQ(BodyOf(pieces[1]), BodyOf(neighbour)) << name;
            EXPECT_NE(BodyOf(pieces[0]), BodyOf(pieces[1])) << name;
            // The test still holds the old body, so a new one cannot have been given the same
            // address.
            EXPECT_NE(shared.Get(), BodyOf(pieces[1])) << name;
        }
        m_scene.ClearScene();
    }
}

TEST_F(SceneReplaceTest, TextureStaysInPlaceOnThePieces)
{
    // The old box is off the origin and turned, while the pieces are unturned and centred
    // elsewhere. Copying the texture matrix unchanged would therefore shift the picture.
    const auto old = AddedBox(Vec2(0.3f, -0.2f), Vec2(2, 1));
    old->GetGeom()->SetAngle(0.4f);
    old->GetGeom()->UpdateTransform();
    old->SetTextureMatrix(math::Mat3(0.5f, 0.1f, 0.2f, -0.1f, 0.5f, 0.3f, 0, 0, 1));
    // Goes from the world to the shape's own frame and from there to the texture, so the result
    // can be compared between shapes with different frames.
    auto texCoord = [](const app::GeomEntity& entity, Vec2 world)
    {
        return math::TransformPoint(
            entity.GetTextureMatrix(),
            math::TransformPoint(entity.GetGeom()->GetWorldTransformInv(), world));
    };
    // Three points not on one line fix an affine map completely, so they need not lie inside the
    // piece they are tried on.
    const std::vector<Vec2> points = {Vec2(0, 0), Vec2(-0.5f, 0.2f), Vec2(0.7f, -0.1f)};
    std::vector<Vec2> before;
    for (const Vec2& point : points)
        before.push_back(texCoord(*old, point));
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    for (const GeomEntityPtr& piece : pieces)
        for (size_t i = 0; i < points.size(); ++i)
        {
            const Vec2 after = texCoord(*piece, points[i]);
            EXPECT_NEAR(before[i].x, after.x, 1e-5f) << "point " << i;
            EXPECT_NEAR(before[i].y, after.y, 1e-5f) << "point " << i;
        }
}

TEST_F(SceneReplaceTest, WeldedShapeKeepsItsWeld)
{
    // The weld's point lies where the right half overlaps the neighbour; the left half only
    // touches the right one and leaves on a body of its own.
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    const auto neighbour = AddedBox(Vec2(1.4f, 0), Vec2(1, 1));
    const auto weld =
        AddJoint<app::FixJointEntity>(old->GetGeom(), neighbour->GetGeom(), Vec2(0.95f, 0));
    // Adding the weld to the scene has already brought the two boxes into one body.
    ASSERT_EQ(BodyOf(old), BodyOf(neighbour));
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    ASSERT_TRUE(m_scene.HasEntity(weld));
    EXPECT_EQ(pieces[1]->GetGeom(), weld->m_geoms[0]);
    EXPECT_EQ(neighbour->GetGeom(), weld->m_geoms[1]);
    EXPECT_EQ(BodyOf(pieces[1]), BodyOf(neighbour));
    EXPECT_NE(BodyOf(pieces[0]), BodyOf(pieces[1]));
    // The left half's new body must also be known to the simulation, not just be set on the shape.
    EXPECT_TRUE(m_sim.HasBody(physics::BodyPtr(dynamic_cast<physics::Body*>(BodyOf(pieces[0])))));
}

TEST_F(SceneReplaceTest, ChainLinkPassesToTheReplacement)
{
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    const auto other = AddedBox(Vec2(3, 0), Vec2(1, 1));
    const app::ChainPtr chain(new app::Chain);
    chain->AddEntity(0, other);
    // Links 0 and 3 leave a gap, so a replacement that renumbered the link instead of keeping it
    // would show.
    chain->AddEntity(3, old);
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    EXPECT_EQ(3, chain->IndexOf(pieces[0]));
    EXPECT_EQ(chain, pieces[0]->m_chain);
    EXPECT_FALSE(pieces[1]->m_chain) << "one link, one entity";
    EXPECT_FALSE(old->m_chain);

    // The union keeps the link of the old shape that is one.
    const app::PolyEntityPtr united = MakePolyBox(-1, -0.5f, 3.5f, 0.5f);
    // The piece without a link comes first in the list, so the link has to be found on the second
    // shape.
    m_scene.ReplaceGeoms({pieces[1], GeomEntityPtr(other)}, united);
    EXPECT_EQ(0, chain->IndexOf(united));
    // An index of -1 means the entity is not in the chain.
    EXPECT_EQ(-1, chain->IndexOf(pieces[1]));
}

TEST_F(SceneReplaceTest, UnionTakesMeanDepthLargestPropertiesAndGroups)
{
    const auto small = AddedBox(Vec2(0, 0), Vec2(1, 1));
    const auto large = AddedBox(Vec2(1, 0), Vec2(2, 1));
    small->SetZDepth(2);
    large->SetZDepth(6);
    math::Vec4 blue(0, 0, 1, 1);
    large->SetColor(blue);
    const app::GroupPtr both = MakeGroup({small, large}, "both");
    const app::GroupPtr one = MakeGroup({small}, "one");
    m_scene.AddGroup(both);
    m_scene.AddGroup(one);
    const util::SharedPtr<Counter> counter(new Counter);
    // Hooked up after the group was filled, so only changes made by the replacement are counted.
    both->m_changeCallbacks.Add(counter->Callback());
    const app::PolyEntityPtr united = MakePolyBox(-0.5f, -0.5f, 2, 0.5f);

    m_scene.ReplaceGeoms({GeomEntityPtr(small), GeomEntityPtr(large)}, united);

    EXPECT_TRUE(m_scene.HasEntity(united));
    EXPECT_FALSE(m_scene.HasEntity(small));
    EXPECT_FALSE(m_scene.HasEntity(large));
    // The plain mean of 2 and 6. Weighted by the areas 1 and 2 it would be 14/3.
    EXPECT_EQ(4, united->GetZDepth());
    EXPECT_EQ(blue, united->GetColor());
    EXPECT_TRUE(both->m_entities.find(united) != both->m_entities.end());
    EXPECT_TRUE(one->m_entities.find(united) != one->m_entities.end());
    EXPECT_EQ(1, counter->calls) << "added once to a group that held both";
}

TEST_F(SceneReplaceTest, UnionMovesWithTheWeightedMeanOrRestsOnAStaticPart)
{
    struct Row
    {
        const char* name;
        bool secondOnWorld;
    };
    const std::vector<Row> rows = {{"two moving", false}, {"one static", true}};
    for (const Row& row : rows)
    {
        // Masses 1 and 2 at density 1.
        const auto a = AddedBox(Vec2(0, 0), Vec2(1, 1));
        const auto b = AddedBox(Vec2(1, 0), Vec2(2, 1));
        physics::Geom& geomA = *a->GetGeom();
        physics::Geom& geomB = *b->GetGeom();
        if (row.secondOnWorld)
        {
            // As with any change of body here, the box leaves the scene first and returns in its
            // new one.
            m_scene.RemoveEntity(b);
            m_sim.GetWorldBody()->AddGeom(b->GetGeom());
            m_scene.AddEntity(b);
        }
        geomA.m_vel = Vec2(3, 0);
        geomA.m_angVel = 2;
        // The second box gets its velocity in the static row too, so the zeros expected there
        // cannot come from resting parts.
        geomB.m_vel = Vec2(0, 3);
        geomB.m_angVel = -1;
        const math::real inertiaA = geomA.InertiaSansMass() * geomA.Area() * geomA.GetDensity();
        const math::real inertiaB = geomB.InertiaSansMass() * geomB.Area() * geomB.GetDensity();
        const app::PolyEntityPtr united = MakePolyBox(-0.5f, -0.5f, 2, 0.5f);

        m_scene.ReplaceGeoms({GeomEntityPtr(a), GeomEntityPtr(b)}, united);

        const physics::Geom& geom = *united->GetGeom();
        if (row.secondOnWorld)
        {
            EXPECT_EQ(Vec2(0, 0), geom.m_vel) << row.name;
            EXPECT_EQ(0, geom.m_angVel) << row.name;
            EXPECT_EQ(m_sim.GetWorldBody().Get(), geom.GetBodyPtr()) << row.name;
        }
        else
        {
            // Weighted by mass: (1 * (3, 0) + 2 * (0, 3)) / 3 = (1, 2).
            EXPECT_NEAR(1, geom.m_vel.x, 1e-5f) << row.name;
            EXPECT_NEAR(2, geom.m_vel.y, 1e-5f) << row.name;
            // Spin is weighted by each part's own inertia, 1/6 and 5/6 at density 1, which gives
            // (2/6 - 5/6) / 1 = -0.5. The parts' motion around their common centre does not enter.
            EXPECT_NEAR((2 * inertiaA - inertiaB) / (inertiaA + inertiaB), geom.m_angVel, 1e-5f)
                << row.name;
        }
        m_scene.ClearScene();
    }
}

TEST_F(SceneReplaceTest, UnionGathersWhatWasWeldedToAnyPart)
{
    // a is welded to c; b has a body of its own; the union of a and b holds c too.
    const auto a = AddedBox(Vec2(0, 0), Vec2(1, 1));
    const auto b = AddedBox(Vec2(0.9f, 0), Vec2(1, 1));
    const auto c = AddedBox(Vec2(-0.9f, 0), Vec2(1, 1));
    // The box a is end 1 of this weld, and the point lies where c, which ends at -0.4, overlaps
    // it.
    const auto weld = AddJoint<app::FixJointEntity>(c->GetGeom(), a->GetGeom(), Vec2(-0.45f, 0));
    ASSERT_EQ(BodyOf(a), BodyOf(c));
    // Overlapping alone has not joined a and b, so c can reach the union's body only through a.
    ASSERT_NE(BodyOf(a), BodyOf(b));
    const app::PolyEntityPtr united = MakePolyBox(-0.5f, -0.5f, 1.4f, 0.5f);

    // The unwelded b comes first, so taking over the body of the first part alone would lose c.
    m_scene.ReplaceGeoms({GeomEntityPtr(b), GeomEntityPtr(a)}, united);

    EXPECT_EQ(united->GetGeom(), weld->m_geoms[1]);
    EXPECT_EQ(BodyOf(united), BodyOf(c));
    EXPECT_TRUE(m_scene.HasEntity(weld));
}

} // namespace
} // namespace apptest
