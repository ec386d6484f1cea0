/*
 * Checks a polygon entity on small outlines whose expected numbers can be worked out by hand, and
 * the pure function that picks a drawing method for it. The entity tests get their polygons from
 * MakePolygon, which leaves the mesh maps unbuilt unless told otherwise, then query, save, read or
 * clone them and compare the result. Cases sit in local tables, and the name of a row goes into
 * the failure message. Meshes are shared between polygons with equal outlines, so some tests
 * compare mesh pointers and others check the state of the mesh before relying on it. Tests of
 * saved state go through Saved, change one key and read the result back.
 */
#include "app/entities/PolyEntity.h"
#include "Outlines.h"
#include "SceneFixture.h"
#include "app/entities/PolyDraw.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/FailureText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using app::PolyEntity;
using app::PolyEntityPtr;
using math::Mat2;
using math::Vec2;
using script::ReflectedSerializer;

// A polygon entity on the outline, its maps left to the first query that needs them unless
// built is asked for.
PolyEntityPtr MakePolygon(const geom::SurfaceList& surfaces, bool built = false)
{
    Vec2 offset;
    // The factory reports through offset where the outline lay, and the polygon must be given that
    // same offset to stand there. For the square (0, 0) to (2, 2) the position comes out at the
    // centre (1, 1), which the scaling test below relies on.
    const physics::PolygonMeshPtr mesh =
        physics::MakePolygonMesh(surfaces, built ? 0 : physics::PolygonMesh::LAZY_MAPS, &offset);
    return PolyEntityPtr(new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
}

// The square from (-2, -2) to (2, 2) with the hole from (-1, -1) to (1, 1).
geom::SurfaceList Ring()
{
    return {apptest::Square(-2, -2, 2, 2), apptest::Hole(-1, -1, 1, 1)};
}

// Takes each pair as start and end point. An empty list is allowed and gives an empty segment
// list, which the stroke test uses as its first case.
physics::PolygonMesh::SegmentList Segments(std::initializer_list<std::pair<Vec2, Vec2>> list)
{
    physics::PolygonMesh::SegmentList segments;
    for (const auto& segment : list)
        segments.push_back({segment.first, segment.second});
    return segments;
}

// Sorting by x and then y makes two vertex sets comparable whatever order the mesh lists them in.
// AddPoints appends to the list it is given, so it starts empty here.
std::vector<Vec2> SortedVertices(const PolyEntity& entity)
{
    math::Vec2List points;
    entity.AddPoints(points);
    std::vector<Vec2> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return sorted;
}

// Compares position by position, so both lists must already be sorted alike. The size check comes
// first because the loop indexes both lists by the length of the first. Pairs may lie up to 1e-4
// apart, which absorbs float rounding from turning and mirroring.
bool NearlyEqual(const std::vector<Vec2>& a, const std::vector<Vec2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).Length() > 1e-4f)
            return false;
    return true;
}

class PolyEntityTest : public apptest::SceneTest
{
protected:
    // Gives a complete saved state of the entity, so that a test can replace one key and hand the
    // rest back to Deserialize unchanged.
    static ReflectedSerializer Saved(const app::Entity& entity)
    {
        ReflectedSerializer serializer;
        entity.Serialize(serializer);
        return serializer;
    }

    testsupport::LogCapture m_log;
};

// Only a matrix that is not exactly the identity is written, as its four entries.
TEST_F(PolyEntityTest, PolyTransIsWrittenOnlyOffTheIdentity)
{
    // Small enough to catch a tolerant identity check: the diagonal entries are about 0.9999995
    // and the others 0.001, yet the matrix must still be written.
    const float kTiny = 1e-3f;
    struct Case
    {
        const char* name;
        Mat2 matrix;
        bool written;
    };
    const Case cases[] = {
        {"the identity", Mat2(1, 0, 0, 1), false},
        {"scale 2", Mat2(2, 0, 0, 2), true},
        {"a quarter turn", Mat2(0, -1, 1, 0), true},
        {"a turn of a thousandth",
         Mat2(std::cos(kTiny), -std::sin(kTiny), std::sin(kTiny), std::cos(kTiny)), true},
        {"a mirror", Mat2(-1, 0, 0, 1), true},
    };
    for (const Case& c : cases)
    {
        const PolyEntityPtr entity = MakePolygon({apptest::Square(0, 0, 1, 1)});
        entity->GetPolygon()->SetMatrix(c.matrix);
        const ReflectedSerializer saved = Saved(*entity);
        // An assertion, not an expectation, because the lines after it fetch the key and need it
        // to be there.
        ASSERT_EQ(c.written, saved.Has("polyTrans")) << c.name;
        if (!c.written)
            continue;
        EXPECT_EQ(4u,
                  script::ObjectToValue<script::ObjectList>(saved.GetObject("polyTrans")).size())
            << c.name;
        // Exact equality is intended: the entries must come back without any rounding.
        EXPECT_EQ(entity->GetPolygon()->GetMatrix(), saved.Get<Mat2>("polyTrans")) << c.name;
    }
}

// The key in any case becomes scale and rotation; a value that is no 2 x 2 matrix or a
// singular one fails and leaves the matrix as it was.
TEST_F(PolyEntityTest, PolyTransReadsAsScaleAndRotation)
{
    // An empty error means the read must succeed; otherwise it is a part of the expected message.
    // Scale and rotation are what the polygon must hold afterwards in either case.
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        std::string error;
        float scale;
        Mat2 rotation;
    };
    // The rotation part of the matrix each polygon starts with: (0, -3, 3, 0) is scale 3 times
    // this quarter turn. Failing rows therefore expect 3 and this matrix.
    const Mat2 kKept(0, -1, 1, 0);
    const Case cases[] = {
        {"capitals, scale 2", "POLYTRANS", "[2, 0, 0, 2]", "", 2, Mat2(1, 0, 0, 1)},
        {"a quarter turn", "polyTrans", "[0, -1, 1, 0]", "", 1, Mat2(0, -1, 1, 0)},
        {"three elements", "polyTrans", "[1, 0, 0]", "Not a Mat2", 3, kKept},
        {"no list", "polyTrans", "5", "Not a list", 3, kKept},
        {"a text element", "polyTrans", "[1, 0, \"x\", 1]", "Not a real", 3, kKept},
        {"all zero", "polyTrans", "[0, 0, 0, 0]", "det != 0", 3, kKept},
    };
    for (const Case& c : cases)
    {
        const PolyEntityPtr entity = MakePolygon({apptest::Square(0, 0, 1, 1)});
        entity->GetPolygon()->SetMatrix(Mat2(0, -3, 3, 0));
        // The starting matrix is not the identity, so the saved state already holds polyTrans. The
        // row in capitals must override that entry: it expects scale 2, and 3 would mean that the
        // old value had won.
        ReflectedSerializer serializer = Saved(*entity);
        serializer.SetObject(c.key, script::Parser::GetInstance()->ExecuteCode(c.value));
        const std::string error =
            testsupport::ThrownText<std::exception>([&] { entity->Deserialize(serializer); });
        if (c.error.empty())
        {
            EXPECT_EQ("", error) << c.name;
        }
        else
        {
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
        }
        EXPECT_FLOAT_EQ(c.scale, entity->GetPolygon()->GetScale()) << c.name;
        EXPECT_EQ(c.rotation, entity->GetPolygon()->GetRotation()) << c.name;
    }
}

// The world data follow the read matrix at once: a polygon read at scale 2 reaches twice as
// far from its position.
TEST_F(PolyEntityTest, AReadMatrixMovesTheWorldVertices)
{
    const PolyEntityPtr entity = MakePolygon({apptest::Square(0, 0, 2, 2)});
    ReflectedSerializer serializer = Saved(*entity);
    serializer.SetObject("polyTrans", script::Parser::GetInstance()->ExecuteCode("[2, 0, 0, 2]"));
    entity->Deserialize(serializer);
    // The square has its position at (1, 1) and reaches 1 to each side. At scale 2 it reaches 2,
    // so x runs from 1 - 2 = -1 to 1 + 2 = 3.
    const math::BoundingBox2 box = entity->CalcAABB();
    EXPECT_NEAR(-1, box.min.x, 1e-5);
    EXPECT_NEAR(3, box.max.x, 1e-5);
}

// Before the maps exist a point hits only strictly inside the material; the test builds no
// maps. Once they exist the shape's own test answers alike away from the rims.
TEST_F(PolyEntityTest, HitsOnTheRimOrInTheHoleMissBeforeTheMapsExist)
{
    struct Case
    {
        const char* name;
        Vec2 point;
        bool hit;
    };
    const Case cases[] = {
        {"in the material", Vec2(1.5f, 0), true}, {"on the outer rim", Vec2(2, 0), false},
        {"on a corner", Vec2(-2, -2), false},     {"on the hole's rim", Vec2(1, 0.5f), false},
        {"in the hole", Vec2(0, 0), false},       {"outside", Vec2(3, 0), false},
    };
    const PolyEntityPtr entity = MakePolygon(Ring());
    const physics::PolygonMesh& mesh = *entity->GetPolygon()->GetMesh();
    // Checked first because a mesh may be shared with another polygon on the same outline; with
    // maps already built, the loop below would exercise the other path.
    ASSERT_FALSE(mesh.MapsCalculated());
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, entity->HitTest(c.point)) << c.name;
    EXPECT_FALSE(mesh.MapsCalculated()) << "the hit test built the maps";

    mesh.CalculateMaps();
    // Picks by index the rows in the material, in the hole and outside, so the order of the table
    // matters. The rim rows stay out because the two paths need not agree there.
    for (const Case& c : {cases[0], cases[4], cases[5]})
        EXPECT_EQ(c.hit, entity->HitTest(c.point)) << c.name << ", maps built";
}

// A stroke cuts a polygon with two crossings of its edges, wherever they come from.
TEST_F(PolyEntityTest, AStrokeIntersectsWithTwoCrossings)
{
    struct Case
    {
        const char* name;
        physics::PolygonMesh::SegmentList segments;
        bool intersects;
    };
    // Crossings are summed over the whole list and two or more suffice. The corner segment meets
    // the outline at (1.5, 2) and (2, 1.5); the one through everything crosses at x = -2, -1, 1
    // and 2. A segment from the hole to (1.5, 0) crosses only the hole's rim at x = 1, so it does
    // not count as a cut.
    const Case cases[] = {
        {"no segment", Segments({}), false},
        {"into the material only", Segments({{Vec2(3, 0), Vec2(1.5f, 0)}}), false},
        {"from the hole into the material", Segments({{Vec2(0, 0), Vec2(1.5f, 0)}}), false},
        {"one segment across a corner", Segments({{Vec2(1, 2.5f), Vec2(2.5f, 1)}}), true},
        {"one segment through everything", Segments({{Vec2(-3, 0), Vec2(3, 0)}}), true},
        {"two segments crossing once each",
         Segments({{Vec2(3, 0), Vec2(1.5f, 0)}, {Vec2(-3, 0), Vec2(-1.5f, 0)}}), true},
        {"ending on the outline", Segments({{Vec2(3, 0), Vec2(2, 0)}}), false},
        {"outside", Segments({{Vec2(3, -3), Vec2(3, 3)}}), false},
    };
    const PolyEntityPtr entity = MakePolygon(Ring());
    for (const Case& c : cases)
        EXPECT_EQ(c.intersects, entity->IntersectsLines(c.segments)) << c.name;
}

// A selection outline contains the polygon when it holds every vertex and has none of its
// own in the polygon: a notch reaching into the material spoils it.
TEST_F(PolyEntityTest, ASelectionWithAVertexInsideDoesNotContainThePolygon)
{
    struct Case
    {
        const char* name;
        math::Vec2List outline;
        bool inside;
    };
    // Both notches are narrow enough to leave every vertex of the ring inside the outline, so only
    // their tips decide. The tip (0, -1.5) lies between the outer rim and the hole. The tip (0, 0)
    // lies in the hole, where HitTest misses, and still the answer must be no. The half square
    // loses the vertices at x = -2 and x = -1.
    const Case cases[] = {
        {"a larger square", apptest::Square(-3, -3, 3, 3), true},
        {"a notch into the material",
         testsupport::Contour(
             {{-3, -3}, {-0.1f, -3}, {0, -1.5f}, {0.1f, -3}, {3, -3}, {3, 3}, {-3, 3}}),
         false},
        {"a notch into the hole",
         testsupport::Contour(
             {{-3, -3}, {-0.1f, -3}, {0, 0}, {0.1f, -3}, {3, -3}, {3, 3}, {-3, 3}}),
         false},
        {"a square beside it", apptest::Square(5, 5, 9, 9), false},
        {"a square over half of it", apptest::Square(0, -3, 3, 3), false},
    };
    const PolyEntityPtr entity = MakePolygon(Ring());
    for (const Case& c : cases)
    {
        const PolyEntityPtr selection = MakePolygon({c.outline}, true);
        EXPECT_EQ(c.inside, entity->IsInsideShape(*selection->GetPolygon())) << c.name;
    }
}

// Clones: the plain one and an even scale share the mesh, an uneven scale builds one; a
// mirror reverses world x about the position.
TEST_F(PolyEntityTest, ClonesShareTheMeshUnlessScaledUnevenly)
{
    const PolyEntityPtr entity = MakePolygon({apptest::Square(1, 0, 3, 1)});
    // Without the turn a rectangle mirrored about its centre would cover itself, and the mirror
    // case could not tell a mirrored clone from a plain one.
    entity->GetGeom()->SetAngle(0.5f);
    entity->FindVariable("friction")->SetValue(script::ToObject(0.25f));
    const Vec2 position(entity->GetGeom()->GetWorldTransform().tx,
                        entity->GetGeom()->GetWorldTransform().ty);
    std::vector<Vec2> mirrored = SortedVertices(*entity);
    // Reflects about the position: with the position at x = 2, a vertex at 3.117 goes to 0.883.
    for (Vec2& v : mirrored)
        v.x = 2 * position.x - v.x;
    // Mirroring reverses the order in x, so the list has to be sorted again before NearlyEqual can
    // use it.
    std::sort(mirrored.begin(), mirrored.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });

    struct Case
    {
        const char* name;
        float sx, sy;
        bool sameMesh;
        float area;
        std::vector<Vec2> vertices;
    };
    // Area grows by the product of the factors: 2 * 2 * 2 = 8 and 2 * 2 * 1 = 4. An empty vertex
    // list means that the vertices are not compared.
    const Case cases[] = {
        {"(1, 1)", 1, 1, true, 2, SortedVertices(*entity)},
        {"(-1, 1)", -1, 1, true, 2, mirrored},
        {"(2, 2)", 2, 2, true, 8, {}},
        {"(2, 1)", 2, 1, false, 4, {}},
    };
    for (const Case& c : cases)
    {
        const app::GeomEntityPtr clone = entity->CloneTransformed(c.sx, c.sy);
        const PolyEntity* polygon = dynamic_cast<const PolyEntity*>(clone.Get());
        ASSERT_TRUE(polygon) << c.name;
        EXPECT_EQ(c.sameMesh, polygon->GetPolygon()->GetMesh() == entity->GetPolygon()->GetMesh())
            << c.name;
        EXPECT_NEAR(c.area, polygon->GetGeom()->Area(), 1e-4) << c.name;
        EXPECT_EQ(0.25f, script::ObjectToValue<float>(clone->FindVariable("friction")->GetValue()))
            << c.name;
        if (!c.vertices.empty())
        {
            EXPECT_TRUE(NearlyEqual(c.vertices, SortedVertices(*polygon))) << c.name;
        }
        // Only a different mesh adds to the score, so the mirrored clone and the doubled one still
        // count as identical to the source.
        EXPECT_EQ(c.sameMesh ? 0u : 1u, entity->Similarity(clone.Get())) << c.name;
    }
}

// Against another kind the polygon level adds 10000 to the shared levels' score; against a
// polygon it adds one only for another mesh.
TEST_F(PolyEntityTest, SimilarityAddsTenThousandForAnotherKind)
{
    const PolyEntityPtr entity = MakePolygon({apptest::Square(0, 0, 1, 1)});
    const auto box = MakeBox(Vec2(0, 0));
    const PolyEntityPtr sameMesh = MakePolygon({apptest::Square(0, 0, 1, 1)});
    const PolyEntityPtr otherMesh = MakePolygon({apptest::Square(0, 0, 2, 1)});
    // Two separate calls with equal outlines must yield the same mesh, or the row expecting 0
    // would test nothing.
    ASSERT_EQ(sameMesh->GetPolygon()->GetMesh(), entity->GetPolygon()->GetMesh());
    struct Case
    {
        const char* name;
        app::Entity* other;
        unsigned added;
    };
    const Case cases[] = {
        {"a box", box.Get(), 10000},
        {"a polygon on the same mesh", sameMesh.Get(), 0},
        {"a polygon on another mesh", otherMesh.Get(), 1},
    };
    // The qualified call skips virtual dispatch and gives the shared levels' score alone, so the
    // test checks just what the polygon level adds, whatever that score is.
    for (const Case& c : cases)
        EXPECT_EQ(entity->FiniteGeomEntity::Similarity(c.other) + c.added,
                  entity->Similarity(c.other))
            << c.name;
}

// The live count that "Resources".polyEntCount reports.
TEST_F(PolyEntityTest, TheLiveCountFollowsTheEntities)
{
    // Counts are compared with this starting value because other entities may be alive. The inner
    // block ends the lives of the entity and its clone before the last check.
    const size_t before = PolyEntity::CountLive();
    {
        const PolyEntityPtr entity = MakePolygon({apptest::Square(0, 0, 1, 1)});
        const app::GeomEntityPtr clone = entity->Clone();
        EXPECT_EQ(before + 2, PolyEntity::CountLive());
    }
    EXPECT_EQ(before, PolyEntity::CountLive());
}

// Capabilities named by words: "shaders polygon multi maps textured alpha translucent
// imaging", each present word a true flag.
app::PolyDrawCapabilities Capabilities(const std::string& words)
{
    // Padding both strings with spaces matches whole words only and lets the first and last word
    // be found: "multi maps" becomes " multi maps ", which contains " maps ".
    const auto has = [&words](const char* word)
    { return (" " + words + " ").find(std::string(" ") + word + " ") != std::string::npos; };
    // The members are filled by position, so this order must follow their declaration.
    return app::PolyDrawCapabilities{has("shaders"),     has("polygon"),  has("multi"),
                                     has("maps"),        has("textured"), has("alpha"),
                                     has("translucent"), has("imaging")};
}

// The method follows from what the driver offers, the shader setting and the mesh.
TEST(PolyDrawMethodTest, TheMethodFollowsTheCapabilities)
{
    using app::PolyDrawMethod;
    struct Case
    {
        const char* name;
        const char* capabilities;
        PolyDrawMethod method;
    };
    // Rows differ from a neighbour by few words to isolate one condition. SHADER needs its four
    // words together. Failing that, ALPHA_TEST needs maps, and in addition multitexturing and no
    // alpha when textured, and imaging when translucent. STENCIL takes the rest.
    const Case cases[] = {
        {"everything for the shader", "shaders polygon multi maps", PolyDrawMethod::SHADER},
        {"the shader takes any texture and alpha",
         "shaders polygon multi maps textured alpha translucent", PolyDrawMethod::SHADER},
        {"shaders off", "polygon multi maps", PolyDrawMethod::ALPHA_TEST},
        {"the default shader", "shaders multi maps", PolyDrawMethod::ALPHA_TEST},
        {"no multitexturing, untextured", "shaders polygon maps", PolyDrawMethod::ALPHA_TEST},
        {"no maps", "shaders polygon multi", PolyDrawMethod::STENCIL},
        {"no maps, shaders off", "multi", PolyDrawMethod::STENCIL},
        {"an opaque texture", "multi maps textured", PolyDrawMethod::ALPHA_TEST},
        {"a texture with alpha", "multi maps textured alpha", PolyDrawMethod::STENCIL},
        {"a texture without multitexturing", "maps textured", PolyDrawMethod::STENCIL},
        {"translucent with imaging", "multi maps translucent imaging", PolyDrawMethod::ALPHA_TEST},
        {"translucent without imaging", "multi maps translucent", PolyDrawMethod::STENCIL},
        {"a translucent opaque texture with imaging", "multi maps textured translucent imaging",
         PolyDrawMethod::ALPHA_TEST},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(c.method), int(app::ChoosePolyDrawMethod(Capabilities(c.capabilities))))
            << c.name;
}

} // namespace
