/*
 * Checks how the two ends of a joint are matched with the shapes lying under them, and where each
 * end sits in its shape's own frame. A fixture builds a small stack of overlapping boxes, and
 * tables of rows name those shapes by letter, so that inputs and expected results read alike. The
 * search functions take the shapes and local points by reference and fill them in place: a null
 * shape asks for a search, while one already set is held. The remaining tests cover the precision
 * of stored local points, the form for exactly two ends, lists of unequal length and the
 * point-on-shape test beneath it all.
 */
#include "SceneFixture.h"

#include "app/entities/JointEndpointFinder.h"
#include "physics/body/WorldGeom.h"
#include "support/FailureText.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace apptest
{
namespace
{

using app::JointEndpointFinder;
using math::Vec2;

// Marks a local point as not yet known: the search has to replace a coordinate that is not finite.
const math::real kNaN = std::nanf("");

// Four shapes, bottom to top: A, [-1, 1] square; B, [-0.5, 0.5] square on a body of its own;
// C, [0.5, 1.5] x [-0.5, 0.5], glued into A's body; D, the [-2, 2] square that stands for
// what is drawn above the joint: every search is bounded below D's depth.
class JointEndpointFinderTest : public SceneTest
{
protected:
    JointEndpointFinderTest()
        : m_a(MakeBox(Vec2(0, 0), Vec2(2, 2))), m_b(MakeBox(Vec2(0, 0))), m_c(MakeBox(Vec2(1, 0))),
          m_d(MakeBox(Vec2(0, 0), Vec2(4, 4)))
    {
        // A and C share one body so that a point over both offers two shapes but a single body,
        // the case in which the first and second passes differ.
        physics::GeomSet glued;
        glued.insert(m_a->GetGeom());
        glued.insert(m_c->GetGeom());
        const physics::BodyPtr body(new physics::Body());
        body->SetGeoms(glued);
        m_sim.AddBody(body);
        for (const app::EntityPtr& entity :
             {app::EntityPtr(m_a), app::EntityPtr(m_b), app::EntityPtr(m_c), app::EntityPtr(m_d)})
            m_scene.AddEntity(entity);
        // The row tables refer to shapes by these keys. "-" stands for the null pointer, which
        // means an end still to be found, no preference, or no shape found. D has no key.
        m_names = {{"A", m_a->GetGeom()},
                   {"B", m_b->GetGeom()},
                   {"C", m_c->GetGeom()},
                   {"world", World()},
                   {"-", physics::GeomPtr()}};
    }

    // A body and its shapes hold each other until the body lets go.
    ~JointEndpointFinderTest() override
    {
        for (const physics::BodyPtr& body : m_looseBodies)
            body->SetGeoms(physics::GeomSet());
    }

    physics::GeomPtr World() const { return m_sim.GetWorldGeom(); }
    math::real JointDepth() const { return m_d->GetZDepth(); }
    // An unknown name throws from at(), so a misspelt row fails instead of passing as a null
    // shape.
    physics::GeomPtr Geom(const std::string& name) const { return m_names.at(name); }
    std::string NameOf(const physics::GeomPtr& geom) const
    {
        // Searches by value, since the map is keyed by name. A null shape comes back as "-".
        for (const auto& named : m_names)
            if (named.second == geom)
                return named.first;
        // Reached for a shape without a key, such as D, so a search that ignored the depth bound
        // would show up as "?" in the failure text.
        return "?";
    }
    // A box the scene does not hold, in a body the simulation does not hold.
    physics::GeomPtr MakeLoose(Vec2 position)
    {
        const physics::GeomPtr geom(new physics::Box(Vec2(2, 2), position));
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(geom);
        // Kept so that the destructor can empty the body.
        m_looseBodies.push_back(body);
        return geom;
    }

    const util::SharedPtr<app::BoxEntity> m_a, m_b, m_c, m_d;
    std::map<std::string, physics::GeomPtr> m_names;
    std::vector<physics::BodyPtr> m_looseBodies;
};

// C starts at x = 0.5, so only A and B lie here below D.
const Vec2 kOverAB(0, 0);
// Past B's edge at 0.5 but inside A, which ends at 1, and C, which starts at 0.5.
const Vec2 kOverAC(0.75f, 0);
const Vec2 kOverA(-0.75f, 0);
// Outside A and C, yet inside D, whose depth rules it out; the world geometry is what remains.
const Vec2 kOverNothing(1.8f, 1.8f);

bool SameBits(Vec2 a, Vec2 b)
{
    // Comparing bytes tells apart values that differ in the last bit, and lets a NaN match an
    // identical NaN, which == would not.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each row describes the ends before the search and the shapes expected after it. Take two ends
// over A and C: the first gets C, the topmost; A belongs to the same body, so the first pass gives
// the second end the world instead. With the world excluded, the second pass accepts A. A shape
// itself is never shared, so two ends over A alone leave the second one empty.
TEST_F(JointEndpointFinderTest, EachEndTakesAFreeShapeUnderItsPoint)
{
    // The box covers kOverA, so its point cannot be the reason for dropping it; only its body
    // being outside the simulation can. It needs its key before the rows are resolved below.
    const physics::GeomPtr loose = MakeLoose(kOverA);
    m_names["loose"] = loose;
    struct End
    {
        Vec2 point;
        const char* preferred;
        // The shape the end holds at entry; "-" leaves it to the search.
        const char* start;
    };
    const struct
    {
        const char* name;
        std::vector<End> ends;
        std::vector<const char*> excluded;
        JointEndpointFinder::Flags flags;
        // One name for each end, in the order of the ends.
        std::vector<std::string> expected;
    } rows[] = {
        {"two ends over two bodies, topmost first",
         {{kOverAB, "-", "-"}, {kOverAB, "-", "-"}},
         {},
         0,
         {"B", "A"}},
        {"two ends over one body: the second takes another body in the first pass",
         {{kOverAC, "-", "-"}, {kOverAC, "-", "-"}},
         {},
         0,
         {"C", "world"}},
        {"two ends over one body, world excluded: they share the body in the second pass",
         {{kOverAC, "-", "-"}, {kOverAC, "-", "-"}},
         {"world"},
         0,
         {"C", "A"}},
        {"two ends over one shape never share it",
         {{kOverA, "-", "-"}, {kOverA, "-", "-"}},
         {"world"},
         0,
         {"A", "-"}},
        {"both ends over the background: the world, then nothing",
         {{kOverNothing, "-", "-"}, {kOverNothing, "-", "-"}},
         {},
         0,
         {"world", "-"}},
        {"an end already set stays, wherever its point",
         {{kOverNothing, "B", "A"}},
         {},
         JointEndpointFinder::PREFER_HIGHER,
         {"A"}},
        {"an end set at entry holds its shape against the others",
         {{kOverAB, "-", "-"}, {kOverAB, "-", "B"}},
         {},
         0,
         {"A", "B"}},
        {"preferred 0.0009 outside its edge is kept",
         {{Vec2(-1.0009f, 0), "A", "-"}},
         {},
         0,
         {"A"}},
        {"preferred 0.0011 outside its edge is dropped",
         {{Vec2(-1.0011f, 0), "A", "-"}},
         {},
         0,
         {"world"}},
        {"preferred on a body outside the simulation is dropped",
         {{kOverA, "loose", "-"}},
         {},
         0,
         {"A"}},
        {"preferred must have a body of its own in the first pass",
         {{kOverAC, "-", "-"}, {kOverAC, "A", "-"}},
         {},
         0,
         {"C", "world"}},
        {"preferred below a free shape moves up to it with the flag",
         {{kOverAB, "A", "-"}},
         {},
         JointEndpointFinder::PREFER_HIGHER,
         {"B"}},
        {"preferred below a free shape stays without the flag",
         {{kOverAB, "A", "-"}},
         {},
         0,
         {"A"}},
        {"the flag never moves up to a shape another end holds",
         {{kOverAB, "-", "B"}, {kOverAB, "A", "-"}},
         {},
         JointEndpointFinder::PREFER_HIGHER,
         {"B", "A"}},
        {"the flag never moves up to an excluded shape",
         {{kOverAB, "A", "-"}},
         {"B"},
         JointEndpointFinder::PREFER_HIGHER,
         {"A"}},
        {"an excluded shape is never taken from the list", {{kOverAB, "-", "-"}}, {"B"}, 0, {"A"}},
        {"an excluded shape stays as the preferred one", {{kOverAB, "B", "-"}}, {"B"}, 0, {"B"}},
    };
    for (const auto& row : rows)
    {
        physics::GeomList geoms, preferred;
        math::Vec2List local, world;
        for (const End& end : row.ends)
        {
            // The four lists run in parallel: index i is the same end in each. This one is both
            // input and result, so it is built afresh for every row.
            geoms.push_back(Geom(end.start));
            preferred.push_back(Geom(end.preferred));
            local.push_back(Vec2(0, 0));
            world.push_back(end.point);
        }
        physics::GeomSet excluded;
        for (const char* name : row.excluded)
            excluded.insert(Geom(name));
        JointEndpointFinder::FindJointGeoms(geoms, local, world, preferred, JointDepth(), excluded,
                                            row.flags);
        std::vector<std::string> found;
        for (const physics::GeomPtr& geom : geoms)
            found.push_back(NameOf(geom));
        // Names are compared rather than pointers, so a failure prints readable letters.
        EXPECT_EQ(row.expected, found) << row.name;
    }
}

// The shape's world-to-local transform: a box at (2, 1) turned a quarter to the left has
// its local +x axis along the world's +y.
TEST_F(JointEndpointFinderTest, TheLocalPointIsTheWorldPointInTheShapesFrame)
{
    // Three units wide, the box reaches from -0.5 to 2.5 in y and so contains (2, 2), turned or
    // not.
    const auto turned = MakeBox(Vec2(2, 1), Vec2(3, 3));
    turned->GetGeom()->SetAngle(math::kPi / 2);
    m_scene.AddEntity(turned);
    physics::GeomPtr geom;
    Vec2 local(0, 0);
    // The infinite depth bound lets the search reach this box, added after D. The point is (0, 1)
    // from the centre; turning that back by a quarter gives the local point (1, 0).
    JointEndpointFinder::FindHookGeom(geom, local, Vec2(2, 2), physics::GeomPtr(),
                                      math::REAL_INFINITY, physics::GeomSet(), 0);
    EXPECT_EQ(turned->GetGeom(), geom);
    EXPECT_NEAR(1, local.x, 1e-5f);
    EXPECT_NEAR(0, local.y, 1e-5f);
}

// A stored point within 1e-07 of the recomputed one survives bit for bit, but only for the
// preferred shape; a set end recomputes only a point that is not finite.
TEST_F(JointEndpointFinderTest, AStoredLocalPointIsKeptWhereItStillFits)
{
    const Vec2 world(0.3f, 0.2f);
    const Vec2 exact = math::TransformPoint(m_b->GetGeom()->GetWorldTransformInv(), world);
    // Floats near 0.3 are about 3e-8 apart, so adding 4e-8 moves x by one step, well inside the
    // 1e-07 tolerance, while the 2e-7 used below falls outside it.
    const Vec2 nudged(exact.x + 4e-8f, exact.y);
    // Had the nudge been rounded away, a kept point and a recomputed one would look the same and
    // the rows would prove nothing.
    ASSERT_FALSE(SameBits(exact, nudged));
    const struct
    {
        const char* name;
        const char* start;
        const char* preferred;
        Vec2 stored;
        // The rows with (5, 6) and with the nudged point found without preference show that
        // closeness counts for the preferred shape alone: the first is far off and stays, the
        // second is close and is replaced.
        Vec2 expected;
    } rows[] = {
        {"preferred, 4e-8 off: kept", "-", "B", nudged, nudged},
        {"preferred, 2e-7 off: recomputed", "-", "B", Vec2(exact.x + 2e-7f, exact.y), exact},
        {"preferred, not finite: recomputed", "-", "B", Vec2(kNaN, 0), exact},
        {"found without preference: recomputed", "-", "-", nudged, exact},
        {"set at entry, finite: left alone", "B", "-", Vec2(5, 6), Vec2(5, 6)},
        {"set at entry, not finite: recomputed", "B", "-", Vec2(0, kNaN), exact},
    };
    for (const auto& row : rows)
    {
        physics::GeomPtr geom = Geom(row.start);
        Vec2 local = row.stored;
        JointEndpointFinder::FindHookGeom(geom, local, world, Geom(row.preferred), JointDepth(),
                                          physics::GeomSet(), 0);
        // B is the answer throughout, whether set, preferred or simply topmost at this point, so
        // the rows differ only in the fate of the local point.
        EXPECT_EQ("B", NameOf(geom)) << row.name;
        EXPECT_TRUE(SameBits(row.expected, local))
            << row.name << ": " << local.x << ", " << local.y;
    }
}

// The ends lie over different shapes, so results handed back in the wrong order would be noticed.
TEST_F(JointEndpointFinderTest, TheTwoEndFormHandsBothEndsBack)
{
    physics::GeomPtr geom0, geom1;
    // Starting from NaN proves that both points are written, since a NaN fails EXPECT_NEAR.
    Vec2 local0(kNaN, kNaN), local1(kNaN, kNaN);
    JointEndpointFinder::FindGeomsForJoint(geom0, geom1, local0, local1, kOverAB, kOverAC,
                                           physics::GeomPtr(), physics::GeomPtr(), JointDepth(),
                                           physics::GeomSet(), 0);
    EXPECT_EQ("B", NameOf(geom0));
    EXPECT_EQ("C", NameOf(geom1));
    EXPECT_NEAR(0, local0.x, 1e-6f);
    // C is centred at x = 1, so the world's 0.75 becomes -0.25 in its frame.
    EXPECT_NEAR(-0.25f, local1.x, 1e-6f);
    EXPECT_NEAR(0, local1.y, 1e-6f);
}

// The lengths must be checked before anything is written: the call has to throw and leave both
// output lists as they were.
TEST_F(JointEndpointFinderTest, ListsOfDifferentLengthsChangeNothing)
{
    const struct
    {
        const char* name;
        size_t worldCount;
        size_t preferredCount;
        size_t localCount;
        // Part of the failed condition's text. Each row shortens one list only, so it shows which
        // check fired.
        const char* assertion;
    } rows[] = {
        {"a world point short", 1, 2, 2, "geoms.size() == worldPos.size()"},
        {"a preferred shape short", 2, 1, 2, "geoms.size() == preferred.size()"},
        {"a local point short", 2, 2, 1, "geoms.size() == localPos.size()"},
    };
    for (const auto& row : rows)
    {
        physics::GeomList geoms(2);
        const physics::GeomList preferred(row.preferredCount);
        math::Vec2List local(row.localCount), world(row.worldCount);
        // A value that no search at kOverAB would give, so any write to the list is visible.
        for (size_t i = 0; i < row.localCount; ++i)
            local[i] = Vec2(7, 7);
        // These points do lie over A and B, so a search that started before the check would have
        // filled in shapes.
        for (size_t i = 0; i < row.worldCount; ++i)
            world[i] = kOverAB;
        const std::string text = testsupport::FailureText<BadCoderException>(
            [&]
            {
                JointEndpointFinder::FindJointGeoms(geoms, local, world, preferred, JointDepth(),
                                                    physics::GeomSet(), 0);
            });
        EXPECT_NE(std::string::npos, text.find(row.assertion)) << row.name << ": " << text;
        EXPECT_EQ(physics::GeomList(2), geoms) << row.name;
        for (size_t i = 0; i < row.localCount; ++i)
            EXPECT_TRUE(SameBits(Vec2(7, 7), local[i])) << row.name;
    }
}

// The skin is 0.001 wide: with A's right edge at x = 1, the point at 1.0009 still counts and
// 1.0011 does not. The world accepts a point at any distance.
TEST_F(JointEndpointFinderTest, AnyPointIsOnTheWorldAndShapesHoldTheirSkin)
{
    const struct
    {
        const char* name;
        const char* geom;
        Vec2 point;
        bool expected;
    } rows[] = {
        {"world, far away", "world", Vec2(1e6f, -1e6f), true},
        {"inside", "A", Vec2(0.2f, 0.1f), true},
        {"0.0009 outside", "A", Vec2(1.0009f, 0), true},
        {"0.0011 outside", "A", Vec2(1.0011f, 0), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, JointEndpointFinder::IsOnGeom(Geom(row.geom), row.point))
            << row.name;
    // A null shape is an error here, not a plain "no", so callers must rule it out first.
    EXPECT_THROW(JointEndpointFinder::IsOnGeom(physics::GeomPtr(), Vec2(0, 0)), std::runtime_error);
}

} // namespace
} // namespace apptest
