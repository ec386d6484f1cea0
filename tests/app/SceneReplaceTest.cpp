#include "SceneFixture.h"

#include "app/HingeEntity.h"
#include "app/SplitIntoIslands.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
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
    util::SharedPtr<app::BoxEntity> AddedBox(Vec2 position, Vec2 size)
    {
        const auto box = MakeBox(position, size);
        m_scene.AddEntity(box);
        return box;
    }
    static std::vector<GeomEntityPtr> Halves(Vec2 leftSize = Vec2(1, 1),
                                             Vec2 rightSize = Vec2(1, 1))
    {
        return {MakeBox(Vec2(-0.5f, 0), leftSize), MakeBox(Vec2(0.5f, 0), rightSize)};
    }
    util::SharedPtr<app::HingeEntity> AddHinge(const physics::GeomPtr& geom, Vec2 world)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.2f));
        hinge->m_geoms[0] = geom;
        hinge->m_geoms[1] = m_sim.GetWorldGeom();
        for (int end = 0; end < 2; ++end)
        {
            hinge->m_worldPos[end] = world;
            hinge->m_localPos[end] =
                math::TransformPoint(hinge->m_geoms[end]->GetWorldTransformInv(), world);
        }
        m_scene.AddEntity(hinge);
        return hinge;
    }
    static physics::AbstractBody* BodyOf(const GeomEntityPtr& entity)
    {
        return entity->GetGeom()->GetBodyPtr();
    }
};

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

TEST_F(SceneReplaceTest, SpinningShapeKeepsMomentumAndAngularMomentum)
{
    const auto old = AddedBox(Vec2(0, 0), Vec2(2, 1));
    physics::Geom& oldGeom = *old->GetGeom();
    oldGeom.m_vel = Vec2(1, 2);
    oldGeom.m_angVel = 3;
    const math::real mass = oldGeom.Area() * oldGeom.GetDensity();
    const math::real inertia = oldGeom.InertiaSansMass() * mass;
    const std::vector<GeomEntityPtr> pieces = Halves();

    m_scene.ReplaceGeom(old, pieces);

    Vec2 momentum(0, 0);
    math::real angularMomentum = 0;
    for (const GeomEntityPtr& piece : pieces)
    {
        const physics::Geom& geom = *piece->GetGeom();
        const math::real m = geom.Area() * geom.GetDensity();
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
            const Vec2 world =
                math::TransformPoint(geom->GetWorldTransform(), hinge->m_localPos[0]);
            EXPECT_NEAR(row.anchor.x, world.x, 1e-5f) << row.name;
            EXPECT_NEAR(row.anchor.y, world.y, 1e-5f) << row.name;
            EXPECT_NEAR(row.anchor.x, hinge->m_worldPos[0].x, 1e-5f) << row.name;
        }
        m_scene.ClearScene();
    }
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
        ASSERT_EQ(BodyOf(old), BodyOf(neighbour)) << name;
        const std::vector<GeomEntityPtr> pieces = Halves();

        m_scene.ReplaceGeom(old, pieces);

        if (glued)
        {
            EXPECT_EQ(shared.Get(), BodyOf(pieces[0])) << name;
            EXPECT_EQ(shared.Get(), BodyOf(pieces[1])) << name;
            EXPECT_EQ(shared.Get(), BodyOf(neighbour)) << name;
        }
        else
        {
            EXPECT_EQ(BodyOf(pieces[1]), BodyOf(neighbour)) << name;
            EXPECT_NE(BodyOf(pieces[0]), BodyOf(pieces[1])) << name;
            EXPECT_NE(shared.Get(), BodyOf(pieces[1])) << name;
        }
        m_scene.ClearScene();
    }
}

TEST_F(SceneReplaceTest, TextureStaysInPlaceOnThePieces)
{
    const auto old = AddedBox(Vec2(0.3f, -0.2f), Vec2(2, 1));
    old->GetGeom()->SetAngle(0.4f);
    old->GetGeom()->UpdateTransform();
    old->SetTextureMatrix(math::Mat3(0.5f, 0.1f, 0.2f, -0.1f, 0.5f, 0.3f, 0, 0, 1));
    auto texCoord = [](const app::GeomEntity& entity, Vec2 world)
    {
        return math::TransformPoint(
            entity.GetTextureMatrix(),
            math::TransformPoint(entity.GetGeom()->GetWorldTransformInv(), world));
    };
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

} // namespace
} // namespace apptest
