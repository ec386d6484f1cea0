/*
 * Runs the box, circle and plane collision routines first on a table of hand-worked pairs, then on
 * random pairs. The table pins exact points, normals, depths, features and contact order. The
 * random test knows no expected contacts: it measures separation with independent double precision
 * functions and moves one shape by the reported depth to see the overlap end. In both tests the
 * shapes go onto bodies through Attach before the routine runs, and in both the shape order in a
 * table row must suit the routine's parameters.
 */
#include "physics/collision/PairCollision.h"
#include "PairRoutines.h"
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace
{

using math::Vec2;
using physics::Box;
using physics::Circle;
using physics::Geom;
using physics::GeomPtr;
using physics::Plane;
using testsupport::ContactList;
using testsupport::Near;
using testsupport::Show;

using testsupport::Routine;
// ThroughGeoms casts by position and without a check, so shapes passed in the wrong order would be
// read as the wrong type. The plane routines get the plane first, whatever the order in their
// names.
constexpr Routine BoxBox = testsupport::ThroughGeoms<physics::CollideBoxBox>;
constexpr Routine BoxCircle = testsupport::ThroughGeoms<physics::CollideBoxCircle>;
constexpr Routine CircleCircle = testsupport::ThroughGeoms<physics::CollideCircleCircle>;
constexpr Routine PlaneBox = testsupport::ThroughGeoms<physics::CollideBoxPlane>;
constexpr Routine PlaneCircle = testsupport::ThroughGeoms<physics::CollideCirclePlane>;

GeomPtr MakeBox(Vec2 size, Vec2 position, float angle = 0)
{
    return testsupport::PlacedBox(size, position, angle);
}

GeomPtr MakeCircle(float radius, Vec2 position)
{
    return GeomPtr(new Circle(radius, position));
}

GeomPtr MakePlane(math::Vec3 equation)
{
    return GeomPtr(new Plane(equation));
}

// Moves a shape without turning it.
void Translate(Geom& geom, Vec2 delta)
{
    // The cosine, sine and angle go back unchanged. The new transform is complete before
    // SetTransform runs, so reading through this reference is fine.
    const physics::Transform& t = geom.GetWorldTransform();
    geom.SetTransform(physics::Transform(t.cos, t.sin, t.tx + delta.x, t.ty + delta.y),
                      geom.m_angle);
}

class PairCollisionTest : public testsupport::PhysicsTest
{
protected:
    // Each shape on a body of its own, so that contacts carry their shapes.
    void Attach(const GeomPtr& a, const GeomPtr& b)
    {
        MakeBody({a});
        MakeBody({b});
    }
};

TEST_F(PairCollisionTest, TheWorkedExamples)
{
    const float c = std::cos(0.1f);
    const float s = std::sin(0.1f);
    // Corner (-1, -1) of the second box turned by 0.1 and moved to its centre, about (-0.695,
    // 0.805). It lies below the first box's top at y = 1, so the depth is about 0.195.
    const Vec2 rotatedCorner = Vec2(0.2f, 1.9f) + Vec2(-c + s, -s - c);
    const float r = std::sqrt(0.5f);
    const struct
    {
        // The shapes are made by a function, so a row's geometry exists only while that row runs.
        // Expected contacts list feature, point, normal, depth and which shape is geometry A.
        const char* name;
        std::function<std::pair<GeomPtr, GeomPtr>()> make;
        Routine collide;
        std::vector<testsupport::ExpectedContact> contacts;
    } cases[] = {
        {"box-box: equal separations make B the reference",
         [] {
             // The second box spans x from -0.8 to 1.2 and y from 0.9 to 2.9. The overlap is 1.8
             // along x but 0.1 along y, so y wins, and the contact at x = -0.8 is cut off by the
             // second box's left side.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeBox({2, 2}, {0.2f, 1.9f}));
         },
         BoxBox,
         {{1, {1, 1}, {0, -1}, 0.1f, 1}, {0, {-0.8f, 1}, {0, -1}, 0.1f, 1}}},
        {"box-box: a tie of axes keeps the later axis",
         [] {
             // Both axes overlap by 2 - 1.9 = 0.1; the expected normal lies along y, the second
             // axis.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeBox({2, 2}, {1.9f, 1.9f}));
         },
         BoxBox,
         {{1, {1, 1}, {0, -1}, 0.1f, 1}, {0, {0.9f, 1}, {0, -1}, 0.1f, 1}}},
        {"box-box: one corner of a turned box",
         [] {
             // The other lower corner lands near (1.295, 1.005), above the first box's top, which
             // leaves a single contact.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeBox({2, 2}, {0.2f, 1.9f}, 0.1f));
         },
         BoxBox,
         {{0, rotatedCorner, {0, 1}, 1 - rotatedCorner.y, 0}}},
        {"box-box: the side of a flat box",
         [] {
             return std::make_pair(MakeBox({2, 1}, {0, 0}), MakeBox({2, 2}, {1.5f, 0}));
         },
         BoxBox,
         {{1, {1, 0.5f}, {-1, 0}, 0.5f, 1}, {0, {1, -0.5f}, {-1, 0}, 0.5f, 1}}},
        {"box-circle: off a corner",
         [] {
             // The nearest box point is the corner (1, 1), 0.3 * sqrt(2) or about 0.424 from the
             // centre, which leaves a depth of about 0.076.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeCircle(0.5f, {1.3f, 1.3f}));
         },
         BoxCircle,
         {{0, {1, 1}, {r, r}, 0.5f - 0.3f * std::sqrt(2.0f), 0}}},
        {"box-circle: centre at the centre leaves through axis 0, negative side",
         [] {
             // With the four sides equally near, the choice of side is pure convention. The depth
             // is 1 to reach the side plus the radius 0.5, and the point is the circle's rim
             // opposite the normal.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeCircle(0.5f, {0, 0}));
         },
         BoxCircle,
         {{0, {0.5f, 0}, {-1, 0}, 1.5f, 0}}},
        {"box-circle: a centre on a corner is inside",
         [] {
             // The offset from the nearest box point is zero here and gives no direction, so the
             // normal must come from a box axis. Both sides are at distance 0 and axis 0 is
             // expected.
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeCircle(0.5f, {1, 1}));
         },
         BoxCircle,
         {{0, {0.5f, 1}, {1, 0}, 0.5f, 0}}},
        {"box-circle: apart",
         [] {
             return std::make_pair(MakeBox({2, 2}, {0, 0}), MakeCircle(0.5f, {1.4f, 1.4f}));
         },
         BoxCircle,
         {}},
        {"circle-circle: touching",
         [] {
             // The centres are exactly as far apart as the radii add up to; a depth of zero makes
             // no contact.
             return std::make_pair(MakeCircle(0.5f, {0, 0}), MakeCircle(0.5f, {1, 0}));
         },
         CircleCircle,
         {}},
        {"circle-circle: halfway between the surfaces",
         [] {
             // The first circle's top is at y = 1 and the second's bottom at y = 0.5, hence the
             // point at 0.75.
             return std::make_pair(MakeCircle(1, {0, 0}), MakeCircle(0.5f, {0, 1}));
         },
         CircleCircle,
         {{0, {0, 0.75f}, {0, 1}, 0.5f, 0}}},
        {"circle-circle: one centre",
         [] {
             // Coinciding centres give no direction: the normal is zero, while the depth is still
             // the sum of the radii.
             return std::make_pair(MakeCircle(0.5f, {2, 3}), MakeCircle(0.25f, {2, 3}));
         },
         CircleCircle,
         {{0, {2, 3}, {0, 0}, 0.75f, 0}}},
        {"plane-box: corners 1 and 2",
         [] {
             return std::make_pair(MakePlane({0, 1, 0}), MakeBox({2, 2}, {0, 0.9f}));
         },
         PlaneBox,
         {{1, {1, -0.1f}, {0, 1}, 0.1f, 0}, {2, {-1, -0.1f}, {0, 1}, 0.1f, 0}}},
        // A normal along x keeps the plane's equation exact.
        {"plane-box: corners on the plane report nothing",
         [] {
             return std::make_pair(MakePlane({1, 0, 0}), MakeBox({2, 2}, {1, 5}));
         },
         PlaneBox,
         {}},
        {"plane-circle",
         [] {
             // The equation's third number is added to the dot product, so this plane is the line
             // y = 1. The circle's lowest point is at 0.75, 0.25 below it.
             return std::make_pair(MakePlane({0, 1, -1}), MakeCircle(0.5f, {3, 1.25f}));
         },
         PlaneCircle,
         {{0, {3, 0.75f}, {0, 1}, 0.25f, 0}}},
        {"plane-circle: touching",
         [] {
             return std::make_pair(MakePlane({1, 0, 0}), MakeCircle(0.5f, {0.5f, 3}));
         },
         PlaneCircle,
         {}},
    };
    for (const auto& row : cases)
    {
        const auto shapes = row.make();
        Attach(shapes.first, shapes.second);
        ContactList contacts;
        row.collide(shapes.first.Get(), shapes.second.Get(), contacts.list);
        testsupport::ExpectContacts(row.name, contacts.list, row.contacts, shapes.first.Get(),
                                    shapes.second.Get());
    }
}

// An independent overlap measure in double precision: positive when the shapes are apart,
// negative when they overlap.
struct DoubleBox
{
    // Axis i is (ax[i], ay[i]), with h[i] the half extent along it; ax holds the x parts of both
    // axes, not one axis.
    double cx, cy, ax[2], ay[2], h[2];
};

DoubleBox ToDouble(const Geom& geom)
{
    const math::OBB2D obb = geom.GetOBB();
    return {obb.center.x,
            obb.center.y,
            {obb.axis1.x, obb.axis2.x},
            {obb.axis1.y, obb.axis2.y},
            {obb.halfExtents.x, obb.halfExtents.y}};
}

// Separating axis test: two boxes are apart exactly when their projections are apart on one of the
// four side normals, so the largest gap decides. For centres (0, 0) and (0.2, 1.9) with sides of
// 2, the gaps are -1.8 and -0.1, giving -0.1.
double BoxBoxSeparation(const Geom& a, const Geom& b)
{
    const DoubleBox boxes[2] = {ToDouble(a), ToDouble(b)};
    const double dx = boxes[1].cx - boxes[0].cx;
    const double dy = boxes[1].cy - boxes[0].cy;
    double worst = -1e300;
    for (const DoubleBox& owner : boxes)
        for (int j = 0; j < 2; ++j)
        {
            const double ux = owner.ax[j];
            const double uy = owner.ay[j];
            double radii = 0;
            for (const DoubleBox& box : boxes)
                for (int k = 0; k < 2; ++k)
                    radii += box.h[k] * std::fabs(box.ax[k] * ux + box.ay[k] * uy);
            worst = std::max(worst, std::fabs(dx * ux + dy * uy) - radii);
        }
    return worst;
}

// Measures from the centre to the nearest box point in the box's own axes. A centre inside the box
// gives minus the radius however deep it is, so rely on the sign, not the size.
double BoxCircleSeparation(const Geom& box, const Geom& circle)
{
    const DoubleBox b = ToDouble(box);
    const math::Vec3 bounds = circle.GetBoundingCircle();
    const double px = bounds.x - b.cx;
    const double py = bounds.y - b.cy;
    double outside = 0;
    for (int i = 0; i < 2; ++i)
    {
        const double q = px * b.ax[i] + py * b.ay[i];
        const double e = std::max(0.0, std::fabs(q) - b.h[i]);
        outside += e * e;
    }
    return std::sqrt(outside) - bounds.z;
}

double CircleCircleSeparation(const Geom& a, const Geom& b)
{
    const math::Vec3 p = a.GetBoundingCircle();
    const math::Vec3 q = b.GetBoundingCircle();
    return std::hypot(double(q.x) - p.x, double(q.y) - p.y) - (double(p.z) + q.z);
}

// This is a distance only if the equation's normal has unit length.
double PlaneDistance(const Plane& plane, double x, double y)
{
    const math::Vec3& e = plane.GetEquation();
    return e.x * x + e.y * y + double(e.z);
}

double PlaneBoxSeparation(const Geom& plane, const Geom& box)
{
    const DoubleBox b = ToDouble(box);
    double lowest = 1e300;
    // Distance to a plane is linear, so the lowest point of a box is a corner. The loop visits
    // (+,+), (+,-), (-,-), (-,+).
    for (int i = 0; i < 4; ++i)
    {
        const double s0 = (i < 2 ? 1 : -1) * b.h[0];
        const double s1 = (i == 0 || i == 3 ? 1 : -1) * b.h[1];
        lowest = std::min(lowest, PlaneDistance(static_cast<const Plane&>(plane),
                                                b.cx + s0 * b.ax[0] + s1 * b.ax[1],
                                                b.cy + s0 * b.ay[0] + s1 * b.ay[1]));
    }
    return lowest;
}

double PlaneCircleSeparation(const Geom& plane, const Geom& circle)
{
    const math::Vec3 q = circle.GetBoundingCircle();
    return PlaneDistance(static_cast<const Plane&>(plane), q.x, q.y) - q.z;
}

// Pushing the contact's geometry B out along the normal by the deepest depth and a little
// more separates the shapes; a little less does not.
TEST_F(PairCollisionTest, TheDeepestDepthAlongTheNormalSeparatesTheShapes)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
    const auto randomBox = [&]
    {
        return MakeBox({between(0.2f, 4), between(0.2f, 4)}, {between(-3, 3), between(-3, 3)},
                       between(-3.1f, 3.1f));
    };
    const auto randomCircle = [&] {
        return MakeCircle(between(0.1f, 2), {between(-3, 3), between(-3, 3)});
    };
    const auto randomPlane = [&]
    {
        // Cosine and sine give the unit normal that PlaneDistance needs.
        const float angle = between(-3.1f, 3.1f);
        return MakePlane({std::cos(angle), std::sin(angle), between(-1, 1)});
    };
    const struct
    {
        const char* name;
        std::function<GeomPtr()> first, second;
        Routine collide;
        double (*separation)(const Geom&, const Geom&);
    } routines[] = {
        {"box-box", randomBox, randomBox, BoxBox, BoxBoxSeparation},
        {"box-circle", randomBox, randomCircle, BoxCircle, BoxCircleSeparation},
        {"circle-circle", randomCircle, randomCircle, CircleCircle, CircleCircleSeparation},
        {"plane-box", randomPlane, randomBox, PlaneBox, PlaneBoxSeparation},
        {"plane-circle", randomPlane, randomCircle, PlaneCircle, PlaneCircleSeparation},
    };
    for (const auto& routine : routines)
    {
        int touching = 0;
        for (int trial = 0; trial < 1000; ++trial)
        {
            const std::string where = std::string(routine.name) + " #" + std::to_string(trial);
            const GeomPtr first = routine.first();
            const GeomPtr second = routine.second();
            Attach(first, second);
            // Must be measured before the shapes are moved below.
            const double before = routine.separation(*first, *second);
            ContactList contacts;
            routine.collide(first.Get(), second.Get(), contacts.list);
            if (contacts.list.empty())
            {
                // The routines work in floats, so near touching they may disagree with the double
                // measure by up to 1e-5 either way.
                EXPECT_GT(before, -1e-5) << where;
                continue;
            }
            ++touching;
            EXPECT_LT(before, 1e-5) << where;
            const physics::Contact* deepest = contacts.list[0];
            // Moving one shape along one normal can only settle the whole pair if its contacts
            // agree on both. The deepest is needed because a shallower depth would leave that
            // contact overlapping.
            for (const physics::Contact* contact : contacts.list)
            {
                if (contact->m_depth > deepest->m_depth)
                    deepest = contact;
                EXPECT_EQ(contacts.list[0]->m_normal, contact->m_normal) << where;
                EXPECT_EQ(contacts.list[0]->m_geomB, contact->m_geomB) << where;
            }
            // Geometry B can be either shape, as box-box may swap them.
            Geom& moved = deepest->m_geomB == first.Get() ? *first : *second;
            const Vec2 n = deepest->m_normal;
            const float d = deepest->m_depth;
            Translate(moved, (d - 1e-4f) * n);
            EXPECT_LT(routine.separation(*first, *second), 0) << where;
            // Adds to the first move: a depth of 0.1 is tried at 0.0999, then at 0.1001.
            Translate(moved, 2e-4f * n);
            EXPECT_GT(routine.separation(*first, *second), 0) << where;
        }
        // Keeps the test from passing on pairs that hardly ever meet.
        EXPECT_GT(touching, 100) << routine.name;
    }
}

} // namespace
