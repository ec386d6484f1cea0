/*
 * Checks physics::Polygon, a placed shape built on a PolygonMesh that polygons with equal outlines
 * share. Most tests build polygons through the fixture, place them with SetTransform, and compare
 * the results with hand-computed figures, brute force over the world edges, or a second polygon
 * that must match. Two rules run through the checks: the shape matrix (scale, turn, mirror) sits
 * apart from the mesh, and a changed matrix reaches the world vertices and boxes only at the next
 * SetTransform, unless a body holds the polygon. Mesh and polygon counts are compared with a count
 * taken earlier in the same test.
 */
#include "physics/body/Polygon.h"
#include "PolygonFixture.h"
#include "geom/Intersection.h"
#include "physics/mesh/PolygonMeshFactories.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using math::Mat2;
using math::Vec2;
using physics::Polygon;
using physics::PolygonMesh;
using physics::PolygonPtr;
using physics::Transform;
using testsupport::Contour;
using testsupport::FineSquare;
using testsupport::Near;
using testsupport::Rectangle;
using testsupport::Reversed;

// The helpers are static and the class adds no state of its own, so each test owns the polygons it
// makes through PolygonPtr.
class PolygonTest : public testsupport::PolygonTest
{
protected:
    // A polygon on the outline, standing where the outline was given.
    static PolygonPtr Make(const geom::SurfaceList& surfaces, PolygonMesh::Flags flags = 0)
    {
        // Equal outlines get the same mesh wherever they were given, so the mesh can't hold the
        // place. Request hands it back in offset, and without it the polygon would not stand where
        // its outline was drawn.
        Vec2 offset;
        const physics::PolygonMeshPtr mesh = Request(surfaces, flags, &offset);
        return PolygonPtr(new Polygon(mesh, offset));
    }

    // A square ring, turned and moved away from the origin.
    static PolygonPtr Ring()
    {
        // Reversing the inner outline makes it a hole. The ring reaches 2 from its centre and the
        // hole 1, which leaves a band 1 wide.
        const PolygonPtr ring = Make({Rectangle(4, 4), Reversed(Rectangle(2, 2))});
        Place(*ring, Vec2(3, -1), 0.4f);
        return ring;
    }

    static void Place(Polygon& polygon, const Vec2& position, float angle)
    {
        // The angle goes in twice, once inside the pose and once by itself. The two have to agree,
        // because PlaceLike later reads m_angle next to the world transform.
        polygon.SetTransform(physics::PoseTransform(position, angle), angle);
    }

    // Moves the copy to where the original stands, which rebuilds its world data.
    static void PlaceLike(Polygon& copy, const Polygon& original)
    {
        copy.SetTransform(original.GetWorldTransform(), original.m_angle);
    }
};

// Scales a box about c along the world axes. Two opposite corners are enough, as Add puts them in
// order again when a negative factor swaps them: x from 0 to 3 about 1 with factor -2 gives 3 and
// -3, so the box runs from -3 to 3.
math::BoundingBox2 ScaledAbout(const math::BoundingBox2& box, const Vec2& c, float sx, float sy)
{
    math::BoundingBox2 out;
    out.Add(Vec2(c.x + sx * (box.min.x - c.x), c.y + sy * (box.min.y - c.y)));
    out.Add(Vec2(c.x + sx * (box.max.x - c.x), c.y + sy * (box.max.y - c.y)));
    return out;
}

bool NearBox(const math::BoundingBox2& a, const math::BoundingBox2& b, float tolerance = 1e-4f)
{
    return Near(a.min, b.min, tolerance) && Near(a.max, b.max, tolerance);
}

std::string ShowBox(const math::BoundingBox2& box)
{
    return testsupport::Show(box.min) + " - " + testsupport::Show(box.max);
}

// The nearest crossing of the ray with any world edge, in double precision.
bool BruteRaycast(const Polygon::SegmentList& edges, Vec2 o, Vec2 d, double& tMax)
{
    // Solves o + t * d = start + s * edge with cross products. For an edge from (0, 0) to (0, 2),
    // o = (-1, 1) and d = (2, 0), den is 4, s is 0.5 and t is 0.5, which is the point (0, 1). tMax
    // is both the limit and the result, so each hit narrows the search for the next edge, and a
    // miss leaves it alone.
    bool hit = false;
    for (const Polygon::Segment& edge : edges)
    {
        const double ex = edge.end.x - edge.start.x, ey = edge.end.y - edge.start.y;
        const double wx = o.x - edge.start.x, wy = o.y - edge.start.y;
        const double den = ey * d.x - ex * d.y;
        // Zero for an edge parallel to the ray and for an edge without length; both would divide
        // by zero below.
        if (den == 0)
            continue;
        const double s = (d.x * wy - d.y * wx) / den;
        const double t = (ex * wy - ey * wx) / den;
        // s excludes 1, so a vertex shared by two edges belongs only to the edge that starts
        // there.
        if (s >= 0 && s < 1 && t >= 0 && t < tMax)
        {
            tMax = t;
            hit = true;
        }
    }
    return hit;
}

TEST_F(PolygonTest, BoxMeshesTakeTheirCornersInAnyOrder)
{
    // Each side gives four points: its corner, one 1/32 in from it, the middle, and one 1/32
    // before the next corner. Four sides make 16, and point 15 is the last one before the outline
    // returns to (0, 0).
    const math::Vec2List outline = physics::BoxOutline(1, 1, 0, 0);
    ASSERT_EQ(16u, outline.size());
    const Vec2 start[5] = {{0, 0}, {0.03125f, 0}, {0.5f, 0}, {0.96875f, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(start[i], outline[i]) << i;
    EXPECT_EQ(Vec2(0, 0.03125f), outline[15]);
    EXPECT_TRUE(testsupport::SameContour(outline, physics::BoxOutline(0, 0, 1, 1)));
    EXPECT_TRUE(testsupport::SameContour(outline, physics::BoxOutline(0, 1, 1, 0)));

    const physics::PolygonMeshPtr mesh = physics::MakeBoxMesh(1, 1, 0, 0);
    // The pointers are compared, not the contents: both corner orders must lead to the very same
    // mesh object.
    EXPECT_EQ(mesh.Get(), physics::MakeBoxMesh(0, 0, 1, 1).Get());
    EXPECT_TRUE(mesh->MapsCalculated());

    // The corners come in reverse again, yet the position is the middle of the box and the box
    // still spans (0, 0) to (2, 1).
    const PolygonPtr box = physics::CreateBoxPolygon(2, 1, 0, 0);
    EXPECT_TRUE(Near(Vec2(1, 0.5f), box->m_pos)) << testsupport::Show(box->m_pos);
    EXPECT_FLOAT_EQ(2, box->Area());
    math::BoundingBox2 expected;
    expected.Add(Vec2(0, 0));
    expected.Add(Vec2(2, 1));
    EXPECT_TRUE(NearBox(expected, box->GetBoundingBox(), 1e-6f)) << ShowBox(box->GetBoundingBox());
}

TEST_F(PolygonTest, EqualOutlinesStandWhereEachWasGiven)
{
    const int meshes = PolygonMesh::GetCount();
    const Vec2 corners[2] = {Vec2(5, 3), Vec2(-2, 1)};
    PolygonPtr polygons[2];
    for (int i = 0; i < 2; ++i)
        polygons[i] = Make({FineSquare(corners[i])});
    EXPECT_EQ(polygons[0]->GetMesh().Get(), polygons[1]->GetMesh().Get());
    // Both polygons are still alive here, so one more mesh for two polygons shows that the second
    // request reused the first mesh.
    EXPECT_EQ(meshes + 1, PolygonMesh::GetCount());
    for (int i = 0; i < 2; ++i)
    {
        const Polygon& polygon = *polygons[i];
        EXPECT_TRUE(Near(corners[i] + Vec2(0.5f, 0.5f), polygon.m_pos)) << i;
        EXPECT_EQ(0, polygon.GetAngle()) << i;
        EXPECT_EQ(Mat2(), polygon.GetMatrix()) << i;
        const math::Vec2List outline = FineSquare(corners[i]);
        const math::Vec2List& world = polygon.GetWorldVertices();
        ASSERT_EQ(outline.size(), world.size()) << i;
        // Compared index by index and not as a loose contour, so the world vertices must also keep
        // the starting point and the order of the given outline.
        for (size_t k = 0; k < world.size(); ++k)
            EXPECT_TRUE(Near(outline[k], world[k], 1e-6f)) << i << ": " << k;
        geom::SurfaceList surfaces;
        polygon.GetWorldSurfaces(surfaces);
        EXPECT_TRUE(Near(outline[7], surfaces[0][7], 1e-6f)) << i;
    }
}

TEST_F(PolygonTest, ScaledCopiesShareTheMeshOnlyForEqualFactors)
{
    const PolygonPtr original = Make({Rectangle(2, 1), Reversed(Rectangle(0.5f, 0.25f))});
    Place(*original, Vec2(3, 4), 0.3f);
    const Vec2 pos = original->m_pos;
    const math::BoundingBox2 box = original->GetBoundingBox();
    const PolygonMesh* mesh = original->GetMesh().Get();
    const int meshes = PolygonMesh::GetCount();

    const PolygonPtr same = original->Scaled(1, 1);
    EXPECT_EQ(mesh, same->GetMesh().Get());
    EXPECT_EQ(original->GetMatrix(), same->GetMatrix());

    const PolygonPtr mirrored = original->Scaled(-1, 1);
    EXPECT_EQ(mesh, mirrored->GetMesh().Get());
    // The mirror is held in the matrix, which is why the mesh can stay shared. A determinant of -1
    // marks it.
    EXPECT_NEAR(-1, math::Determinant(mirrored->GetRotation()), 1e-6f);
    geom::SurfaceList surfaces;
    math::Mat3 transform;
    mirrored->GetSurfaces(surfaces, transform);
    ASSERT_EQ(2u, surfaces.size());
    // The surfaces are the mesh's own points in reverse order. A mirror turns the winding round,
    // so the order is turned as well to keep outlines and holes apart.
    for (size_t k = 0; k < 2; ++k)
        EXPECT_TRUE(testsupport::SameContour(Reversed(mesh->GetSurfaces()[k]), surfaces[k])) << k;
    PlaceLike(*mirrored, *original);
    // The original is turned by 0.3, yet the mirror runs along the world x axis through its
    // position: with pos.x = 3, a vertex at x = 4 must land at x = 2 with y unchanged.
    const math::Vec2List& before = original->GetWorldVertices();
    const math::Vec2List& after = mirrored->GetWorldVertices();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Near(Vec2(2 * pos.x - before[i].x, before[i].y), after[i], 1e-5f)) << i;
    EXPECT_EQ(meshes, PolygonMesh::GetCount());

    struct Row
    {
        float sx, sy;
    };
    // Factors of different size can't share the mesh. They go into a new outline, and the matrix
    // starts again as the identity.
    for (const Row& row : {Row{2, 1}, Row{2, -1}, Row{0.5f, 3}})
    {
        const PolygonPtr stretched = original->Scaled(row.sx, row.sy);
        EXPECT_NE(mesh, stretched->GetMesh().Get()) << row.sx << ", " << row.sy;
        EXPECT_EQ(Mat2(), stretched->GetMatrix());
        // The new outline is wound as an outline must be, mirror or not.
        EXPECT_GT(geom::SignedArea(stretched->GetMesh()->GetSurfaces()[0]), 0);
        EXPECT_LT(geom::SignedArea(stretched->GetMesh()->GetSurfaces()[1]), 0);
        // Area grows by the product of the factors without its sign. The original has 2 - 0.125 =
        // 1.875, so the rows expect 3.75, 3.75 and 2.8125.
        EXPECT_NEAR(std::fabs(row.sx * row.sy) * original->Area(), stretched->Area(), 1e-4f);
        PlaceLike(*stretched, *original);
        EXPECT_TRUE(NearBox(ScaledAbout(box, pos, row.sx, row.sy), stretched->GetBoundingBox()))
            << row.sx << ", " << row.sy << ": " << ShowBox(stretched->GetBoundingBox());
    }
    // Each stretched polygon is gone by the end of its round, but its mesh is still counted, so
    // these meshes outlive the polygons that asked for them.
    EXPECT_EQ(meshes + 3, PolygonMesh::GetCount());

    // One zero factor is enough to make the determinant zero, whatever the other one is.
    for (const Row& row : {Row{0, 0}, Row{0, 2}, Row{-3, 0}})
        EXPECT_NE(std::string::npos, testsupport::ThrownText<BadDataException>(
                                         [&] { original->Scaled(row.sx, row.sy); })
                                         .find("\"det != 0\""))
            << row.sx << ", " << row.sy;
    // The refusal must come without leaving a new mesh behind.
    EXPECT_EQ(meshes + 3, PolygonMesh::GetCount());
}

TEST_F(PolygonTest, TheShapeMatrixReachesTheWorldAtTheNextMove)
{
    const PolygonPtr polygon = Make({Rectangle(2, 1, Vec2(1, 1))});
    const float area = polygon->Area();
    const math::Vec2List before = polygon->GetWorldVertices();
    const math::BoundingBox2 box = polygon->GetBoundingBox();

    // The vector (0.6, 0.8) has length 1 and serves as cosine and sine, so the matrix is a pure
    // turn times 3. The scale reads back as 3, while area and mass grow by 9.
    const Mat2 turnAndScale = 3 * math::RotationMatrix(Vec2(0.6f, 0.8f));
    polygon->SetMatrix(turnAndScale);
    EXPECT_FLOAT_EQ(3, polygon->GetScale());
    EXPECT_TRUE(Near(Vec2(0.6f, 0.8f), polygon->GetRotation() * Vec2(1, 0), 1e-6f));
    EXPECT_FLOAT_EQ(9 * area, polygon->Area());
    EXPECT_FLOAT_EQ(9 * area * polygon->GetDensity(), polygon->m_mass);
    // Rebuilt, but still with the old matrix.
    EXPECT_TRUE(testsupport::SameContour(before, polygon->GetWorldVertices()));
    // The tolerance of 0 below is deliberate: setting the matrix must not touch the world box at
    // all.
    polygon->SetMatrix(2 * Mat2());
    EXPECT_TRUE(NearBox(box, polygon->GetBoundingBox(), 0));
    // Handing the polygon its own transform moves nothing but rebuilds the world data, now with
    // the factor 2.
    polygon->SetTransform(polygon->GetWorldTransform(), polygon->m_angle);
    EXPECT_TRUE(NearBox(ScaledAbout(box, polygon->m_pos, 2, 2), polygon->GetBoundingBox()));

    // A body rebuilds its mass, and places its shapes anew, at once.
    const physics::BodyPtr body = MakeBody({physics::GeomPtr(polygon)});
    // Kept to compare with after the refused matrices. The scale is 2 here, hence 4 times the
    // area.
    const float mass = body->m_mass;
    EXPECT_FLOAT_EQ(polygon->GetDensity() * 4 * area, mass);

    // Refused matrices leave everything as it was.
    const std::vector<Mat2> singular = {Mat2(0, 0, 0, 0), Mat2(1, 2, 2, 4), Mat2(0, 1, 0, 1)};
    for (const Mat2& m : singular)
        EXPECT_NE(std::string::npos,
                  testsupport::ThrownText<BadDataException>([&] { polygon->SetMatrix(m); })
                      .find("\"det != 0\""));
    EXPECT_NE(std::string::npos,
              testsupport::ThrownText<BadDataException>([&] { polygon->SetScale(0); })
                  .find("\"det != 0\""));
    EXPECT_EQ(2 * Mat2(), polygon->GetMatrix());
    EXPECT_FLOAT_EQ(mass, body->m_mass);
    // SetScale replaces the scale and does not multiply it, so 1 brings back the first area and a
    // quarter of the mass. The box follows without a call to SetTransform because a body now holds
    // the polygon.
    polygon->SetScale(1);
    EXPECT_FLOAT_EQ(area, polygon->Area());
    EXPECT_FLOAT_EQ(mass / 4, body->m_mass);
    EXPECT_TRUE(NearBox(box, polygon->GetBoundingBox()));
}

TEST_F(PolygonTest, DoublingTheScaleDoublesDistancesAndQuadruplesAreaAndInertia)
{
    const PolygonPtr polygon = Ring();
    const PolygonPtr doubled = polygon->Scaled(2, 2);
    EXPECT_EQ(polygon->GetMesh().Get(), doubled->GetMesh().Get());
    PlaceLike(*doubled, *polygon);
    EXPECT_FLOAT_EQ(4 * polygon->Area(), doubled->Area());
    // This is inertia per unit of mass, which goes with length squared, hence 4 and not 16.
    EXPECT_FLOAT_EQ(4 * polygon->InertiaSansMass(), doubled->InertiaSansMass());
    const Vec2 pos = polygon->m_pos;
    // The fixed seed repeats the same points on every run, so a failing index can be looked up
    // again.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-4, 4);
    for (int i = 0; i < 200; ++i)
    {
        const Vec2 p = pos + Vec2(coordinate(random), coordinate(random));
        // q lies in the same direction from the position as p and twice as far, so it is the same
        // spot on the doubled shape.
        const Vec2 q = pos + 2 * (p - pos);
        const float d = polygon->Distance(p);
        // The tolerance grows with the distance, as the rounding error does. FastDistance is
        // bounded by the scale, so a fixed one does there.
        EXPECT_NEAR(2 * d, doubled->Distance(q), 1e-4f * (1 + std::fabs(d))) << i;
        EXPECT_NEAR(2 * polygon->FastDistance(p), doubled->FastDistance(q), 1e-4f) << i;
        EXPECT_EQ(polygon->IsInside(p), doubled->IsInside(q)) << i;
    }
    // Away from the surface the short-range distance is the scale.
    EXPECT_FLOAT_EQ(2, doubled->FastDistance(pos + Vec2(30, 0)));
}

TEST_F(PolygonTest, RaycastsAgreeWithBruteForceOverTheWorldEdges)
{
    const PolygonPtr ring = Ring();
    const PolygonPtr mirrored = ring->Scaled(1, -1);
    PlaceLike(*mirrored, *ring);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-5, 5);
    std::uniform_real_distribution<float> angle(0, 6.2831855f);
    // These counts guard the test itself: if nearly all rays missed or started outside the box,
    // the loop would pass while checking little.
    int hits = 0, fromInsideTheBox = 0;
    for (const Polygon* polygon : {ring.Get(), mirrored.Get()})
    {
        const math::OBB2D box = polygon->GetOBB();
        for (int i = 0; i < 400; ++i)
        {
            const Vec2 o = ring->m_pos + Vec2(coordinate(random), coordinate(random));
            const float a = angle(random);
            // Directions have length 1, 2 or 3, so t has to be measured in lengths of d and not in
            // world units.
            const Vec2 d = (i % 3 + 1) * Vec2(std::cos(a), std::sin(a));
            const Vec2 rel = o - box.center;
            fromInsideTheBox += std::fabs(math::Dot(rel, box.axis1)) < box.halfExtents.x &&
                                std::fabs(math::Dot(rel, box.axis2)) < box.halfExtents.y;
            // Every fifth ray is short, so that edges beyond the limit are tested as misses too.
            float t = i % 5 == 0 ? 0.5f : 20;
            double bruteT = t;
            // A value no unit normal can have, to show whether a miss wrote to it.
            Vec2 normal(7, 7);
            const bool hit = polygon->Raycast(o, d, t, normal);
            // Stops the test on a mismatch, since the checks below only make sense when both sides
            // agree on the hit.
            ASSERT_EQ(BruteRaycast(polygon->GetWorldEdges(), o, d, bruteT), hit) << i;
            if (!hit)
            {
                EXPECT_EQ(i % 5 == 0 ? 0.5f : 20, t) << i;
                EXPECT_EQ(Vec2(7, 7), normal) << i;
                continue;
            }
            ++hits;
            EXPECT_NEAR(bruteT, t, 1e-4) << i;
            // The surface normal at the hit, the outward one whichever side the ray came from.
            const Vec2 at = o + t * d;
            EXPECT_TRUE(Near(polygon->Normal(at), normal, 1e-6f)) << i;
            // Distance is positive outside, so a step of 0.1 along the normal must come out near
            // 0.1. An inward normal would lead into the band and give a negative value.
            EXPECT_GT(polygon->Distance(at + 0.1f * normal), 0.05f) << i;
        }
    }
    EXPECT_GT(hits, 200);
    EXPECT_GT(fromInsideTheBox, 100);
}

TEST_F(PolygonTest, ClosestPointsAndNormalsOfTheWorldEdges)
{
    const PolygonPtr ring = Ring();
    const PolygonPtr mirrored = ring->Scaled(-1, 1);
    PlaceLike(*mirrored, *ring);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-3.5f, 3.5f);
    for (const Polygon* polygon : {ring.Get(), mirrored.Get()})
    {
        const Polygon::SegmentList& edges = polygon->GetWorldEdges();
        for (int i = 0; i < 300; ++i)
        {
            const Vec2 p = ring->m_pos + Vec2(coordinate(random), coordinate(random));
            float best = math::Infinity();
            for (const Polygon::Segment& e : edges)
                best =
                    std::min(best, (geom::ClosestPointOnSegment(p, e.start, e.end) - p).Length());
            // Lengths are compared, not points, because two edges can be equally near and either
            // point is then right.
            EXPECT_NEAR(best, (polygon->ClosestSurfacePoint(p) - p).Length(), 1e-6f) << i;
        }
        // Beside the middle of every edge that runs straight on at both ends, on either side
        // (outside only as far as the mesh grid reaches),
        // the normal is the edge's outward one: right of the edge, left once mirrored.
        const float handed = math::Determinant(polygon->GetRotation()) < 0 ? -1.0f : 1.0f;
        int tested = 0;
        // The first and last edges are left out because both neighbours are read below.
        for (size_t k = 1; k + 1 < edges.size(); ++k)
        {
            const Vec2 u = math::Normalized(edges[k].end - edges[k].start);
            // Skips edges that meet a neighbour at an angle, where the normal near the end may
            // belong to the corner, and also most places where the list passes from one outline to
            // the next.
            if (math::Dot(u, math::Normalized(edges[k - 1].end - edges[k - 1].start)) < 0.999f ||
                math::Dot(u, math::Normalized(edges[k + 1].end - edges[k + 1].start)) < 0.999f)
                continue;
            // For a bottom side running along (1, 0) this gives (0, -1), which points out of the
            // shape. Mirroring turns the winding of the world edges, so the sign turns with it.
            const Vec2 n = handed * Vec2(u.y, -u.x);
            const Vec2 middle = 0.5f * (edges[k].start + edges[k].end);
            // One point 0.04 outside and one 0.2 inside. The band is 1 wide, so the inner point is
            // still nearer to this edge than to the one across.
            for (const float side : {0.04f, -0.2f})
            {
                const Vec2 p = middle + side * n;
                EXPECT_GT(math::Dot(polygon->Normal(p), n), 0.95f) << k << " " << side;
                EXPECT_TRUE(Near(middle, polygon->ClosestSurfacePoint(p), 1e-4f)) << k;
                EXPECT_NEAR(side, polygon->Distance(p), 0.02f) << k;
            }
            ++tested;
        }
        // Fails if the filter above let too few edges through to prove anything.
        EXPECT_GT(tested, 20);
    }
}

TEST_F(PolygonTest, EdgesOfZeroLengthOfferNoClosestPoint)
{
    // So small and so far out that every world vertex rounds to the position.
    const PolygonPtr speck = Make({Rectangle(1, 1)});
    // Floats near 1e6 lie 0.0625 apart, so offsets of about 1e-20 vanish when the position is
    // added.
    speck->SetScale(1e-20f);
    Place(*speck, Vec2(1e6f, 1e6f), 0);
    for (const Polygon::Segment& e : speck->GetWorldEdges())
        ASSERT_EQ(e.start, e.end);
    // Edges without length are passed over, although their shared point is only 3 away. With none
    // left, the result is (0, 0).
    EXPECT_EQ(Vec2(0, 0), speck->ClosestSurfacePoint(Vec2(1e6f + 3, 1e6f)));
}

TEST_F(PolygonTest, SegmentsCountTheWorldEdgesTheyCross)
{
    const PolygonPtr box = physics::CreateBoxPolygon(0, 0, 2, 2);
    // A point exactly on the lower side.
    float bottom = math::Infinity(), x = 0;
    // Picks the lowest level edge running to the right and takes its middle, so the point lies
    // exactly on an edge and not on a vertex.
    for (const Polygon::Segment& e : box->GetWorldEdges())
        if (e.start.y == e.end.y && e.start.y < bottom && e.end.x - e.start.x > 0.1f)
        {
            bottom = e.start.y;
            x = 0.5f * (e.start.x + e.end.x);
        }
    // Also fails when no edge was found, since bottom is then still infinite.
    ASSERT_LT(std::fabs(bottom), 1e-6f);
    struct Row
    {
        const char* name;
        Vec2 p, q;
        unsigned count;
    };
    // The last three rows fix the rule for an end lying on the side: it counts when the rest of
    // the segment is inside the box and not when it is outside. The height 1.1 avoids y = 1, the
    // middle of the upright sides, where a vertex may lie.
    const Row rows[] = {
        {"through", {-1, 1.1f}, {3, 1.1f}, 2},
        {"out of it", {1, 1.1f}, {3, 1.1f}, 1},
        {"inside", {0.5f, 0.5f}, {1.5f, 1.5f}, 0},
        {"beside", {3, 0}, {3, 2}, 0},
        {"from the side inwards", {x, bottom}, {x, 1}, 1},
        {"from the side outwards", {x, bottom}, {x, -1}, 0},
        {"inwards onto the side", {x, 1}, {x, bottom}, 1},
    };
    for (const Row& row : rows)
    {
        Polygon::SegmentList one;
        one.push_back(Polygon::Segment{row.p, row.q});
        EXPECT_EQ(row.count, box->CountEdgeIntersections(one)) << row.name;
    }
    Polygon::SegmentList all;
    for (const Row& row : rows)
        all.push_back(Polygon::Segment{row.p, row.q});
    // A list gives the sum over its segments: 2 + 1 + 0 + 0 + 1 + 0 + 1.
    EXPECT_EQ(5u, box->CountEdgeIntersections(all));
}

TEST_F(PolygonTest, ContainmentAndBoundsOfPairs)
{
    const PolygonPtr big = physics::CreateBoxPolygon(0, 0, 10, 10);
    const PolygonPtr small = physics::CreateBoxPolygon(2, 2, 3, 3);
    const PolygonPtr overlapping = physics::CreateBoxPolygon(8, 8, 12, 12);
    const PolygonPtr far = physics::CreateBoxPolygon(20, 20, 21, 21);
    const PolygonPtr ring =
        Make({Rectangle(8, 8, Vec2(5, 5)), Reversed(Rectangle(4, 4, Vec2(5, 5)))});
    // The ring spans 1 to 9 and its hole 3 to 7. This box lies wholly in the hole, and the next
    // one wholly in the band between 1 and 3.
    const PolygonPtr inHole = physics::CreateBoxPolygon(4, 4, 6, 6);
    const PolygonPtr inBand = physics::CreateBoxPolygon(1.5f, 1.5f, 2.5f, 2.5f);
    // Two thin strips along the diagonal: their circles overlap, their boxes do not.
    const PolygonPtr strip = Make({Rectangle(6, 0.2f)});
    const PolygonPtr strip2 = Make({Rectangle(6, 0.2f)});
    // Both strips are turned by 45 degrees. The shift (-0.5, 0.5) is square to them and about
    // 0.707 long, more than their width of 0.2, so they stay about 0.5 apart. Boxes along the
    // world axes would still overlap; the turned ones do not.
    Place(*strip, Vec2(0, 0), 0.7853982f);
    Place(*strip2, Vec2(-0.5f, 0.5f), 0.7853982f);
    // An L with a square in its notch: circles and boxes overlap, the distance tells.
    const PolygonPtr ell = Make({Contour({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}})});
    // The notch is open from 1 upwards on both axes, so the square keeps 1.5 clear of either arm.
    const PolygonPtr notch = physics::CreateBoxPolygon(2.5f, 2.5f, 3.5f, 3.5f);
    struct Row
    {
        const char* name;
        // References only: the polygon pointers above must outlive the table.
        const Polygon& a;
        const Polygon& b;
        bool overlap, contains;
    };
    const Row rows[] = {
        {"small in big", *big, *small, true, true},
        {"big around small", *small, *big, true, false},
        {"overlapping", *big, *overlapping, true, false},
        {"far", *big, *far, false, false},
        {"in the hole", *ring, *inHole, false, false},
        {"in the band", *ring, *inBand, true, true},
        {"parallel strips", *strip, *strip2, false, false},
        {"in the notch", *ell, *notch, false, false},
    };
    for (const Row& row : rows)
    {
        // Overlap must not depend on which polygon comes first, while containment does, as the
        // first two rows show. Lying inside counts as overlap even where no edges cross, but lying
        // in a hole does not.
        EXPECT_EQ(row.overlap, Polygon::BoundsOverlap(row.a, row.b)) << row.name;
        EXPECT_EQ(row.overlap, Polygon::BoundsOverlap(row.b, row.a)) << row.name;
        EXPECT_EQ(row.contains, row.a.ContainsPolygon(row.b)) << row.name;
    }
    // Proves that these two pairs really get past the circle test, so the rows above depend on the
    // finer tests.
    EXPECT_TRUE(math::CirclesOverlap(strip->GetBoundingCircle(), strip2->GetBoundingCircle()));
    EXPECT_TRUE(math::CirclesOverlap(ell->GetBoundingCircle(), notch->GetBoundingCircle()));
}

TEST_F(PolygonTest, BoundingFiguresFollowThePlacement)
{
    const PolygonPtr polygon = Make({Rectangle(2, 1)});
    // x and y are the centre and z is the radius, here half the diagonal: the root of 1 + 0.25.
    const math::Vec3 circle = polygon->GetBoundingCircle();
    EXPECT_NEAR(std::sqrt(1.25f), circle.z, 1e-5f);
    polygon->SetScale(2);
    // Has to follow SetScale, because the new scale reaches the bounding figures through this
    // move.
    Place(*polygon, Vec2(3, 4), 1.5707964f);
    const math::Vec3 moved = polygon->GetBoundingCircle();
    EXPECT_TRUE(Near(Vec2(3, 4), Vec2(moved.x, moved.y)));
    EXPECT_NEAR(2 * circle.z, moved.z, 1e-5f);
    const math::OBB2D box = polygon->GetOBB();
    EXPECT_TRUE(Near(Vec2(3, 4), box.center));
    // Which box axis is the long one is left open, so only the larger and the smaller half are
    // compared.
    const float halves[2] = {box.halfExtents.x, box.halfExtents.y};
    EXPECT_NEAR(2, std::max(halves[0], halves[1]), 1e-5f);
    EXPECT_NEAR(1, std::min(halves[0], halves[1]), 1e-5f);
    math::BoundingBox2 expected;
    // Scaled to 4 by 2 and given a quarter turn, the rectangle is 2 wide and 4 high around (3, 4).
    expected.Add(Vec2(2, 2));
    expected.Add(Vec2(4, 6));
    EXPECT_TRUE(NearBox(expected, polygon->GetBoundingBox())) << ShowBox(polygon->GetBoundingBox());
}

TEST_F(PolygonTest, ClonesShareTheMeshAndThePlacementProperties)
{
    const PolygonPtr original = Ring();
    original->SetScale(1.5f);
    original->SetDensity(7);
    original->SetFriction(0.25f);
    Place(*original, Vec2(-2, 5), 1);
    const PolygonPtr copy = original->Clone();
    EXPECT_EQ(original->GetMesh().Get(), copy->GetMesh().Get());
    EXPECT_EQ(original->GetMatrix(), copy->GetMatrix());
    EXPECT_EQ(7, copy->GetDensity());
    // Friction is not carried over by Clone, unlike density and matrix.
    EXPECT_NE(0.25f, copy->GetFriction());
    EXPECT_EQ(original->m_pos, copy->m_pos);
    // Gives both polygons world data built from the same transform before their vertices are
    // compared.
    PlaceLike(*copy, *original);
    EXPECT_TRUE(testsupport::SameContour(original->GetWorldVertices(), copy->GetWorldVertices()));
}

TEST_F(PolygonTest, PrecalcBuildsTheMapsOfALazyMesh)
{
    const PolygonPtr polygon = Make({Rectangle(3, 2)}, PolygonMesh::LAZY_MAPS);
    // The flag puts off the maps, and making the polygon must not build them either.
    EXPECT_FALSE(polygon->GetMesh()->MapsCalculated());
    polygon->Precalc();
    EXPECT_TRUE(polygon->GetMesh()->MapsCalculated());
    // The mesh has a single outline, so its points are all the world vertices there are.
    EXPECT_EQ(polygon->GetMesh()->GetSurfaces()[0].size(), polygon->GetWorldVertices().size());
}

TEST_F(PolygonTest, ANullMeshIsRefusedAndLeavesNoLivePolygon)
{
    const int live = Polygon::GetCount();
    // The constructor throws on the null mesh, and the count after it must show no half-built
    // polygon left over.
    EXPECT_EQ("Tried to dereference a NULL SharedPtr",
              testsupport::ThrownText<std::exception>(
                  [] { PolygonPtr(new Polygon(physics::PolygonMeshPtr())); }));
    EXPECT_EQ(live, Polygon::GetCount());
    {
        const PolygonPtr polygon = Make({Rectangle(1, 1)});
        EXPECT_EQ(live + 1, Polygon::GetCount());
    }
    // Leaving the block released the last pointer, so the count drops back.
    EXPECT_EQ(live, Polygon::GetCount());
}

} // namespace
