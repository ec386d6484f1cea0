/*
 * Checks how the scene answers what lies at a point, under the mouse, along a line, within a
 * surface or against a shape, and how it computes its bounding box and fits the camera to it. The
 * fixture gives entities short names as it adds them, and results are turned back into text, so
 * that a row can state its expected answer as a string. Where order is part of the answer the
 * names stay in a list; where it is not they go through a sorted set. Layer mask, selection and
 * depth window all live in or are passed to the same scene, so tests set them before querying.
 * Tables that rebuild the scene clear it at the start of each row.
 */
#include "Outlines.h"
#include "SceneFixture.h"

#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/scene/Camera.h"
#include "geom/Intersection.h"
#include "input/Events.h"
#include "input/Input.h"
#include "physics/body/WorldGeom.h"

#include <cmath>
#include <map>
#include <string>

namespace apptest
{
namespace
{

using math::Vec2;

// Stands for an end of the depth window that is left open. Some queries treat an infinite lower
// bound differently from a very low finite one.
const math::real kInf = math::REAL_INFINITY;

class ScenePickingTest : public SceneTest
{
protected:
    // The names of the entities in the list, in its order; "?" for one not named.
    std::vector<std::string> NamesOf(const app::EntityList& list) const
    {
        std::vector<std::string> names;
        for (const app::EntityPtr& entity : list)
            names.push_back(NameOf(entity.Get()));
        return names;
    }
    // Returns a sorted set, so comparisons of shape searches do not depend on the order in which
    // shapes were found.
    std::set<std::string> NamesOf(const app::FiniteGeomEntList& list) const
    {
        std::set<std::string> names;
        for (const auto& entity : list)
            names.insert(NameOf(entity.Get()));
        return names;
    }
    // Searches the map by value. An unnamed entity shows up as "?" in the joined text, so an
    // unexpected hit makes the comparison fail instead of vanishing.
    std::string NameOf(const app::Entity* entity) const
    {
        for (const auto& named : m_names)
            if (named.second == entity)
                return named.first;
        return "?";
    }
    // Names the entity and adds it to the scene in one step, then returns it with its own type so
    // that the caller can go on using it. The map keeps only the address, which is used for
    // comparison.
    template <class T> util::SharedPtr<T> Named(const std::string& name, util::SharedPtr<T> entity)
    {
        m_names[name] = entity.Get();
        m_scene.AddEntity(entity);
        return entity;
    }
    // Adds to the current selection without clearing it first.
    void Select(std::initializer_list<app::EntityPtr> entities)
    {
        for (const app::EntityPtr& entity : entities)
            m_scene.m_selection->Add(entity);
    }
    // Particles in the simulation's list order.
    std::vector<physics::ParticlePtr> AddParticles(std::initializer_list<Vec2> positions)
    {
        std::vector<physics::ParticlePtr> particles;
        for (const Vec2& position : positions)
        {
            particles.push_back(MakeParticle(position));
            m_sim.AddParticle(particles.back());
        }
        return particles;
    }
    // Matches the form SetOf gives for a pool, so the order in which a flood visits particles does
    // not matter.
    static std::set<physics::Particle*>
    SetOfParticles(const std::vector<physics::ParticlePtr>& particles)
    {
        std::set<physics::Particle*> set;
        for (const physics::ParticlePtr& particle : particles)
            set.insert(particle.Get());
        return set;
    }
    physics::GeomPtr World() const { return m_sim.GetWorldGeom(); }

    std::map<std::string, const app::Entity*> m_names;
};

// Each name is followed by a space, the last one too. Hence expectations such as "left " with a
// trailing space, and "" for no result.
std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// The names come out alphabetically, whatever order they were found in.
std::string Join(const std::set<std::string>& names)
{
    return Join(std::vector<std::string>(names.begin(), names.end()));
}

// Compares each coordinate on its own, so a failure tells which side is off. EXPECT_FLOAT_EQ
// allows a few units in the last place.
void ExpectBox(const math::BoundingBox2& expected, const math::BoundingBox2& actual,
               const char* name)
{
    EXPECT_FLOAT_EQ(expected.min.x, actual.min.x) << name;
    EXPECT_FLOAT_EQ(expected.min.y, actual.min.y) << name;
    EXPECT_FLOAT_EQ(expected.max.x, actual.max.x) << name;
    EXPECT_FLOAT_EQ(expected.max.y, actual.max.y) << name;
}

// Three stacked boxes, the bottom one selected: the window is open on both sides and the
// walk goes top-down, selected first on request.
TEST_F(ScenePickingTest, EntitiesUnderAPointComeTopDownWithinAnOpenDepthWindow)
{
    // The boxes are 2 by 2 and shifted by 0.2 each, so (0.5, 0.5) lies inside all three. Only
    // depth and selection can then decide the result.
    const auto bottom = Named("bottom", MakeBox(Vec2(0, 0), Vec2(2, 2)));
    const auto middle = Named("middle", MakeBox(Vec2(0.2f, 0), Vec2(2, 2)));
    const auto top = Named("top", MakeBox(Vec2(0.4f, 0), Vec2(2, 2)));
    // Must come before the depths are read: the window ends below are these exact values, and
    // renumbering afterwards would make them stale.
    m_scene.NormalizeZDepths();
    const math::real bottomDepth = bottom->GetZDepth();
    const math::real topDepth = top->GetZDepth();
    Select({bottom});
    const struct
    {
        const char* name;
        math::real zMin;
        math::real zMax;
        bool selectedFirst;
        const char* expected;
    } rows[] = {
        {"everything", -kInf, kInf, false, "top middle bottom "},
        {"selected first", -kInf, kInf, true, "bottom top middle "},
        {"zMax at the top's depth", -kInf, topDepth, false, "middle bottom "},
        {"zMin at the bottom's depth", bottomDepth, kInf, false, "top middle "},
        {"both ends", bottomDepth, topDepth, true, "middle "},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, Join(NamesOf(m_scene.GetEntitiesAt(Vec2(0.5f, 0.5f), row.zMin,
                                                                   row.zMax, row.selectedFirst))))
            << row.name;
    EXPECT_EQ(top.Get(), m_scene.GetEntityAt(Vec2(0.5f, 0.5f), false).Get());
    EXPECT_EQ(bottom.Get(), m_scene.GetEntityAt(Vec2(0.5f, 0.5f), true).Get());
    // This variant takes only the upper end of the window, which is why the bottom box is still
    // included.
    EXPECT_EQ("middle bottom ",
              Join(NamesOf(m_scene.GetEntitiesAtPoint(Vec2(0.5f, 0.5f), topDepth, false))));
    // A miss gives a null pointer.
    EXPECT_FALSE(m_scene.GetEntityAt(Vec2(5, 5), false));
}

TEST_F(ScenePickingTest, AShapeOnAHiddenLayerIsNeverPicked)
{
    const auto box = Named("box", MakeBox(Vec2(0, 0)));
    // The layer shows when its bits meet the mask: 2 & 1 is 0, so the box is hidden, while 2 & 2
    // further down shows it again.
    box->GetGeom()->SetCollideSet(2);
    m_scene.m_filter.mask = 1;
    EXPECT_FALSE(m_scene.GetEntityAt(Vec2(0, 0), false));
    EXPECT_TRUE(m_scene.GetEntitiesAt(Vec2(0, 0), -kInf, kInf, true).empty());
    // Hiding the box leaves the world geometry, which ends the list even when no shape is found.
    EXPECT_EQ(physics::GeomList{World()}, m_scene.GetGeomsAt(Vec2(0, 0), kInf));
    app::FiniteGeomEntList found;
    EXPECT_EQ(0, m_scene.FindGeomsCrossingLine(Contour({{-1, 0}, {1, 0}}), found, 3));
    m_scene.m_filter.mask = 2;
    // The control case: the same point hits once the mask matches, so the misses above come from
    // the layer and not from the position.
    EXPECT_EQ(box.Get(), m_scene.GetEntityAt(Vec2(0, 0), false).Get());
}

// The selected shape comes first, and the world geometry closes the list only when the
// window is open downwards.
TEST_F(ScenePickingTest, GeometriesUnderAPointEndWithTheWorldOnlyWithoutALowerBound)
{
    const auto lower = Named("lower", MakeBox(Vec2(0, 0)));
    const auto upper = Named("upper", MakeBox(Vec2(0.2f, 0)));
    Select({lower});
    // The selected lower box leads, although upper lies above it.
    const physics::GeomList both{lower->GetGeom(), upper->GetGeom()};
    const struct
    {
        const char* name;
        Vec2 point;
        math::real zMin;
        physics::GeomList expected;
    } rows[] = {
        {"both shapes", Vec2(0.1f, 0), -kInf, {lower->GetGeom(), upper->GetGeom(), World()}},
        {"both shapes, bounded below", Vec2(0.1f, 0), -1e6f, both},
        {"background", Vec2(5, 5), -kInf, {World()}},
        {"background, bounded below", Vec2(5, 5), -1e6f, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, m_scene.FindGeomsAt(row.point, row.zMin, kInf)) << row.name;
    EXPECT_EQ(lower->GetGeom(), m_scene.GetGeomAt(Vec2(0.1f, 0), kInf));
    // With no lower bound the background yields the world geometry, not null.
    EXPECT_EQ(World(), m_scene.GetGeomAt(Vec2(5, 5), kInf));
}

// The pointer is read in GUI units and mapped through the camera.
TEST_F(ScenePickingTest, TheGeometryUnderTheMouseIsFoundThroughTheCamera)
{
    const auto box = Named("box", MakeBox(Vec2(3, 4)));
    m_scene.GetCamera().SetZoom(10);
    // Zoom and settling come before the transform is read, so the GUI point is computed with the
    // same view the lookup uses.
    testsupport::CameraView::Settle();
    const Vec2 over = math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), Vec2(3, 4));
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(over, Vec2(0, 0)));
    EXPECT_EQ(box->GetGeom(), m_scene.GetGeomUnderMouse());
    // GUI (0, 0) is off the box, and the query falls back to the world geometry.
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(0, 0), Vec2(0, 0)));
    EXPECT_EQ(World(), m_scene.GetGeomUnderMouse());
}

TEST_F(ScenePickingTest, AParticleIsPickedStrictlyWithinTheRadiusFirstInListOrder)
{
    const math::real r = app::GetWaterPickRadius();
    // Three cases in one list: the first particle sits exactly at the radius and does not count,
    // the second is inside it, and the third is nearer still but later. The second must win, so
    // the search takes the first hit and not the closest.
    const auto particles = AddParticles({Vec2(r, 0), Vec2(0, 0.9f * r), Vec2(0, 0)});
    EXPECT_EQ(particles[1], m_scene.FindWaterParticleAt(Vec2(0, 0)));
    EXPECT_TRUE(m_scene.IsWaterAt(Vec2(0, 0)));
    // Leaves only the particle at exactly the radius, so any result now would mean that the
    // comparison includes the limit.
    m_sim.RemoveParticle(particles[1]);
    m_sim.RemoveParticle(particles[2]);
    EXPECT_FALSE(m_scene.FindWaterParticleAt(Vec2(0, 0))) << "exactly at the radius";
    EXPECT_FALSE(m_scene.IsWaterAt(Vec2(0, 0)));
    EXPECT_TRUE(m_scene.GetWaterAt(Vec2(0, 0)).empty());
}

// A chain of linked particles is one pool however far it reaches; an unlinked pool beside it
// is another.
TEST_F(ScenePickingTest, TheWaterUnderAPointIsEveryParticleLinkedToIt)
{
    std::vector<physics::ParticlePtr> chain;
    for (int i = 0; i < 50; ++i)
    {
        chain.push_back(MakeParticle(Vec2(float(i), 0)));
        m_sim.AddParticle(chain.back());
        if (i > 0)
            Link(chain[size_t(i) - 1], chain.back());
    }
    // Closes a loop between 10 and 40, so the flood meets particles it has already visited and
    // must not follow them again.
    Link(chain[10], chain[40]);
    const auto pool = AddParticles({Vec2(0, 1), Vec2(0, 1.05f)});
    Link(pool[0], pool[1]);
    // Starts at the far end, x = 49, so the flood has to pass through links all the way back to x
    // = 0.
    EXPECT_EQ(SetOfParticles(chain), SetOf(m_scene.GetWaterAt(Vec2(49, 0))));
    EXPECT_EQ(SetOfParticles(pool), SetOf(m_scene.GetWaterAt(Vec2(0, 1))));
}

// A neighbour record may outlive its particle until the water's next step.
TEST_F(ScenePickingTest, TheFloodSkipsNeighboursTheSimulationNoLongerHolds)
{
    // The block below ends the test's own reference to the removed particle while the neighbour
    // record made by Link stays. The flood starts at pool[0], goes on to pool[1] and meets the
    // record there; it must leave it out and still return both pool particles.
    const auto pool = AddParticles({Vec2(0, 0), Vec2(1, 0)});
    {
        const physics::ParticlePtr removed = MakeParticle(Vec2(2, 0));
        m_sim.AddParticle(removed);
        Link(pool[1], removed);
        Link(pool[0], pool[1]);
        m_sim.RemoveParticle(removed);
    }
    EXPECT_EQ(SetOfParticles(pool), SetOf(m_scene.GetWaterAt(Vec2(0, 0))));
}

// A unit box "left" at the origin and a selected one "right" at (10, 0).
TEST_F(ScenePickingTest, ALineFindsTheShapesItCrossesEntersOrEncloses)
{
    Named("left", MakeBox(Vec2(0, 0), Vec2(2, 2)));
    const auto right = Named("right", MakeBox(Vec2(10, 0), Vec2(2, 2)));
    Select({right});
    const struct
    {
        const char* name;
        math::Vec2List line;
        // The rows show the modes: 0 takes only selected shapes, 1 only unselected ones, 3 both.
        // Mode 2 prefers the selection, but when the line misses it the unselected shapes are
        // returned instead.
        int mode;
        const char* expected;
    } rows[] = {
        {"across, no end inside", Contour({{-3, 0}, {3, 0}}), 3, "left "},
        {"selection missed, mode 2 falls back", Contour({{-3, 0}, {3, 0}}), 2, "left "},
        {"selection crossed, mode 2 keeps it", Contour({{-3, 0}, {13, 0}}), 2, "right "},
        {"only the selection", Contour({{-3, 0}, {3, 0}}), 0, ""},
        {"only the unselected", Contour({{-3, 0}, {13, 0}}), 1, "left "},
        {"a loop around", Square(-3, -3, 3, 3), 3, "left "},
        {"a short line inside", Contour({{-0.2f, 0}, {0.2f, 0}}), 3, "left "},
        {"beside both", Contour({{-3, 5}, {13, 5}}), 3, ""},
    };
    for (const auto& row : rows)
    {
        // The list starts with one empty entry. The search has to append behind it and return only
        // the number it added; the entry is erased before names and count are compared.
        app::FiniteGeomEntList found(1);
        const int count = m_scene.FindGeomsCrossingLine(row.line, found, row.mode);
        found.erase(found.begin());
        EXPECT_EQ(row.expected, Join(NamesOf(found))) << row.name;
        EXPECT_EQ(int(found.size()), count) << row.name;
    }
}

// A vertical bar at the origin and surfaces against it.
TEST_F(ScenePickingTest, ASurfaceFindsTheShapesItMeetsCrossingBarsIncluded)
{
    const auto bar = Named("bar", MakeBox(Vec2(0, 0), Vec2(0.2f, 4)));
    // The strip spans x from -2 to 2 and the bar y from -2 to 2, both 0.2 thick. They overlap in
    // the middle, but no corner of either lies inside the other.
    const geom::SurfaceList crossing{Square(-2, -0.1f, 2, 0.1f)};
    const geom::SurfaceList around{Square(-3, -3, 3, 3)};
    // The corner (0, 1.8) lies inside the bar, which ends at y = 2.
    const geom::SurfaceList corner{Square(0, 1.8f, 1, 3)};
    const geom::SurfaceList beside{Square(1, -1, 2, 1)};
    app::EntitySet none;
    app::EntitySet excluded;
    excluded.insert(bar);
    const struct
    {
        const char* name;
        // The members are references, so the empty list in the last row is a temporary. Brace
        // initialization of an aggregate extends its life to that of rows; a constructor in this
        // struct would end that.
        const geom::SurfaceList& surface;
        const app::EntitySet& exclude;
        int expected;
    } rows[] = {
        {"crossed like a plus", crossing, none, 1}, {"enclosed", around, none, 1},
        {"a corner inside", corner, none, 1},       {"beside", beside, none, 0},
        {"excluded", crossing, excluded, 0},        {"no contour", geom::SurfaceList(), none, 0},
    };
    for (const auto& row : rows)
    {
        app::FiniteGeomEntList found;
        EXPECT_EQ(row.expected,
                  m_scene.FindIntersectingFiniteGeoms(row.surface, found, 3, row.exclude))
            << row.name;
        EXPECT_EQ(size_t(row.expected), found.size()) << row.name;
    }
    EXPECT_TRUE(app::IntersectsFiniteGeom(crossing, *bar));
    // The second surface is the bar's own outline. Together with the line above it shows that
    // IntersectsFiniteGeom needs more than this vertex test to detect the plus.
    EXPECT_FALSE(
        CSG::PolyPolyIntersectTest(crossing, geom::SurfaceList{Square(-0.1f, -2, 0.1f, 2)}))
        << "the vertex test alone misses the plus";
}

// A unit box at the origin, its right side at x = 0.5, against a circle pressed into it.
TEST_F(ScenePickingTest, TouchingNeedsAContactDeeperThanTheSliver)
{
    const auto box = Named("box", MakeBox(Vec2(0, 0)));
    const struct
    {
        const char* name;
        math::real depth;
        int expected;
    } rows[] = {
        {"a sliver", 0.004f, 0},
        {"deeper", 0.006f, 1},
    };
    for (const auto& row : rows)
    {
        // The circle has radius 1, so its leftmost point is at 0.5 - depth. At depth 0.004 that is
        // x = 0.496 and does not count as touching; at 0.006 it is 0.494 and does.
        const physics::GeomPtr circle(new physics::Circle(1, Vec2(1.5f - row.depth, 0)));
        app::FiniteGeomEntList found;
        EXPECT_EQ(row.expected, m_scene.FindFiniteGeomsTouching(circle, found, 3)) << row.name;
        // Both searches must agree. Reusing the list is harmless, as only the returned counts are
        // compared.
        EXPECT_EQ(row.expected, m_scene.FindTouchingFiniteGeoms(circle, found, 3)) << row.name;
    }
    app::FiniteGeomEntList found;
    // The box overlaps itself completely, yet a shape is not reported as touching itself.
    EXPECT_EQ(0, m_scene.FindFiniteGeomsTouching(box->GetGeom(), found, 3)) << "itself";
    EXPECT_THROW(m_scene.FindFiniteGeomsTouching(physics::GeomPtr(), found, 3), std::runtime_error);
}

TEST_F(ScenePickingTest, AShapeIsGluedToTheWorldUnlessAFixedJointHoldsIt)
{
    const auto free = Named("free", MakeBox(Vec2(0, 0)));
    const auto glued = MakeBox(Vec2(3, 0));
    // Gluing here means sharing the world body, which is what sets this box apart from the free
    // one.
    m_sim.GetWorldBody()->AddGeom(glued->GetGeom());
    Named("glued", glued);
    EXPECT_FALSE(m_scene.IsGluedToWorld(free->GetGeom()));
    EXPECT_TRUE(m_scene.IsGluedToWorld(glued->GetGeom()));
    const util::SharedPtr<app::FixJointEntity> joint(new app::FixJointEntity(0.1f));
    // The joint connects the world to the glued box, which remains in the world body. The answer
    // still turns to false, so the joint takes precedence over the shared body.
    joint->m_geoms[0] = World();
    joint->m_geoms[1] = glued->GetGeom();
    m_scene.AddEntity(joint);
    EXPECT_FALSE(m_scene.IsGluedToWorld(glued->GetGeom()));
}

// Two unit boxes side by side, their box from (-1.5, -0.5) to (1.5, 0.5), area 3.
TEST_F(ScenePickingTest, TheScenesBoxTakesTheWaterUnlessItMoreThanDoublesTheArea)
{
    const math::BoundingBox2 dry(Vec2(-1.5f, -0.5f), Vec2(1.5f, 0.5f));
    const struct
    {
        const char* name;
        bool boxes;
        std::vector<Vec2> water;
        math::BoundingBox2 expected;
    } rows[] = {
        {"boxes alone", true, {}, dry},
        {"a distant large pool", true, {Vec2(100, 100), Vec2(110, 105)}, dry},
        {"a nearby small pool", true, {Vec2(0, 1.5f)}, {Vec2(-1.5f, -0.5f), Vec2(1.5f, 1.5f)}},
        {"a pool just too far", true, {Vec2(0, 1.6f)}, dry},
        {"water alone", false, {Vec2(5, 5), Vec2(7, 8)}, {Vec2(5, 5), Vec2(7, 8)}},
        {"nothing", false, {}, math::BoundingBox2()},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        // The ground is present in each row, including the one that expects an empty box, so it
        // must not contribute to the bounds.
        m_scene.AddEntity(MakeGround());
        if (row.boxes)
        {
            m_scene.AddEntity(MakeBox(Vec2(-1, 0)));
            m_scene.AddEntity(MakeBox(Vec2(1, 0)));
        }
        for (const Vec2& position : row.water)
            m_sim.AddParticle(MakeParticle(position));
        ExpectBox(row.expected, m_scene.CalcAABB(), row.name);
    }
}

TEST_F(ScenePickingTest, FittingTheCameraShowsTheSceneOrResetsTheView)
{
    app::Camera& camera = m_scene.GetCamera();
    const struct
    {
        const char* name;
        bool ground;
        bool box;
        Vec2 pan;
        // A value of zero or less means that the row does not check the zoom.
        math::real zoom;
    } rows[] = {
        {"empty", false, false, Vec2(0, 0), 150},
        {"only the ground", true, false, Vec2(0, 0), 150},
        {"a box", true, true, Vec2(20, 10), -1},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        if (row.ground)
            m_scene.AddEntity(MakeGround());
        if (row.box)
            m_scene.AddEntity(MakeBox(Vec2(20, 10), Vec2(4, 2)));
        // Moves the view away from each expected pan first, so a FitCamera that did nothing would
        // fail in all three rows.
        camera.SetPan(Vec2(-7, 3));
        m_scene.FitCamera();
        EXPECT_FLOAT_EQ(row.pan.x, camera.GetPan().x) << row.name;
        EXPECT_FLOAT_EQ(row.pan.y, camera.GetPan().y) << row.name;
        if (row.zoom > 0)
        {
            EXPECT_FLOAT_EQ(row.zoom, camera.GetZoom()) << row.name;
        }
    }
}

} // namespace
} // namespace apptest
