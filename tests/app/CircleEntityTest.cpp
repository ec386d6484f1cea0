/*
 * Checks a circle entity against expected numbers: its rim points, box and shape queries, the
 * radius under its scene key, scaled clones, the choice of drawing strategy and the generated
 * images. Tests about an entity build it with MakeCircle and go through its own calls, while the
 * drawing tests hand plain values to free functions. Where cases are listed in a table, each row
 * has a name that is streamed into its assertions, so a failure tells which row it belongs to.
 */
#include "SceneFixture.h"
#include "app/entities/CircleDrawing.h"
#include "app/entities/PolyEntity.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using math::Vec2;
using script::ReflectedSerializer;

class CircleEntityTest : public apptest::SceneTest
{
protected:
    // Gives null when the entity is of another type, as an unevenly scaled clone is, so callers
    // assert the result before they use it.
    static util::SharedPtr<app::CircleEntity> AsCircle(const app::EntityPtr& entity)
    {
        return util::SharedPtrDynamicCast<app::CircleEntity>(entity);
    }
};

// Single precision all the way, from i x 6.2831855 x 0.0078125; the first vertex is exact.
TEST_F(CircleEntityTest, TheUnitCircleIsComputedInFloat)
{
    const math::Vec2List vecs = app::CalcVecs();
    ASSERT_EQ(128u, vecs.size());
    EXPECT_EQ(Vec2(1, 0), vecs[0]);
    for (size_t i = 0; i < vecs.size(); ++i)
    {
        // The comparison below is exact, so the factors must stay in float and in this order. The
        // last factor is 1/128, a power of two, and adds no rounding of its own: i = 32 gives
        // about 1.5708, a quarter turn.
        const float angle = float(i) * 6.2831855f * 0.0078125f;
        ASSERT_EQ(Vec2(std::cos(angle), std::sin(angle)), vecs[i]) << "vertex " << i;
    }
    EXPECT_EQ(vecs.size(), app::s_circleVecs.size());
}

// The points start on the world +x axis whatever the angle, and sit on the rim.
TEST_F(CircleEntityTest, PointsIgnoreTheCirclesAngle)
{
    const auto upright = MakeCircle(Vec2(2, 3), 1.5f);
    const auto turned = MakeCircle(Vec2(2, 3), 1.5f);
    turned->GetGeom()->SetAngle(1.1f);
    math::Vec2List a, b;
    upright->AddPoints(a);
    turned->AddPoints(b);
    ASSERT_EQ(128u, a.size());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "point " << i;
    // The first unit vertex (1, 0) times the radius 1.5 plus the centre (2, 3) gives (3.5, 3). A
    // rim that turned with the angle would start elsewhere.
    EXPECT_NEAR(3.5, a[0].x, 1e-6);
    EXPECT_NEAR(3, a[0].y, 1e-6);
    for (const Vec2& p : a)
        EXPECT_NEAR(1.5, (p - Vec2(2, 3)).Length(), 1e-5);
}

// Touching boxes count; a shape whose distance at the centre is exactly -R does not hold it.
TEST_F(CircleEntityTest, BoxAndShapeQueriesOfTheDisc)
{
    const auto circle = MakeCircle(Vec2(0, 0), 1);
    // The third box begins at (0.9, 0.9), about 1.27 from the centre and so outside the disc, yet
    // it must count. The query is therefore about the circle's bounding square, and callers can't
    // take a hit as contact with the rim.
    const struct
    {
        const char* name;
        math::BoundingBox2 box;
        bool meets;
    } boxes[] = {
        {"touching at x = 1", math::BoundingBox2(Vec2(1, -1), Vec2(2, 1)), true},
        {"beside it", math::BoundingBox2(Vec2(1.01f, -1), Vec2(2, 1)), false},
        {"the corner of its square", math::BoundingBox2(Vec2(0.9f, 0.9f), Vec2(2, 2)), true},
    };
    for (const auto& row : boxes)
        EXPECT_EQ(row.meets, circle->IntersectsBox(row.box)) << row.name;

    const struct
    {
        const char* name;
        float radius;
        bool holds;
    } shapes[] = {
        {"distance exactly -1 at the centre", 1, false},
        {"distance -1.5 at the centre", 1.5f, true},
    };
    for (const auto& row : shapes)
    {
        // The circle under test has radius 1 and shares this centre, so the distance there is
        // minus this radius. At 1 it equals -R and fails the strict comparison; at 1.5 it lies
        // below -R and passes.
        const physics::Circle around(row.radius, Vec2(0, 0));
        EXPECT_EQ(row.holds, circle->IsInsideShape(around)) << row.name;
    }
}

TEST_F(CircleEntityTest, RadiusRoundTripsThroughTheSceneKeys)
{
    const auto circle = MakeCircle(Vec2(0, 0), 1);
    // Joining the simulation before the new radius is read makes the mass check cover a circle
    // that is already simulated.
    circle->AddToSimulation();
    ReflectedSerializer in;
    in.SetObject("radius", script::ToObject(2.5f));
    circle->Deserialize(in);
    EXPECT_EQ(2.5f, circle->GetCircle()->GetRadius());
    // The mass has to follow the radius just read: 6.25 is 2.5 squared, so this is area times
    // density. A mass left over from radius 1 would be 6.25 times too small.
    EXPECT_FLOAT_EQ(float(M_PI) * 6.25f * circle->GetGeom()->GetDensity(),
                    circle->GetBody()->m_mass);
    ReflectedSerializer out;
    circle->Serialize(out);
    EXPECT_EQ(2.5f, out.Get<float>("radius"));
}

// Equal factors keep a circle, mirrors turn its angle; unequal ones make a polygon.
TEST_F(CircleEntityTest, ScaledClonesMirrorTheAngleOrBecomePolygons)
{
    const float a = 0.4f;
    const float pi = float(M_PI);
    const struct
    {
        const char* name;
        Vec2 scale;
        float radius;
        // Mirroring x turns an angle a into pi - a and mirroring y turns it into -a. With both, pi
        // - a is negated to a - pi, about -2.74 for a = 0.4.
        float angle;
    } rows[] = {
        {"(1, 1) a plain clone", Vec2(1, 1), 1.5f, a},
        {"(2, 2) twice the radius", Vec2(2, 2), 3, a},
        {"(-1, 1) angle pi - a", Vec2(-1, 1), 1.5f, pi - a},
        {"(1, -1) angle -a", Vec2(1, -1), 1.5f, -a},
        {"(-2, -2) angle a - pi", Vec2(-2, -2), 3, a - pi},
    };
    for (const auto& row : rows)
    {
        const auto circle = MakeCircle(Vec2(1, 2), 1.5f);
        circle->GetGeom()->SetAngle(a);
        const auto clone = AsCircle(circle->CloneTransformed(row.scale.x, row.scale.y));
        ASSERT_TRUE(clone) << row.name;
        // A clone needs a physics circle of its own, or a later change of one radius would show in
        // both entities.
        EXPECT_NE(circle->GetCircle().Get(), clone->GetCircle().Get()) << row.name;
        EXPECT_FLOAT_EQ(row.radius, clone->GetCircle()->GetRadius()) << row.name;
        EXPECT_NEAR(row.angle, clone->GetGeom()->GetAngle(), 1e-5) << row.name;
        const physics::Transform& pose = clone->GetGeom()->GetWorldTransform();
        // The scale works about the circle's own centre. Mirrored about the world's origin, the
        // (-1, 1) row would land at (-1, 2).
        EXPECT_EQ(Vec2(1, 2), Vec2(pose.tx, pose.ty)) << row.name;
        EXPECT_EQ(circle->GetColor(), clone->GetColor()) << row.name;
    }
    const auto circle = MakeCircle(Vec2(1, 2), 1.5f);
    // The cast yields null if the clone stayed a circle, so the assertion after it checks the
    // change of type. The polygon then has as many points as the circle's vertex table.
    const auto polygon =
        util::SharedPtrDynamicCast<app::PolyEntity>(circle->CloneTransformed(2, 1));
    ASSERT_TRUE(polygon);
    math::Vec2List points;
    polygon->AddPoints(points);
    EXPECT_EQ(128u, points.size());
    EXPECT_EQ(circle->GetColor(), polygon->GetColor());
}

// The strategy is a pure function of what the frame offers.
TEST_F(CircleEntityTest, TheDrawingStrategyFollowsShadersAlphaSizeAndTexture)
{
    using app::CircleStrategy;
    // At a pixel size of 1, a radius of 512 is exactly 1024 pixels across.
    const struct
    {
        const char* name;
        // The rows fill this by position: shaders on, circle shader present, alpha, radius, pixel
        // size, textured, circle textures present. Reordering the members of CircleLook could
        // change what a row means and still compile.
        app::CircleLook look;
        CircleStrategy strategy;
    } rows[] = {
        {"opaque, small, shaders on", {true, true, 1, 10, 1, false, true}, CircleStrategy::TEXTURE},
        {"translucent with the shader",
         {true, true, 0.5f, 10, 1, false, true},
         CircleStrategy::SHADER},
        {"translucent, shaders off",
         {false, true, 0.5f, 10, 1, false, true},
         CircleStrategy::VERTICES},
        {"translucent, the shader missing",
         {true, false, 0.5f, 10, 1, false, true},
         CircleStrategy::VERTICES},
        {"exactly 1024 pixels is not huge",
         {true, true, 1, 512, 1, false, true},
         CircleStrategy::TEXTURE},
        {"just above 1024 pixels", {true, true, 1, 512.5f, 1, false, true}, CircleStrategy::SHADER},
        {"huge without shaders", {false, false, 1, 600, 1, false, true}, CircleStrategy::VERTICES},
        {"textured with the shader", {true, true, 1, 10, 1, true, true}, CircleStrategy::SHADER},
        {"textured without shaders", {false, true, 1, 10, 1, true, true}, CircleStrategy::VERTICES},
        {"opaque, small, no circle textures",
         {true, true, 1, 10, 1, false, false},
         CircleStrategy::VERTICES},
    };
    for (const auto& row : rows)
        EXPECT_EQ(int(row.strategy), int(app::ChooseCircleStrategy(row.look))) << row.name;
    // The limit is strict: 2 x 512 / 1 = 1024 is not huge. Floats near 512 are about 0.00006
    // apart, so 512.001 is distinct and lands above it.
    EXPECT_FALSE(app::IsHugeCircle(512, 1));
    EXPECT_TRUE(app::IsHugeCircle(512.001f, 1));
}

// The rows follow distance / width + 0.5, clamped to 0 and 1, with positive distances inside. For
// width 0.5 and distance 0.125 that is 0.25 + 0.5 = 0.75.
TEST_F(CircleEntityTest, EdgeCoverageIsARampOfOneWidthAroundTheEdge)
{
    const struct
    {
        float width;
        float distance;
        float coverage;
    } rows[] = {{1, 0, 0.5f},  {1, 0.25f, 0.75f}, {1, 0.5f, 1},         {1, 3, 1},
                {1, -0.5f, 0}, {1, -3, 0},        {0.5f, 0.125f, 0.75f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.coverage, app::EdgeCoverage(row.width, row.distance))
            << "width " << row.width << ", distance " << row.distance;
}

// The generated images hold the analytic coverage: the disc's rim over one texel, the cake's
// wedge of +-pi/16 around +x cut out.
TEST_F(CircleEntityTest, TheCircleImagesHoldTheDiscAndTheWedge)
{
    const rendering::ImageFloatPtr disc = app::MakeCircleImage(false);
    const rendering::ImageFloatPtr cake = app::MakeCircleImage(true);
    ASSERT_EQ(1024u, disc->GetWidth());
    ASSERT_EQ(1024u, disc->GetHeight());
    // The image spans 2.4 units over 1024 pixels, from -1.2 to 1.2, which leaves a margin of 0.2
    // around the unit disc.
    const float texel = 2.4f / 1024;
    const auto sample = [&](const rendering::ImageFloat& image, int x, int y)
    { return image.GetPixels()(size_t(x), size_t(y)); };
    // Takes the middle of a pixel. Index 512 maps to about 0.0012 rather than 0, so the distance d
    // below isn't zero even in the centre row and texel / d stays finite. Index 938 maps to about
    // 0.9996, where the rim's coverage is about 0.67.
    const auto point = [&](int i) { return (float(i) + 0.5f) / 1024 * 2.4f - 1.2f; };
    const struct
    {
        const char* name;
        int x;
        int y;
    } rows[] = {
        {"the centre", 512, 512},       {"inside on +x", 800, 512},
        {"the rim on +x", 938, 512},    {"the rim on -y", 512, 85},
        {"outside", 1000, 1000},        {"the corner", 0, 0},
        {"the wedge's edge", 800, 562}, {"just outside the wedge", 800, 575},
        {"inside, left", 200, 512},
    };
    for (const auto& row : rows)
    {
        const float px = point(row.x), py = point(row.y);
        const float d = std::sqrt(px * px + py * py);
        const float a = app::EdgeCoverage(texel, 1 - d);
        EXPECT_FLOAT_EQ(a, sample(*disc, row.x, row.y)) << row.name;
        // An angle spans an arc of angle x d, so dividing the texel by d keeps the wedge's soft
        // edge one texel wide at every distance. The absolute value makes the wedge symmetric
        // about +x.
        const float wedge =
            app::EdgeCoverage(texel / d, std::fabs(std::atan2(py, px)) - float(M_PI) / 16);
        EXPECT_FLOAT_EQ(a * wedge, sample(*cake, row.x, row.y)) << row.name;
    }
    // The loop takes its expectations from EdgeCoverage itself; these plain values don't depend on
    // it and would show an error common to both.
    EXPECT_EQ(1, sample(*disc, 800, 512));
    EXPECT_EQ(0, sample(*cake, 800, 512)) << "the wedge is empty on +x";
    EXPECT_EQ(1, sample(*cake, 200, 512));
    EXPECT_EQ(0, sample(*disc, 1000, 1000));
}

} // namespace
