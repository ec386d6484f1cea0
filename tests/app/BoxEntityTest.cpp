#include "SceneFixture.h"
#include "app/entities/PolyEntity.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "support/Contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using math::Vec2;
using physics::PolygonMesh;
using script::ReflectedSerializer;
using util::String;

PolygonMesh::SegmentList Segments(std::initializer_list<std::pair<Vec2, Vec2>> pairs)
{
    PolygonMesh::SegmentList segments;
    for (const auto& pair : pairs)
        segments.push_back(PolygonMesh::Segment{pair.first, pair.second});
    return segments;
}

// A polygon shape on the outline, where the outline stands.
physics::PolygonPtr PolygonOn(const math::Vec2List& outline)
{
    Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, &offset);
    return physics::PolygonPtr(new physics::Polygon(mesh, offset));
}

double Area(const math::Vec2List& points)
{
    double twice = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % points.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

class BoxEntityTest : public apptest::SceneTest
{
protected:
    static void Assign(app::Entity& entity, const String& name, const String& code)
    {
        entity.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    static String Value(const app::Entity& entity, const String& name)
    {
        return entity.FindVariable(name)->GetValue()->ToString();
    }
    static Vec2 HalfExtents(const app::BoxEntity& box)
    {
        return box.GetBox()->GetLocalBox().halfExtents;
    }
    static Vec2 WorldHalfExtents(const app::BoxEntity& box)
    {
        return box.GetBox()->GetOBB().halfExtents;
    }
    static util::SharedPtr<app::BoxEntity> AsBox(const app::EntityPtr& entity)
    {
        return util::SharedPtrDynamicCast<app::BoxEntity>(entity);
    }
};

// A stroke strikes a box when it enters and leaves it once: two crossings, no more, no less.
TEST_F(BoxEntityTest, AStrokeStrikesTheBoxWithExactlyTwoCrossings)
{
    const struct
    {
        const char* name;
        PolygonMesh::SegmentList segments;
        bool strikes;
    } rows[] = {
        {"straight through", Segments({{Vec2(-2, 0.3f), Vec2(2, 0.3f)}}), true},
        {"entering and ending inside", Segments({{Vec2(-2, 0.3f), Vec2(0, 0.3f)}}), false},
        {"in and out in two segments",
         Segments({{Vec2(-2, 0.3f), Vec2(0, 0.3f)}, {Vec2(0, 0.3f), Vec2(0.2f, 3)}}), true},
        {"two segments each through (four crossings)",
         Segments({{Vec2(-2, 0.3f), Vec2(2, 0.3f)}, {Vec2(0.3f, -2), Vec2(0.3f, 2)}}), false},
        {"touching only the corner (1, 1)", Segments({{Vec2(0, 2), Vec2(2, 0)}}), false},
        {"wholly inside", Segments({{Vec2(-0.5f, 0), Vec2(0.5f, 0)}}), false},
        {"passing beside", Segments({{Vec2(-2, 1.5f), Vec2(2, 1.5f)}}), false},
    };
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 2));
    for (const auto& row : rows)
        EXPECT_EQ(row.strikes, box->IntersectsLines(row.segments)) << row.name;
}

// A selection outline holds the box when it holds every corner and no edge of it cuts into
// the box: a notch between two corners leaves the box out.
TEST_F(BoxEntityTest, AnOutlineHoldsTheBoxOnlyWithCornersInAndNoEdgeCrossing)
{
    const struct
    {
        const char* name;
        math::Vec2List outline;
        bool holds;
    } rows[] = {
        {"a square around it",
         testsupport::Contour({Vec2(-3, -3), Vec2(3, -3), Vec2(3, 3), Vec2(-3, 3)}), true},
        {"a notch down to the centre between the top corners",
         testsupport::Contour({Vec2(-3, -3), Vec2(3, -3), Vec2(3, 3), Vec2(0.2f, 3), Vec2(0.2f, 0),
                               Vec2(-0.2f, 0), Vec2(-0.2f, 3), Vec2(-3, 3)}),
         false},
        {"a square leaving out the corner (1, 1)",
         testsupport::Contour({Vec2(-3, -3), Vec2(3, -3), Vec2(3, -0.5f), Vec2(-3, 3)}), false},
    };
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 2));
    for (const auto& row : rows)
        EXPECT_EQ(row.holds, box->IsInsideShape(*PolygonOn(row.outline))) << row.name;
}

// The corners and edges run P0 = c + u + v, P1 = c + u - v, ... around the world box.
TEST_F(BoxEntityTest, CornersAndEdgesFollowTheTurnedBox)
{
    const auto box = MakeBox(Vec2(1, 2), Vec2(4, 2));
    box->GetGeom()->SetAngle(float(M_PI / 2));
    math::Vec2List points;
    box->AddPoints(points);
    const Vec2 expected[4] = {Vec2(0, 4), Vec2(2, 4), Vec2(2, 0), Vec2(0, 0)};
    ASSERT_EQ(4u, points.size());
    const std::vector<app::BoxEntity::Edge> edges = box->GetEdges();
    ASSERT_EQ(4u, edges.size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, points[i].x, 1e-5) << "P" << i;
        EXPECT_NEAR(expected[i].y, points[i].y, 1e-5) << "P" << i;
        EXPECT_EQ(points[i], edges[i].first) << "edge " << i;
        EXPECT_EQ(points[(i + 1) % 4], edges[i].second) << "edge " << i;
    }
}

// "size" is the width and height: read as half extents in both frames, written back as read.
TEST_F(BoxEntityTest, SizeReadsAsHalfExtentsAndWritesBack)
{
    const auto box = MakeBox(Vec2(0, 0), Vec2(1, 1));
    box->AddToSimulation();
    ReflectedSerializer in;
    in.Set("size", Vec2(3, 2));
    box->Deserialize(in);
    EXPECT_EQ(Vec2(1.5f, 1), HalfExtents(*box));
    EXPECT_EQ(Vec2(1.5f, 1), WorldHalfExtents(*box));
    EXPECT_FLOAT_EQ(6 * box->GetGeom()->GetDensity(), box->GetBody()->m_mass)
        << "the body's mass follows";
    ReflectedSerializer out;
    box->Serialize(out);
    EXPECT_EQ(Vec2(3, 2), out.Get<Vec2>("size"));

    ReflectedSerializer without;
    box->Deserialize(without);
    EXPECT_EQ(Vec2(1.5f, 1), HalfExtents(*box)) << "without the key the size stays";
}

// The box's own settings count one each; another kind of shape counts the box level's penalty.
TEST_F(BoxEntityTest, SimilarityCountsTheBoxSettings)
{
    const struct
    {
        const char* name;
        const char* attribute;
        const char* value;
        unsigned score;
    } rows[] = {
        {"equal boxes", nullptr, nullptr, 0},
        {"another text", "text", "\"hello\"", 1},
        {"the ruler on", "ruler", "true", 1},
        {"another text colour", "textColor", "[1, 0, 0, 1]", 1},
        {"another text scale", "textScale", "0.2", 1},
    };
    for (const auto& row : rows)
    {
        const auto a = MakeBox(Vec2(0, 0));
        const auto b = MakeBox(Vec2(5, 0));
        math::Vec4 color(0.5f, 0.5f, 0.5f, 1);
        a->SetColor(color);
        b->SetColor(color);
        if (row.attribute)
            Assign(*b, row.attribute, row.value);
        EXPECT_EQ(row.score, a->Similarity(b.Get())) << row.name;
    }
}

// A box and a circle alike in every setting: each side adds its own level's penalty.
TEST_F(BoxEntityTest, BoxAndCircleScoreTheirOwnPenalties)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto circle = MakeCircle(Vec2(0, 0), 1);
    math::Vec4 color(0.5f, 0.5f, 0.5f, 1);
    box->SetColor(color);
    circle->SetColor(color);
    EXPECT_EQ(100000u, box->Similarity(circle.Get()));
    EXPECT_EQ(10000u, circle->Similarity(box.Get()));
}

// Clones keep the box's place; a scale that keeps the axes perpendicular gives a box of the
// scaled size, one that shears it a polygon of the same area.
TEST_F(BoxEntityTest, ScaledClonesAreBoxesUnlessTheScaleShears)
{
    const struct
    {
        const char* name;
        float angle;
        Vec2 scale;
        bool withText;
        // For a box: its half extents and angle, and its text scale.
        Vec2 halfExtents;
        float cloneAngle;
        float textScale;
    } rows[] = {
        {"(1, 1) a plain clone", 0.3f, Vec2(1, 1), true, Vec2(1, 0.5f), 0.3f, 0.1f},
        {"(2, 2) twice the size, text twice as large", 0, Vec2(2, 2), true, Vec2(2, 1), 0, 0.2f},
        {"(2, 2) without text keeps the text scale", 0, Vec2(2, 2), false, Vec2(2, 1), 0, 0.1f},
        {"(-1, 1) of an unrotated box the same box", 0, Vec2(-1, 1), true, Vec2(1, 0.5f), 0, 0.1f},
        {"(2, 1) of a quarter turn stretches the height", float(M_PI / 2), Vec2(2, 1), false,
         Vec2(1, 1), float(M_PI / 2), 0.1f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = MakeBox(Vec2(1, 2), Vec2(2, 1));
        box->GetGeom()->SetAngle(row.angle);
        if (row.withText)
            Assign(*box, "text", "\"label\"");
        const auto clone = AsBox(box->CloneTransformed(row.scale.x, row.scale.y));
        ASSERT_TRUE(clone);
        EXPECT_NE(box.Get(), clone.Get());
        EXPECT_NE(box->GetBox().Get(), clone->GetBox().Get());
        EXPECT_NEAR(row.halfExtents.x, HalfExtents(*clone).x, 1e-5);
        EXPECT_NEAR(row.halfExtents.y, HalfExtents(*clone).y, 1e-5);
        EXPECT_EQ(HalfExtents(*clone), WorldHalfExtents(*clone));
        EXPECT_NEAR(row.cloneAngle, clone->GetGeom()->GetAngle(), 1e-5);
        EXPECT_NEAR(row.textScale, std::stof(Value(*clone, "textScale")), 1e-6);
        const physics::Transform& pose = clone->GetGeom()->GetWorldTransform();
        EXPECT_EQ(Vec2(1, 2), Vec2(pose.tx, pose.ty)) << "the copy stays at the centre";
        EXPECT_EQ(box->GetColor(), clone->GetColor());
        EXPECT_EQ(Value(*box, "text"), Value(*clone, "text"));
    }
}

// A box turned by 45 degrees scaled (2, 1) is a parallelogram: a polygon with its corners
// where the scaled box's corners went, of twice the area.
TEST_F(BoxEntityTest, AShearedCloneIsAPolygonOfTheScaledCornersAndArea)
{
    const auto box = MakeBox(Vec2(1, 2), Vec2(2, 1));
    box->GetGeom()->SetAngle(float(M_PI / 4));
    const app::EntityPtr clone = box->CloneTransformed(2, 1);
    const auto polygon = util::SharedPtrDynamicCast<app::PolyEntity>(clone);
    ASSERT_TRUE(polygon);
    math::Vec2List points;
    polygon->AddPoints(points);
    EXPECT_NEAR(4, Area(points), 4e-5);
    const float r = std::sqrt(0.5f);
    const Vec2 c(1, 2), u(2 * r, r), v(-r, 0.5f * r);
    for (const Vec2& corner : {c + u + v, c + u - v, c - u - v, c - u + v})
    {
        float nearest = INFINITY;
        for (const Vec2& p : points)
            nearest = std::min(nearest, (p - corner).Length());
        EXPECT_LT(nearest, 1e-4) << "corner (" << corner.x << ", " << corner.y << ")";
    }
    EXPECT_EQ(box->GetColor(), polygon->GetColor());
}

// The half extents the scale gave survive the copy of every attribute from the original.
TEST_F(BoxEntityTest, TheScaledSizeSurvivesTheCopiedProperties)
{
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 1));
    box->AddToSimulation();
    const auto clone = AsBox(box->CloneTransformed(3, 2));
    ASSERT_TRUE(clone);
    EXPECT_EQ(Vec2(3, 1), HalfExtents(*clone));
    clone->CopyProperties(box.Get());
    EXPECT_EQ(Vec2(3, 1), HalfExtents(*clone)) << "properties never carry the size";
    clone->AddToSimulation();
    EXPECT_FLOAT_EQ(12 * clone->GetGeom()->GetDensity(), clone->GetBody()->m_mass);
}

// The ruler's clipping keeps exactly the ticks of the whole ruler whose lines reach into the
// clip box, counted the way the tick loop counts them.
TEST_F(BoxEntityTest, RulerClippingKeepsTheTicksInTheBox)
{
    const float step = 0.1f, hx = 500, end = 0.05f;
    const auto wholeRuler = [&](const math::BoundingBox2& clip, float top, float bottom)
    {
        std::vector<int> kept;
        if (top < clip.min.y || bottom > clip.max.y)
            return kept;
        for (int i = 1; float(i) * step - hx < hx - end; ++i)
        {
            const float x = float(i) * step - hx;
            if (x >= clip.min.x && x <= clip.max.x)
                kept.push_back(i);
        }
        return kept;
    };
    const struct
    {
        const char* name;
        math::BoundingBox2 clip;
        float top;
        float bottom;
    } rows[] = {
        {"a window in the middle", math::BoundingBox2(Vec2(-2.55f, -1), Vec2(2.55f, 1)), 0.5f,
         0.25f},
        {"the left end", math::BoundingBox2(Vec2(-503, -1), Vec2(-499.03f, 1)), 0.5f, 0.25f},
        {"the right end", math::BoundingBox2(Vec2(498.45f, -1), Vec2(510, 1)), 0.5f, 0.25f},
        {"everything", math::BoundingBox2(Vec2(-1e4f, -1), Vec2(1e4f, 1)), 0.5f, 0.25f},
        {"above the ticks", math::BoundingBox2(Vec2(-5, 0.6f), Vec2(5, 2)), 0.5f, 0.25f},
        {"beside the ruler", math::BoundingBox2(Vec2(600, -1), Vec2(700, 1)), 0.5f, 0.25f},
    };
    for (const auto& row : rows)
    {
        const std::vector<int> expected = wholeRuler(row.clip, row.top, row.bottom);
        const app::RulerTicks ticks =
            app::VisibleRulerTicks(step, hx, end, row.top, row.bottom, row.clip);
        std::vector<int> kept;
        for (int i = ticks.first; i <= ticks.last; ++i)
            kept.push_back(i);
        EXPECT_EQ(expected, kept) << row.name;
    }
}

} // namespace
