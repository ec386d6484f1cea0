/*
 * Checks the contacts that boxes, circles, planes and polygons make with polygons: which features
 * report, with what number, point, normal, depth and order of shapes. Small worked examples fix
 * the conventions first. Randomised trials then compare the routines with a slower, independent
 * point-in-polygon test, leaving out cases too near a boundary to decide. The last tests cover an
 * edge collapsed by rounding, and the route through the collider and the plane pass, which must
 * agree with calling the routines directly. Shapes are placed before they are collided or copied
 * into an outline, since both work on world coordinates.
 */
#include "PairRoutines.h"
#include "PolygonFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/BroadPhase.h"
#include "physics/collision/PairCollision.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using physics::Box;
using physics::Circle;
using physics::Geom;
using physics::GeomPtr;
using physics::Plane;
using physics::Polygon;
using physics::PolygonPtr;
using testsupport::ContactList;
using testsupport::Near;
using testsupport::Rectangle;
using testsupport::Show;

using testsupport::Place;
using testsupport::PlacedBox;
using testsupport::Routine;
// Each adapter gives a typed pair routine the common signature on two Geom pointers, so the tables
// below can hold them in one column. The shapes must be passed in the order of the routine's name.
constexpr Routine BoxPolygon = testsupport::ThroughGeoms<physics::CollideBoxPolygon>;
constexpr Routine CirclePolygon = testsupport::ThroughGeoms<physics::CollideCirclePolygon>;
constexpr Routine PlanePolygon = testsupport::ThroughGeoms<physics::CollidePlanePolygon>;
constexpr Routine PolygonPolygon = testsupport::ThroughGeoms<physics::CollidePolygonPolygon>;

class PolygonCollisionTest : public testsupport::PolygonTest
{
protected:
    // The mesh exactly as given, without the cache's preparation: a 2 x 2 square keeps its
    // four vertices, bottom, right, top and left edge in this order.
    PolygonPtr Square(Vec2 corner)
    {
        // The mesh is centred on its origin, so adding (1, 1) makes the argument the lower left
        // corner. The vertices then run lower left, lower right, upper right, upper left.
        const PolygonPtr square(new Polygon(Make({Rectangle(2, 2)})));
        Place(*square, corner + Vec2(1, 1), 0);
        return square;
    }

    // Gives each shape a body of its own. The fixture keeps these bodies until the test ends and
    // then takes their shapes away, so nothing has to be undone between rows or trials.
    void Attach(const GeomPtr& a, const GeomPtr& b)
    {
        MakeBody({a});
        MakeBody({b});
    }
};

TEST_F(PolygonCollisionTest, TheWorkedExamples)
{
    const size_t inside = physics::kCentreInsideFeature;
    // A contact row is feature, point, normal, depth, and which of the two shapes is the contact's
    // m_geomA: 0 the first, 1 the second. The normal points from m_geomA towards m_geomB. Features
    // count from 1, with the second group continuing after the first, so 4 + 3 is the third of the
    // second group; the plane routine counts from 0.
    const struct
    {
        const char* name;
        std::function<std::pair<GeomPtr, GeomPtr>()> make;
        Routine collide;
        std::vector<testsupport::ExpectedContact> contacts;
        // Depths and normals inside a polygon come from its distance grid.
        float tolerance;
    } cases[] = {
        {"circle over the top edge",
         [&] {
             // The centre is 0.3 above the top edge, so the depth is 0.5 - 0.3 = 0.2. The corners
             // are more than a radius away and add nothing.
             return std::make_pair(GeomPtr(new Circle(0.5f, {1, 2.3f})), Square({0, 0}));
         },
         CirclePolygon,
         {{3, {1, 2}, {0, -1}, 0.2f, 0}},
         1e-5f},
        {"circle over a corner: the vertex after the four edges",
         [&] {
             // The centre lies past the ends of both edges at this corner, so the vertex reports.
             // The offset (-0.3, -0.4) has length 0.5, giving normal (-0.6, -0.8) and depth 0.6 -
             // 0.5 = 0.1.
             return std::make_pair(GeomPtr(new Circle(0.6f, {2.3f, 2.4f})), Square({0, 0}));
         },
         CirclePolygon,
         {{4 + 3, {2, 2}, {-0.6f, -0.8f}, 0.1f, 0}},
         1e-5f},
        {"circle centre inside",
         [&] {
             // With the centre inside, one contact at the centre replaces the edge and vertex
             // contacts. It lies 0.2 below the top edge, and the depth adds the radius: 0.5 + 0.2
             // = 0.7.
             return std::make_pair(GeomPtr(new Circle(0.5f, {1, 1.8f})), Square({0, 0}));
         },
         CirclePolygon,
         {{inside, {1, 1.8f}, {0, -1}, 0.7f, 0}},
         1e-2f},
        {"circle apart",
         [&] {
             // The distance to the top edge equals the radius, and a depth of 0 makes no contact.
             return std::make_pair(GeomPtr(new Circle(0.5f, {1, 2.5f})), Square({0, 0}));
         },
         CirclePolygon,
         {},
         0},
        {"polygons: A's vertex in B, then B's vertex in A",
         [&] {
             // The overlap is 0.4 wide and 0.8 high, so the nearest edges are the vertical ones.
             // A's upper right vertex is 0.4 inside B's left edge, and B's lower left vertex is
             // 0.4 inside A's right edge. Each contact has the containing polygon as m_geomA and
             // takes its outward normal.
             return std::make_pair(Square({0, 0}), Square({1.6f, 1.2f}));
         },
         PolygonPolygon,
         {{3, {2, 2}, {-1, 0}, 0.4f, 1}, {4 + 1, {1.6f, 1.2f}, {1, 0}, 0.4f, 0}},
         1e-2f},
        {"box: a polygon vertex in the box and a corner in the polygon",
         [&] {
             // The box spans 1.8 to 2.8 by 1.7 to 2.7. The polygon's vertex (2, 2) is 0.2 from the
             // box's left side, and the box's corner (1.8, 1.7), third in the box's own order, is
             // 0.2 from the polygon's right edge.
             return std::make_pair(PlacedBox({1, 1}, {2.3f, 2.2f}), Square({0, 0}));
         },
         BoxPolygon,
         {{3, {2, 2}, {-1, 0}, 0.2f, 0}, {4 + 3, {1.8f, 1.7f}, {1, 0}, 0.2f, 1}},
         1e-2f},
        {"box: corners above the vertex count",
         [&] {
             // The box spans 0.7 to 1.7 in height, between the polygon's right-hand vertices at 0
             // and 2. No polygon vertex reports, yet the corners still number from 5.
             return std::make_pair(PlacedBox({1, 1}, {2.3f, 1.2f}), Square({0, 0}));
         },
         BoxPolygon,
         {{4 + 3, {1.8f, 0.7f}, {1, 0}, 0.2f, 1}, {4 + 4, {1.8f, 1.7f}, {1, 0}, 0.2f, 1}},
         1e-2f},
        {"box apart",
         [&] {
             // Turned by 0.2, the box reaches 0.5 * (cos 0.2 + sin 0.2), about 0.59, to the left
             // of its centre. Its leftmost corner is at about 2.01, just clear of the edge at 2.
             return std::make_pair(PlacedBox({1, 1}, {2.6f, 1}, 0.2f), Square({0, 0}));
         },
         BoxPolygon,
         {},
         0},
        {"plane under the bottom vertices",
         [&] {
             // The two lower vertices are 0.1 below the line, and their features are plain vertex
             // indices, 0 and 1.
             return std::make_pair(GeomPtr(new Plane({0, 1, 0})), Square({0, -0.1f}));
         },
         PlanePolygon,
         {{0, {0, -0.1f}, {0, 1}, 0.1f, 0}, {1, {2, -0.1f}, {0, 1}, 0.1f, 0}},
         1e-5f},
        {"plane touching",
         [&] {
             // The left edge lies on the line itself. A distance of 0 is not penetration, so
             // nothing is reported.
             return std::make_pair(GeomPtr(new Plane({1, 0, 0})), Square({0, 0}));
         },
         PlanePolygon,
         {},
         0},
    };
    for (const auto& row : cases)
    {
        const auto shapes = row.make();
        Attach(shapes.first, shapes.second);
        ContactList contacts;
        row.collide(shapes.first.Get(), shapes.second.Get(), contacts.list);
        testsupport::ExpectContacts(row.name, contacts.list, row.contacts, shapes.first.Get(),
                                    shapes.second.Get(), row.tolerance);
    }
}

// Point-in-polygon by crossings and the distance to the nearest world edge, in double
// precision: independent of the polygon's distance grid.
class ExactOutline
{
public:
    // Copies the world edges as they are now, so the polygon must already have its final scale and
    // pose.
    explicit ExactOutline(const Polygon& polygon)
    {
        for (const Polygon::Segment& e : polygon.GetWorldEdges())
            m_edges.push_back({e.start.x, e.start.y, e.end.x, e.end.y});
    }

    // 1 inside, -1 outside, 0 within the margin of the boundary.
    int Side(const Vec2& p, double margin) const
    {
        const double x = p.x, y = p.y;
        bool inside = false;
        double nearest = 1e300;
        for (const Edge& e : m_edges)
        {
            // Counts the edges crossed by a ray running from the point towards greater x; an odd
            // count is inside, which also makes a reversed inner contour a hole. The mixed
            // comparison counts a vertex at the ray's height for one of two edges passing through
            // it, not both, and skips horizontal edges, so the division is never by 0.
            if ((e.y0 > y) != (e.y1 > y) && x < e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0))
                inside = !inside;
            nearest = std::min(nearest, SegmentDistance(e, x, y));
        }
        if (nearest < margin)
            return 0;
        return inside ? 1 : -1;
    }

    double Distance(const Vec2& p) const
    {
        double nearest = 1e300;
        for (const Edge& e : m_edges)
            nearest = std::min(nearest, SegmentDistance(e, p.x, p.y));
        return nearest;
    }

private:
    struct Edge
    {
        double x0, y0, x1, y1;
    };

    // Projects the point on the edge and clamps t to the two ends, so past an end the distance is
    // to that vertex. A zero-length edge uses t = 0, its single point, rather than dividing by 0.
    static double SegmentDistance(const Edge& e, double x, double y)
    {
        const double ex = e.x1 - e.x0, ey = e.y1 - e.y0;
        const double lengthSq = ex * ex + ey * ey;
        double t = lengthSq > 0 ? ((x - e.x0) * ex + (y - e.y0) * ey) / lengthSq : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(e.x0 + t * ex - x, e.y0 + t * ey - y);
    }

    std::vector<Edge> m_edges;
};

// Five to twelve points, 0.6 to 1.4 from the centre.
math::Vec2List Star(std::mt19937& random)
{
    const int points = std::uniform_int_distribution<int>(5, 12)(random);
    return testsupport::RandomStar(random, points, 0.6f, 1.4f);
}

// The vertex routines against brute force: each contact names a vertex that lies inside the
// other shape, and every vertex clearly inside has one. Vertices within the grid's reach of
// the other shape's boundary may go either way.
TEST_F(PolygonCollisionTest, ReportingVerticesAreThoseInsideTheOtherShape)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
    std::vector<physics::PolygonMeshPtr> meshes;
    for (int i = 0; i < 3; ++i)
        meshes.push_back(Make({Star(random)}));
    // A square ring: the reversed inner rectangle is a hole, so vertices in the middle must count
    // as outside.
    meshes.push_back(Make({Rectangle(3, 3), testsupport::Reversed(Rectangle(1.4f, 1.4f))}));
    const auto randomPolygon = [&]
    {
        const PolygonPtr polygon(new Polygon(meshes[random() % meshes.size()]));
        polygon->SetScale(between(0.7f, 1.3f));
        Place(*polygon, Vec2(between(-1, 1), between(-1, 1)), between(-3.1f, 3.1f));
        return polygon;
    };
    // About one grid cell of the largest polygon.
    const double margin = 0.03;

    int inside = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        const std::string where = "trial " + std::to_string(trial);
        const PolygonPtr a = randomPolygon();
        const PolygonPtr b = randomPolygon();
        const GeomPtr box = PlacedBox({between(0.3f, 3), between(0.3f, 3)},
                                      {between(-2, 2), between(-2, 2)}, between(-3.1f, 3.1f));
        Attach(a, b);
        MakeBody({box});
        const ExactOutline outlineA(*a);
        const ExactOutline outlineB(*b);
        const math::Vec2List& verticesA = a->GetWorldVertices();
        const math::Vec2List& verticesB = b->GetWorldVertices();
        const size_t nA = verticesA.size();

        // Polygon-polygon: A's vertices inside B, then B's inside A.
        ContactList contacts;
        physics::CollidePolygonPolygon(a.Get(), b.Get(), contacts.list);
        std::set<size_t> reported;
        for (const physics::Contact* contact : contacts.list)
        {
            // Features 1 to nA are A's vertices and the rest are B's, so f - nA - 1 indexes the
            // latter. The contact point is exactly the world vertex, m_geomA is the polygon that
            // contains it, m_geomB the one that owns it, and the depth is its distance to the
            // container's outline.
            const size_t f = contact->m_key.feature;
            ASSERT_TRUE(f >= 1 && f <= nA + verticesB.size()) << where;
            const bool ofA = f <= nA;
            const Vec2 v = ofA ? verticesA[f - 1] : verticesB[f - nA - 1];
            EXPECT_EQ(v, contact->m_point) << where;
            EXPECT_EQ(ofA ? b.Get() : a.Get(), contact->m_geomA) << where;
            EXPECT_EQ(ofA ? a.Get() : b.Get(), contact->m_geomB) << where;
            const double exact = (ofA ? outlineB : outlineA).Distance(v);
            EXPECT_NEAR(exact, contact->m_depth, margin) << where << ", feature " << f;
            reported.insert(f);
        }
        for (size_t f = 1; f <= nA + verticesB.size(); ++f)
        {
            const bool ofA = f <= nA;
            const Vec2 v = ofA ? verticesA[f - 1] : verticesB[f - nA - 1];
            // Outside the margin the report must agree both ways: a vertex inside has to be listed
            // and one outside must not be.
            const int side = (ofA ? outlineB : outlineA).Side(v, margin);
            if (side != 0)
            {
                EXPECT_EQ(side > 0, reported.count(f) == 1) << where << ", polygon-polygon " << f;
            }
            inside += side > 0;
        }

        // Box-polygon: A's vertices inside the box, then box corners inside A.
        contacts.Clear();
        // The routine appends to the list, so it has to be emptied between calls. Here m_geomA is
        // again the container: the box for the polygon's vertices, the polygon for the box's
        // corners. Corner features follow the order of GetCorners.
        physics::CollideBoxPolygon(static_cast<Box*>(box.Get()), a.Get(), contacts.list);
        reported.clear();
        for (const physics::Contact* contact : contacts.list)
        {
            const size_t f = contact->m_key.feature;
            ASSERT_TRUE(f >= 1 && f <= nA + 4) << where;
            EXPECT_EQ(f <= nA ? box.Get() : a.Get(), contact->m_geomA) << where;
            reported.insert(f);
        }
        const math::OBB2D obb = box->GetOBB();
        math::Vec2 corners[4];
        obb.GetCorners(corners);
        for (size_t f = 1; f <= nA + 4; ++f)
        {
            int side;
            if (f <= nA)
            {
                // Box coordinates in double; the box's own distance is exact, so the margin
                // is only rounding.
                const double dx = double(verticesA[f - 1].x) - obb.center.x;
                const double dy = double(verticesA[f - 1].y) - obb.center.y;
                const double u = std::fabs(dx * obb.axis1.x + dy * obb.axis1.y);
                const double w = std::fabs(dx * obb.axis2.x + dy * obb.axis2.y);
                // The larger of the two overshoots is negative just when the point is within both
                // half extents. With half extents 0.5 and offsets 0.3 and 0.2 it is max(-0.2,
                // -0.3) = -0.2, which is inside.
                const double gap = std::max(u - obb.halfExtents.x, w - obb.halfExtents.y);
                side = std::fabs(gap) < 1e-5 ? 0 : (gap < 0 ? 1 : -1);
            }
            else
                side = outlineA.Side(corners[f - nA - 1], margin);
            if (side != 0)
            {
                EXPECT_EQ(side > 0, reported.count(f) == 1) << where << ", box-polygon " << f;
            }
        }

        // Plane-polygon: B's vertices below a line through the neighbourhood.
        const float angle = between(-3.1f, 3.1f);
        // The cosine and sine already form a unit normal, so the equation gives true distances,
        // and the offset of at most 1 keeps the line near the polygons.
        const GeomPtr plane(new Plane({std::cos(angle), std::sin(angle), between(-1, 1)}));
        MakeBody({plane});
        contacts.Clear();
        physics::CollidePlanePolygon(static_cast<Plane*>(plane.Get()), b.Get(), contacts.list);
        reported.clear();
        for (const physics::Contact* contact : contacts.list)
        {
            reported.insert(contact->m_key.feature);
            EXPECT_EQ(verticesB[contact->m_key.feature], contact->m_point) << where;
        }
        const math::Vec3& e = static_cast<Plane*>(plane.Get())->GetEquation();
        // Plane features are indices from 0, so i is compared without a shift. Vertices within
        // rounding of the line are left undecided.
        for (size_t i = 0; i < verticesB.size(); ++i)
        {
            const double d = e.x * double(verticesB[i].x) + e.y * double(verticesB[i].y) + e.z;
            if (std::fabs(d) > 1e-5)
            {
                EXPECT_EQ(d < 0, reported.count(i) == 1) << where << ", plane-polygon " << i;
            }
        }
    }
    // Guards against an empty pass: the comparisons prove little unless many vertices really were
    // inside.
    EXPECT_GT(inside, 200);
}

// Circle-polygon against brute force: a centre inside gives the single inside contact;
// otherwise the edges whose inner part and the vertices within the radius report.
TEST_F(PolygonCollisionTest, CircleContactsAreTheEdgesAndVerticesWithinTheRadius)
{
    std::mt19937 random(24);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
    const physics::PolygonMeshPtr star = Make({Star(random)});
    const physics::PolygonMeshPtr ring =
        Make({Rectangle(3, 3), testsupport::Reversed(Rectangle(1.4f, 1.4f))});
    const double margin = 0.05;
    int centresInside = 0;
    int touching = 0;
    for (int trial = 0; trial < 600; ++trial)
    {
        const std::string where = "trial " + std::to_string(trial);
        const PolygonPtr polygon(new Polygon(trial % 2 ? star : ring));
        Place(*polygon, Vec2(between(-0.5f, 0.5f), between(-0.5f, 0.5f)), between(-3.1f, 3.1f));
        const GeomPtr circle(new Circle(between(0.1f, 1), Vec2(between(-2, 2), between(-2, 2))));
        Attach(circle, polygon);
        const Vec2 q = circle->m_pos;
        const double r = static_cast<Circle*>(circle.Get())->GetRadius();
        const ExactOutline outline(*polygon);
        const int side = outline.Side(q, margin);
        // A centre near the boundary could be taken as inside or outside, and an outline at nearly
        // one radius could touch or miss. Such trials are skipped, so what remains has one clear
        // answer.
        if (side == 0 || std::fabs(outline.Distance(q) - r) < margin)
            continue;
        ContactList contacts;
        physics::CollideCirclePolygon(static_cast<Circle*>(circle.Get()), polygon.Get(),
                                      contacts.list);
        if (side > 0)
        {
            ++centresInside;
            ASSERT_EQ(1u, contacts.list.size()) << where;
            EXPECT_EQ(uint32_t(physics::kCentreInsideFeature), contacts.list[0]->m_key.feature)
                << where;
            EXPECT_NEAR(r + outline.Distance(q), contacts.list[0]->m_depth, margin) << where;
            continue;
        }
        // Features that must report, and those on the border that may.
        std::set<size_t> required;
        std::set<size_t> allowed;
        // A feature goes into at most one set: required when it is past the limits by more than
        // 1e-4, allowed when it is within that of them, and neither when it must not report.
        const auto classify = [&](size_t f, bool clearly, bool barely)
        {
            if (clearly)
                required.insert(f);
            else if (barely)
                allowed.insert(f);
        };
        size_t feature = 0;
        for (const Polygon::Segment& e : polygon->GetWorldEdges())
        {
            ++feature;
            const double ex = double(e.end.x) - e.start.x, ey = double(e.end.y) - e.start.y;
            // t is deliberately left unclamped: an edge reports only if the centre projects
            // between its ends, and beyond them the vertex takes over. For the corner example
            // above, the top edge from (2, 2) to (0, 2) and a centre at x = 2.3 give t = -0.15, so
            // the edge is out, while the vertex has gap 0.5 - 0.6 = -0.1 and is required.
            const double t = ((q.x - double(e.start.x)) * ex + (q.y - double(e.start.y)) * ey) /
                             (ex * ex + ey * ey);
            const double gap = std::hypot(e.start.x + t * ex - q.x, e.start.y + t * ey - q.y) - r;
            classify(feature, t > 1e-4 && t < 1 - 1e-4 && gap<-1e-4, t> - 1e-4 && t < 1 + 1e-4 &&
                                  gap < 1e-4);
        }
        for (const Vec2& v : polygon->GetWorldVertices())
        {
            ++feature;
            const double gap = std::hypot(double(v.x) - q.x, double(v.y) - q.y) - r;
            classify(feature, gap < -1e-4, gap < 1e-4);
        }
        touching += !contacts.list.empty();
        for (const physics::Contact* contact : contacts.list)
        {
            const size_t f = contact->m_key.feature;
            // Erasing succeeds once per feature, so a required feature reported twice fails here,
            // as does one in neither set. What is left in the set afterwards was never reported.
            EXPECT_TRUE(required.erase(f) || allowed.count(f)) << where << ", feature " << f;
            EXPECT_EQ(circle.Get(), contact->m_geomA) << where;
            EXPECT_NEAR(1, contact->m_normal.Length(), 1e-5f) << where;
        }
        EXPECT_TRUE(required.empty()) << where << ", " << required.size() << " missing";
    }
    // Both branches must have been exercised often enough for the trials to mean something.
    EXPECT_GT(centresInside, 50);
    EXPECT_GT(touching, 100);
}

// Only a huge offset collapses two vertices of a mesh into one world point; the collapsed
// edge gives nothing and still takes its number.
TEST_F(PolygonCollisionTest, ACircleSkipsAWorldEdgeOfZeroLength)
{
    // Near 10000 neighbouring floats are about 0.001 apart, so the 0.00003 between the third and
    // fourth vertices is lost when they are moved there. Both round to the same world point, and
    // the third edge gets zero length.
    const physics::PolygonMeshPtr mesh = Make({testsupport::Contour(
        {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(1.00003f, 1.00003f), Vec2(-1, 1)})});
    const PolygonPtr polygon(new Polygon(mesh));
    Place(*polygon, Vec2(1e4f, 1e4f), 0);
    const Polygon::SegmentList& edges = polygon->GetWorldEdges();
    ASSERT_EQ(5u, edges.size());
    ASSERT_EQ(edges[2].start, edges[2].end);
    // The centre is 0.3 beyond the corner on both axes. It projects past the ends of the two
    // neighbouring edges, so just the coinciding vertices can report.
    const GeomPtr circle(new Circle(0.5f, Vec2(1e4f + 1.3f, 1e4f + 1.3f)));
    Attach(circle, polygon);
    ContactList contacts;
    physics::CollideCirclePolygon(static_cast<Circle*>(circle.Get()), polygon.Get(), contacts.list);
    // The two vertices at the corner, after five edges.
    ASSERT_EQ(2u, contacts.list.size());
    const float r = std::sqrt(0.5f);
    for (size_t i = 0; i < 2; ++i)
    {
        const physics::Contact& contact = *contacts.list[i];
        // The collapsed edge keeps its number, so the vertices start after 5 and the third and
        // fourth are 8 and 9. The depth is 0.5 - 0.424, about 0.076, with a tolerance that allows
        // for the coarse float spacing here.
        EXPECT_EQ(5 + 3 + i, contact.m_key.feature) << i;
        EXPECT_EQ(Vec2(1e4f + 1, 1e4f + 1), contact.m_point) << i;
        EXPECT_TRUE(Near(Vec2(-r, -r), contact.m_normal, 1e-3f)) << i << Show(contact.m_normal);
        EXPECT_NEAR(0.5f - 0.3f * std::sqrt(2.0f), contact.m_depth, 1e-3f) << i;
    }
}

// The table hands a pair to its routine in the routine's order, whichever order the pair
// comes in; the plane pass reaches polygons too.
TEST_F(PolygonCollisionTest, PolygonsInTheDispatchAndThePlanePass)
{
    const PolygonPtr square = Square({0, 0});
    const PolygonPtr other = Square({1.6f, 1.2f});
    const GeomPtr box = PlacedBox({1, 1}, {2.3f, 2.2f});
    const GeomPtr circle(new Circle(0.5f, {1, 2.3f}));
    // The line y = 0.1 cuts the first square 0.1 above its bottom. The other square, the box and
    // the circle have their lowest points at 1.2, 1.7 and 1.8, clear of it.
    const GeomPtr floor(new Plane({0, 1, -0.1f}));
    for (const GeomPtr& geom : {GeomPtr(square), GeomPtr(other), box, circle, floor})
        m_sim.AddBody(MakeBody({geom}));
    floor->GetBodyPtr()->m_static = true;
    const struct
    {
        const char* name;
        Geom* shape;
        Routine collide;
        size_t contacts;
    } cases[] = {
        {"box", box.Get(), BoxPolygon, 2},
        {"circle", circle.Get(), CirclePolygon, 1},
        {"plane", floor.Get(), PlanePolygon, 2},
    };
    const physics::Collider collider;
    for (const auto& row : cases)
    {
        ContactList direct;
        // The direct call is the reference. The dispatched contacts must have the same keys and
        // the same m_geomA in both argument orders, so swapping the pair must not swap the roles.
        row.collide(row.shape, square.Get(), direct.list);
        ASSERT_EQ(row.contacts, direct.list.size()) << row.name;
        for (int order = 0; order < 2; ++order)
        {
            const std::string where = std::string(row.name) + (order ? ", polygon first" : "");
            ContactList dispatched;
            if (order == 0)
                collider.Collide(row.shape, square.Get(), dispatched.list, false);
            else
                collider.Collide(square.Get(), row.shape, dispatched.list, false);
            ASSERT_EQ(direct.list.size(), dispatched.list.size()) << where;
            for (size_t i = 0; i < direct.list.size(); ++i)
            {
                EXPECT_EQ(direct.list[i]->m_key, dispatched.list[i]->m_key) << where;
                EXPECT_EQ(direct.list[i]->m_geomA, dispatched.list[i]->m_geomA) << where;
            }
        }
    }
    // Polygon pairs keep their own order: the first polygon's vertices are numbered first.
    ContactList pair;
    // With the other square passed first, its lower left vertex inside the first square becomes
    // feature 1, and as owner of the vertex it is m_geomB. In the worked example, with the order
    // reversed, the same vertex was 4 + 1.
    collider.Collide(other.Get(), square.Get(), pair.list, false);
    ASSERT_EQ(2u, pair.list.size());
    EXPECT_EQ(other.Get(), pair.list[0]->m_geomB);
    EXPECT_EQ(1u, pair.list[0]->m_key.feature);

    physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
    // The update comes first so that the planes and swept shapes read below reflect the bodies
    // just added.
    broadPhase.Update();
    ContactList planes;
    physics::CollidePlanes(broadPhase.GetPlanes(), broadPhase.GetSweptGeoms(), planes.list);
    EXPECT_EQ(0, CountLogged("Plane colliding with unknown geometry"));
    // The two contacts are the lower vertices of the first square; the shapes above the line add
    // none.
    ASSERT_EQ(2u, planes.list.size());
    for (const physics::Contact* contact : planes.list)
        EXPECT_EQ(square.Get(), contact->m_geomB);
}

} // namespace
