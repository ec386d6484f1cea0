/*
 * Tests the half-plane entity: how it is drawn as bands cut from the window, how it answers hit
 * and intersection queries, how it is cloned under scaling, and how its texture frame lies. A line
 * (a, b, c) stands for ax + by + c = 0, solid where the sum is negative. The drawing tests record
 * the draw calls as text, which Fans turns back into vertex lists and Area measures. They depend
 * on the fixture's camera setup, as the expected areas come from its 10 by 10 view.
 */
#include "app/entities/PlaneEntity.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/scene/Camera.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "support/FailureText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using app::PlaneEntity;
using math::Vec2;
using math::Vec3;

util::SharedPtr<PlaneEntity> MakePlane(const Vec3& line)
{
    const util::SharedPtr<PlaneEntity> plane(
        new PlaneEntity(util::SharedPtr<physics::Plane>(new physics::Plane(line))));
    // With the border off a draw gives a single fan, unless a test selects the plane, which brings
    // the border back.
    plane->FindVariable("drawBorder")->SetValue(script::ToObject(false));
    return plane;
}

const Vec3 kGround(0, 1, 0);

// The fans drawn, each the vertices in order, from the recorded calls.
std::vector<std::vector<Vec2>> Fans(const std::vector<std::string>& calls)
{
    std::vector<std::vector<Vec2>> fans;
    for (const std::string& call : calls)
    {
        std::istringstream words(call);
        std::string name;
        words >> name;
        // Each Begin opens a fan even if no vertex follows, so a band that misses the window
        // counts as one empty fan. A vertex needs a Begin before it, because back() on an empty
        // list is undefined.
        if (name == "Begin")
            fans.emplace_back();
        else if (name == "Vertex2f")
        {
            Vec2 v;
            words >> v.x >> v.y;
            fans.back().push_back(v);
        }
    }
    return fans;
}

// The fan's area by the shoelace formula: it is convex and runs round the window's corners.
float Area(const std::vector<Vec2>& fan)
{
    float twice = 0;
    // The modulo joins the last vertex to the first. For (-5, -5), (5, -5), (5, 0), (-5, 0) the
    // cross products are 50, 25, 0 and 25, so the area is 100 / 2 = 50. An empty fan gives 0, and
    // fabs makes the winding irrelevant.
    for (size_t i = 0; i < fan.size(); ++i)
        twice += math::Cross(fan[i], fan[(i + 1) % fan.size()]);
    return std::fabs(twice) / 2;
}

// A camera whose 20 x 20 view shows x and y from -5 to 5.
class PlaneEntityTest : public apptest::SceneTest
{
protected:
    PlaneEntityTest() : m_camera(m_scene.GetCamera())
    {
        // 20 units of window at zoom 2 show 10 units of the scene, hence -5 to 5 on both axes.
        m_view.SetWindow(20, 20);
        m_view.SetAppArea(Vec2(20, 20));
        m_camera.SetZoom(2);
        testsupport::CameraView::Settle();
    }

    // The fans of one fixed-function draw, without GL behind the calls.
    static std::vector<std::vector<Vec2>> DrawnFans(PlaneEntity& plane)
    {
        app::EntityDrawInfo info;
        // The recorded Begin and Vertex2f calls belong to the path without shaders, and the
        // recorder must exist before Draw to catch them.
        info.useShaders = false;
        renderingtest::GLRecorder recorder(false);
        plane.Draw(info);
        return Fans(recorder.Calls());
    }

    app::Camera& m_camera;
    testsupport::LogCapture m_log;
};

// The window's quadrilateral cut along the line: the lower half for the ground, the whole
// window for a line above it, nothing for one below; never more than 12 vertices.
TEST_F(PlaneEntityTest, TheBandCutsTheWindowAlongTheLine)
{
    const float kRoot = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Vec3 line;
        float area;
    };
    // The window's area is 100. (0, 1, -10) is the line y = 10, so the whole window lies on the
    // solid side; (0, 1, 10) is y = -10 and leaves nothing. (-1, 0, -5) is the line x = -5 with
    // the solid side to its right, so again the window is filled.
    const Case cases[] = {
        {"the ground", kGround, 50},
        {"a line above the window", Vec3(0, 1, -10), 100},
        {"a line below the window", Vec3(0, 1, 10), 0},
        {"a diagonal through two corners", Vec3(kRoot, kRoot, 0), 50},
        {"a diagonal through one corner", Vec3(kRoot, kRoot, -10 * kRoot), 100},
        {"a line along the lower edge", Vec3(0, 1, 5), 0},
        {"a line along the left edge", Vec3(-1, 0, -5), 100},
        {"the solid side up", Vec3(0, -1, 0), 50},
    };
    for (const Case& c : cases)
    {
        const auto plane = MakePlane(c.line);
        const std::vector<std::vector<Vec2>> fans = DrawnFans(*plane);
        ASSERT_EQ(1u, fans.size()) << c.name << ": one fan without a border";
        EXPECT_LE(fans[0].size(), 12u) << c.name;
        EXPECT_NEAR(c.area, Area(fans[0]), 1e-3) << c.name;
        // The area alone would not show which side was filled; no vertex may lie on the free side
        // beyond rounding.
        for (const Vec2& v : fans[0])
            EXPECT_LE(plane->GetPlane()->Distance(v), 1e-5) << c.name << ": " << v;
    }
    const auto ground = MakePlane(kGround);
    const std::vector<Vec2> lower = DrawnFans(*ground)[0];
    for (const Vec2 corner : {Vec2(-5, -5), Vec2(5, -5), Vec2(5, 0), Vec2(-5, 0)})
        EXPECT_NE(lower.end(), std::find(lower.begin(), lower.end(), corner)) << corner;
    // With the four corners found above, a count of four rules out repeated vertices.
    EXPECT_EQ(4u, lower.size());
}

// A band between two values: every crossing of each edge, no point for a t that is not a
// number, as between corners of equal value.
TEST_F(PlaneEntityTest, ABandHasTwoCrossingsAnEdgeAtMost)
{
    struct Case
    {
        const char* name;
        float values[4];
        float lo, hi;
        size_t vertices;
    };
    const float inf = math::Infinity();
    // Each value belongs to the corner of the same index, and the band keeps what lies from lo to
    // hi. For -2, 2, -2, 2 each edge runs between -2 and 2 and meets -1 and 1 at a quarter and
    // three quarters of its length: 4 edges with 2 points make 8. Corners exactly on a bound count
    // as inside, and only once. Between two equal infinities the difference is not a number, so no
    // point may come of it.
    const Case cases[] = {
        {"a strip across all four edges", {-2, -2, 2, 2}, -1, 1, 4},
        {"a strip with every corner outside", {-2, 2, -2, 2}, -1, 1, 8},
        {"corners on both bounds", {-1, 1, 1, -1}, -1, 1, 4},
        {"equal values", {0, 0, 0, 0}, -1, 1, 4},
        {"infinite values", {-inf, -inf, inf, inf}, -1, 1, 0},
        {"all below", {-3, -3, -3, -3}, -1, 1, 0},
    };
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    for (const Case& c : cases)
    {
        renderingtest::GLRecorder recorder(false);
        app::DrawPlaneBand(corners, c.values, c.lo, c.hi);
        const std::vector<std::vector<Vec2>> fans = Fans(recorder.Calls());
        ASSERT_EQ(1u, fans.size()) << c.name;
        EXPECT_EQ(c.vertices, fans[0].size()) << c.name;
        for (const Vec2& v : fans[0])
            EXPECT_TRUE(math::IsFinite(v.x) && math::IsFinite(v.y)) << c.name << ": " << v;
    }
}

// A drawn border is a band of its own between -bw and the line.
TEST_F(PlaneEntityTest, ABorderIsABandAlongTheLine)
{
    const auto plane = MakePlane(kGround);
    plane->m_selected = true;
    const std::vector<std::vector<Vec2>> fans = DrawnFans(*plane);
    ASSERT_EQ(2u, fans.size());
    const float bw = app::GeomEntity::GetBorderWidth();
    // The fill comes first and stops at -bw, the border follows from there to the line. Over a
    // width of 10 the two areas add up to 50, the half window, so the bands neither overlap nor
    // leave a gap.
    EXPECT_NEAR(10 * (5 - bw), Area(fans[0]), 1e-3);
    EXPECT_NEAR(10 * bw, Area(fans[1]), 1e-3);
}

// Nothing is drawn of a transparent plane without a border; a selected one shows its border.
TEST_F(PlaneEntityTest, ATransparentPlaneDrawsOnlyItsBorder)
{
    const auto plane = MakePlane(kGround);
    math::Vec4 clear(1, 0, 0, 0);
    plane->SetColor(clear);
    // Not even an empty fan is expected here, unlike for a line below the window; once the plane
    // is selected, two fans are.
    EXPECT_TRUE(DrawnFans(*plane).empty());
    plane->m_selected = true;
    EXPECT_EQ(2u, DrawnFans(*plane).size());
}

// The queries against the ground line y = 0, solid below.
TEST_F(PlaneEntityTest, QueriesTakeTheLineAsTheFreeSide)
{
    const auto ground = MakePlane(kGround);
    struct Segment
    {
        const char* name;
        Vec2 a, b;
        bool intersects;
    };
    // A segment counts when one end is solid and the other is free, and a point on the line is
    // free. So (0, -1) to (0, 0) counts, (0, 0) to (0, 1) does not, and neither does one wholly
    // inside the solid side.
    const Segment segments[] = {
        {"across the line", Vec2(0, -1), Vec2(0, 1), true},
        {"from the line up", Vec2(0, 0), Vec2(0, 1), false},
        {"from below onto the line", Vec2(0, -1), Vec2(0, 0), true},
        {"below", Vec2(0, -2), Vec2(5, -1), false},
    };
    for (const Segment& s : segments)
    {
        physics::PolygonMesh::SegmentList list;
        list.push_back({s.a, s.b});
        EXPECT_EQ(s.intersects, ground->IntersectsLines(list)) << s.name;
    }
    EXPECT_FALSE(ground->IntersectsLines(physics::PolygonMesh::SegmentList()));

    struct Box
    {
        const char* name;
        math::BoundingBox2 box;
        bool intersects;
    };
    // Boxes follow another rule than segments: touching the line is enough, and a box wholly in
    // the solid side counts too.
    const Box boxes[] = {
        {"touching", math::BoundingBox2(Vec2(-1, 0), Vec2(1, 2)), true},
        {"above", math::BoundingBox2(Vec2(-1, 0.5f), Vec2(1, 2)), false},
        {"across", math::BoundingBox2(Vec2(-1, -1), Vec2(1, 2)), true},
        {"below", math::BoundingBox2(Vec2(-1, -3), Vec2(1, -2)), true},
    };
    for (const Box& b : boxes)
        EXPECT_EQ(b.intersects, ground->IntersectsBox(b.box)) << b.name;

    EXPECT_FALSE(ground->HitTest(Vec2(0, 0))) << "on the line";
    EXPECT_TRUE(ground->HitTest(Vec2(0, -0.001f)));
    const auto everything = MakeBox(Vec2(0, 0), Vec2(1000, 1000));
    // The half plane has no end, so not even a box of 1000 by 1000 can contain it.
    EXPECT_FALSE(ground->IsInsideShape(*everything->GetGeom()));
    math::Vec2List points;
    ground->AddPoints(points);
    EXPECT_TRUE(points.empty());
}

// Scaled clones carry the line by the scale; a zero factor is refused.
TEST_F(PlaneEntityTest, ScaledClonesCarryTheLine)
{
    const Vec3 lineX1(1, 0, -1);
    struct Case
    {
        const char* name;
        float sx, sy;
        Vec3 line;
        std::string error;
    };
    // The solid side is carried along with the line. It starts as x < 1; a factor of -1 turns that
    // into x > -1, or -x - 1 < 0, which is (-1, 0, -1). The factor 3 in y changes nothing, as the
    // line has no y part.
    const Case cases[] = {
        {"(1, 1)", 1, 1, lineX1, ""},
        {"(2, 1): the line x = 2", 2, 1, Vec3(1, 0, -2), ""},
        {"(-1, 1): the line x = -1, solid to its right", -1, 1, Vec3(-1, 0, -1), ""},
        {"(1, 3)", 1, 3, lineX1, ""},
        {"(0, 1)", 0, 1, Vec3(), "det != 0"},
    };
    const auto plane = MakePlane(lineX1);
    plane->FindVariable("friction")->SetValue(script::ToObject(0.25f));
    for (const Case& c : cases)
    {
        app::GeomEntityPtr clone;
        const std::string error = testsupport::ThrownText<std::exception>(
            [&] { clone = plane->CloneTransformed(c.sx, c.sy); });
        if (!c.error.empty())
        {
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
            // The clone was never assigned when the call threw, so the checks on it must be
            // skipped.
            continue;
        }
        ASSERT_EQ("", error) << c.name;
        const PlaneEntity* copy = dynamic_cast<const PlaneEntity*>(clone.Get());
        ASSERT_TRUE(copy) << c.name;
        // The clone needs a physics plane of its own; with a shared one, changing either entity
        // would change both.
        EXPECT_NE(plane->GetGeom(), copy->GetGeom()) << c.name;
        const Vec3& line = copy->GetPlane()->GetEquation();
        EXPECT_NEAR(c.line.x, line.x, 1e-6) << c.name;
        EXPECT_NEAR(c.line.y, line.y, 1e-6) << c.name;
        EXPECT_NEAR(c.line.z, line.z, 1e-6) << c.name;
        EXPECT_EQ(127, copy->GetGeom()->GetCollideSet()) << c.name;
        // 0 is expected even where the line has moved, so its place does not count as a
        // difference.
        EXPECT_EQ(0u, plane->Similarity(copy)) << c.name;
    }
}

// The texture frame puts the line on its x axis with the solid side below; its inverse is
// the world transform.
TEST_F(PlaneEntityTest, TheTextureFrameLaysTheLineOnTheXAxis)
{
    const float kRoot = std::sqrt(0.5f);
    const auto plane = MakePlane(Vec3(kRoot, kRoot, -1));
    const math::Mat3 local = plane->GetLocalTransform();
    const math::Mat3 world = plane->GetWorldTransform();
    struct Case
    {
        const char* name;
        Vec2 point;
    };
    // The line is x + y = root of 2, at distance 1 from the origin. The origin gives -1, the solid
    // side, and (2, 2) gives about 2.83 - 1 = 1.83, the free side.
    const Case cases[] = {
        {"on the line", Vec2(kRoot, kRoot)},
        {"on the line further on", Vec2(kRoot + 1, kRoot - 1)},
        {"solid side", Vec2(0, 0)},
        {"free side", Vec2(2, 2)},
    };
    for (const Case& c : cases)
    {
        const Vec2 p = math::TransformPoint(local, c.point);
        // The local y is the signed distance to the line, so the frame neither scales nor flips
        // across it.
        EXPECT_NEAR(plane->GetPlane()->Distance(c.point), p.y, 1e-5) << c.name;
        const Vec2 back = math::TransformPoint(world, p);
        EXPECT_NEAR(c.point.x, back.x, 1e-5) << c.name;
        EXPECT_NEAR(c.point.y, back.y, 1e-5) << c.name;
    }
    // Compared with an entity of another kind, the plane adds 10000 to what the base class
    // returns.
    EXPECT_EQ(10000u, plane->Similarity(MakeBox(Vec2(0, 0)).Get()) -
                          plane->GeomEntity::Similarity(MakeBox(Vec2(0, 0)).Get()));
}

} // namespace
