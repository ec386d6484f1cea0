/*
 * Checks the actions that replace shapes in the scene: conversion into boxes, circles and gears,
 * and the repair and simplification of polygon outlines. A test puts shapes into the scene, passes
 * them in a group to an action and compares the resulting entities, undo names and open menus with
 * what is expected. The fixture installs Replacements::Count as the replacer, which counts the
 * calls, passes them on to the scene and can throw at a chosen call. Its counters are static, so
 * the constructor resets them, and tests with several rows reset them again where a row depends on
 * them. Expected gears come from the gear functions themselves, while Boost.Geometry serves as an
 * independent judge of areas and valid outlines.
 */
#include "Outlines.h"
#include "SceneEntitiesOf.h"
#include "ShellFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/tools/GearTool.h"
#include "app/widgets/ShapeConversions.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "support/StarPolygons.h"
#include "util/CallbackSet.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

namespace bg = boost::geometry;
using app::EntityPtr;
using app::GeomEntityPtr;
using app::GroupPtr;
using math::Vec2;
using util::String;

using GroupAction = void (*)(GroupPtr);

// Counts the replacements the actions hand to the scene, and fails the one a test names.
struct Replacements
{
    // Installed through SetGeomReplacer. The real replacement still takes place, so the scene ends
    // up as it would without the counter.
    static void Count(const GeomEntityPtr& old, const std::vector<GeomEntityPtr>& replacements)
    {
        ++calls;
        // A set, so its size against the number of calls shows whether an entity was handed over
        // twice.
        olds.insert(old.Get());
        app::Scene::GetInstance()->ReplaceGeom(old, replacements);
        // Half done, as a failure inside the scene's replacement leaves it.
        if (calls == failAt)
            throw BadDataException(kFailure);
    }
    // The failure test looks for this text in the log after the callback set caught the exception.
    static constexpr const char* kFailure = "mesh refused the outline";
    static int calls;
    // The call that throws after doing its work: 3 lets two replacements pass and fails the third.
    // 0 switches this off, because calls is at least 1 when the two are compared.
    static int failAt;
    // The addresses serve as identities only and are not followed.
    static std::set<const app::GeomEntity*> olds;
};
int Replacements::calls = 0;
int Replacements::failAt = 0;
std::set<const app::GeomEntity*> Replacements::olds;

// The shell with a gear tool of cog size 0.2 and a counting replacement; a pop-up stands
// for the open menus.
class ShapeConversionsTest : public ShellTest
{
protected:
    ShapeConversionsTest() : m_gear(*m_tools.GetGearTool())
    {
        // The expected cog counts rest on this size; a test that wants another one assigns it
        // before it computes an outline.
        m_gear.m_cogSize = 0.2f;
        Replacements::calls = 0;
        Replacements::failAt = 0;
        Replacements::olds.clear();
        app::SetGeomReplacer(&Replacements::Count);
    }
    // Takes back what would outlast the fixture object: the installed replacer and the tool's cog
    // size.
    ~ShapeConversionsTest() override
    {
        app::SetGeomReplacer(nullptr);
        m_gear.m_cogSize->ResetToDefault();
    }

    // An empty component without a layout is enough, since MenusOpen only asks whether the pop-up
    // layer has children.
    void OpenMenu() { m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr()))); }
    bool MenusOpen() const { return !m_gui.GetPopupLayer()->GetChildren().empty(); }

    // The scene's entities of the kind, in drawing order.
    template <class T> std::vector<util::SharedPtr<T>> Of() const
    {
        return SceneEntitiesOf<T>(m_scene);
    }
    // The mesh factory reports an offset beside the mesh, and the polygon is placed there. That
    // keeps the shape where the outline was drawn: a trapezoid shifted by (1, 1) has the centre of
    // its box at (2, 1.5).
    static app::PolyEntityPtr MakePoly(const geom::SurfaceList& outline)
    {
        Vec2 offset;
        const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, 0, &offset);
        return app::PolyEntityPtr(
            new app::PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
    }
    // A turn leaves the circle's outline and area as they are, which lets tests tell whether an
    // action copies the angle or ignores it.
    static util::SharedPtr<app::CircleEntity> MakeTurnedCircle(Vec2 centre, math::real radius,
                                                               math::real angle)
    {
        const auto circle = MakeCircle(centre, radius);
        circle->GetGeom()->SetAngle(angle);
        return circle;
    }
    // A hinge from the shape to the world at the point.
    util::SharedPtr<app::HingeEntity> AddHinge(const GeomEntityPtr& shape, Vec2 point)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.2f));
        // End 0 is the shape and end 1 the world, both at the same point. A test on joints reads
        // end 0 again after the shape was replaced. Both ends are in place before the position is
        // updated and the hinge reconnected.
        hinge->SetEnd(0, shape->GetGeom(), point);
        hinge->SetEnd(1, m_sim.GetWorldGeom(), point);
        hinge->UpdateWorldPos();
        hinge->Reconnect();
        m_scene.AddEntity(hinge);
        return hinge;
    }
    static geom::SurfaceList WorldOutline(const app::FiniteGeomEntity& shape)
    {
        geom::SurfaceList outline;
        shape.GetWorldSurfaces(outline);
        return outline;
    }
    static math::real Perimeter(const math::Vec2List& contour)
    {
        math::real length = 0;
        // The modulo closes the contour by joining the last point to the first. For a unit square
        // it gives 4; without it the last side would be missing and the sum would be 3.
        for (size_t i = 0; i < contour.size(); ++i)
            length += (contour[(i + 1) % contour.size()] - contour[i]).Length();
        return length;
    }
    // Rounds to the nearest whole number of cogs: a length of 6 with cogs of 0.2 gives 30, and 4
    // with cogs of 0.3 is 13.33 and gives 13.
    static size_t CogsFor(math::real perimeter, math::real cogSize)
    {
        return size_t(std::floor(perimeter / cogSize + 0.5f));
    }
    // The mesh repairs and subdivides the outline it is given, so the polygon is held to one
    // built from the outline expected: the same shared mesh, in the same place.
    static ::testing::AssertionResult BuiltFrom(const app::PolyEntity& polygon,
                                                const geom::SurfaceList& outline)
    {
        const app::PolyEntityPtr expected = MakePoly(outline);
        // The meshes are compared by pointer, which works because building from the same outline
        // yields the shared mesh.
        if (polygon.GetPolygon()->GetMesh() != expected->GetPolygon()->GetMesh())
            return ::testing::AssertionFailure() << "another mesh than that of " << ToText(outline);
        // An equal mesh says nothing about where the polygon stands or how it is turned, so the
        // outlines in the world are compared too.
        return SurfacesNear(WorldOutline(polygon), WorldOutline(*expected), 1e-4f);
    }
    // The gear the tool makes of a circle, moved to its centre.
    geom::SurfaceList CircleGear(Vec2 centre, math::real radius, unsigned* cogs = nullptr) const
    {
        // The gear function gets a radius but no centre, so its points are shifted afterwards. The
        // number of cogs is passed out only when the caller gives a place for it.
        geom::SurfaceList gear(1);
        app::CalcGearOutline(gear[0], radius, m_gear.m_cogSize.Get(), cogs);
        for (Vec2& point : gear[0])
            point += centre;
        return gear;
    }
    // Starts from the outline in the world, so the gear needs no shift. It depends on the tool's
    // current cog size, and the tests call it before Gearify replaces the shape.
    geom::SurfaceList OutlineGear(const app::FiniteGeomEntity& shape) const
    {
        geom::SurfaceList gear;
        app::MakeGearPolygon(m_gear, WorldOutline(shape), gear);
        return gear;
    }

    app::GearTool& m_gear;
};

// The oriented box's shadow on the world axes: half its extent along x and along y.
Vec2 Shadow(const math::OBB2D& box)
{
    // Comparing shadows avoids a choice of side order: a 2 x 1 box and a 1 x 2 box turned by 90
    // degrees are the same rectangle and have the same shadow. A 2 x 1 box at 30 degrees gives
    // 0.866 + 0.25 = 1.116 along x.
    return Vec2(box.ProjectedRadius(Vec2(1, 0)), box.ProjectedRadius(Vec2(0, 1)));
}

// The polygon (0, 0), (2, 0), (2, 1), (1, 1) turned about the origin and moved: its smallest
// box is 2 x 1 and its area 1.5.
geom::SurfaceList Trapezoid(math::real angle, Vec2 shift)
{
    // The points are turned counter-clockwise about the origin first and shifted afterwards: at 30
    // degrees (2, 0) becomes (1.732, 1) plus the shift.
    const math::real c = std::cos(angle), s = std::sin(angle);
    math::Vec2List points;
    for (const Vec2& p : {Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(1, 1)})
        points.push_back(Vec2(c * p.x - s * p.y, s * p.x + c * p.y) + shift);
    return {points};
}

// Each row converts one shape and compares the new one's area, centre, size and angle with values
// worked out by hand. A row marked kUnchanged expects the old entity to stay.
TEST_F(ShapeConversionsTest, AConversionKeepsTheAreaTheCentreAndThePose)
{
    enum Kind
    {
        kBox,
        kCircle,
        kUnchanged,
    };
    // A square with the area of the unit circle has the side sqrt(pi), so its half extent is
    // sqrtPi / 2.
    const math::real sqrtPi = 1.7724539f;
    // 30 degrees in radians, pi / 6.
    const math::real turn = 0.5235988f;
    struct Row
    {
        const char* name;
        std::function<GeomEntityPtr()> make;
        void (*convert)(GeomEntityPtr);
        Kind result;
        Vec2 centre;
        // A box's shadow on the world axes (half extents), a circle's radius in x.
        Vec2 size;
        // A box lies along the old shape's box instead.
        math::real angle;
    };
    const math::real c = std::cos(turn), s = std::sin(turn);
    // The sizes follow from keeping the area. A 2 x 1 box gives a circle of radius sqrt(2 / pi) =
    // 0.7978846. The trapezoid fills 1.5 of its 2 x 1 box, so both sides shrink by sqrt(1.5 / 2) =
    // 0.8660254 to 1.7320508 x 0.8660254. Turned by 30 degrees, its half extents add up along each
    // world axis as c * x + s * y and s * x + c * y.
    const std::vector<Row> rows = {
        {"turned unit circle into a box", [] { return MakeTurnedCircle(Vec2(2, -1), 1, 1); },
         app::TransformIntoBox, kBox, Vec2(2, -1), Vec2(sqrtPi / 2, sqrtPi / 2), 0},
        {"2 x 1 box at 30 degrees into a circle",
         [&]
         {
             const auto box = MakeBox(Vec2(-1, 3), Vec2(2, 1));
             box->GetGeom()->SetAngle(turn);
             return box;
         },
         app::TransformIntoCircle, kCircle, Vec2(-1, 3), Vec2(0.7978846f, 0), turn},
        {"trapezoid into a box along its box", [] { return MakePoly(Trapezoid(0, Vec2(1, 1))); },
         app::TransformIntoBox, kBox, Vec2(2, 1.5f), Vec2(1.7320508f / 2, 0.8660254f / 2), 0},
        {"turned trapezoid into a box along its box",
         [&] { return MakePoly(Trapezoid(turn, Vec2(0, 0))); }, app::TransformIntoBox, kBox,
         Vec2(c * 1 - s * 0.5f, s * 1 + c * 0.5f),
         Vec2(c * 1.7320508f / 2 + s * 0.8660254f / 2, s * 1.7320508f / 2 + c * 0.8660254f / 2),
         turn},
        {"circle of radius 0 into a box", [] { return MakeCircle(Vec2(1, 1), 0); },
         app::TransformIntoBox, kUnchanged, Vec2(1, 1), Vec2(0, 0), 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const GeomEntityPtr old = row.make();
        m_scene.AddEntity(old);
        // Area and axis are read before the conversion, while the old shape still stands in the
        // scene.
        const math::real area = old->GetGeom()->Area();
        const Vec2 axis = old->GetGeom()->GetOBB().axis1;
        // A new box has to lie along the axis of the old shape's box, whatever the row says. The
        // turned circle shows the difference: its angle is 1, yet the box made from it is expected
        // parallel to the world axes.
        const math::real angle = row.result == kBox ? std::atan2(axis.y, axis.x) : row.angle;
        row.convert(old);
        if (row.result == kUnchanged)
        {
            // A circle of radius 0 has no area to keep, so it must remain and the replacer must
            // not even be called.
            EXPECT_TRUE(m_scene.HasEntity(old));
            EXPECT_EQ(0, Replacements::calls);
            EXPECT_TRUE(Of<app::BoxEntity>().empty());
        }
        else
        {
            EXPECT_FALSE(m_scene.HasEntity(old));
            GeomEntityPtr made;
            if (row.result == kBox)
            {
                ASSERT_EQ(1u, Of<app::BoxEntity>().size());
                made = Of<app::BoxEntity>()[0];
                const Vec2 shadow = Shadow(made->GetGeom()->GetOBB());
                EXPECT_NEAR(row.size.x, shadow.x, 1e-4f);
                EXPECT_NEAR(row.size.y, shadow.y, 1e-4f);
            }
            else
            {
                ASSERT_EQ(1u, Of<app::CircleEntity>().size());
                const auto circle = Of<app::CircleEntity>()[0];
                EXPECT_NEAR(row.size.x, circle->GetCircle()->GetRadius(), 1e-6f);
                made = circle;
            }
            const physics::Geom& geom = *made->GetGeom();
            // The tolerance grows with the area, so large and small shapes are held to the same
            // relative accuracy.
            EXPECT_NEAR(area, geom.Area(), 1e-5f * area);
            EXPECT_NEAR(row.centre.x, geom.GetOBB().center.x, 1e-5f);
            EXPECT_NEAR(row.centre.y, geom.GetOBB().center.y, 1e-5f);
            // Cosine and sine are compared instead of the angles, so values a full turn apart,
            // such as pi and -pi, count as equal.
            EXPECT_NEAR(std::cos(angle), std::cos(geom.GetAngle()), 1e-5f);
            EXPECT_NEAR(std::sin(angle), std::sin(geom.GetAngle()), 1e-5f);
        }
        m_scene.ClearScene();
        // The constructor resets the counter only once for the whole test, and the kUnchanged row
        // relies on finding 0.
        Replacements::calls = 0;
    }
}

// Both conversions have to throw BadCoderException for a null entity, with the word geomEnt in
// quotes in the message. Another type of exception passes the handler by and fails the test.
TEST_F(ShapeConversionsTest, ANullEntityFailsTheCodeAssertion)
{
    for (void (*convert)(GeomEntityPtr) : {app::TransformIntoBox, app::TransformIntoCircle})
    {
        try
        {
            convert(GeomEntityPtr());
            ADD_FAILURE() << "no exception";
        }
        catch (const BadCoderException& e)
        {
            EXPECT_NE(String::npos, String(e.what()).find("\"geomEnt\"")) << e.what();
        }
    }
}

// Describes a group action for the tests that run over both of them. The flag makesBoxes also
// decides which shape counts as already converted and which one is the other kind.
struct GroupActionRow
{
    const char* name;
    GroupAction action;
    const char* undoKey;
    // Makes one entity of the action's own kind.
    bool makesBoxes;
};

const GroupActionRow kGroupActions[] = {
    {"into boxes", app::TransformIntoBoxes, "UndoToBox", true},
    {"into circles", app::TransformIntoCircles, "UndoToCircle", false},
};

// Nothing to convert changes nothing and records nothing, and the menus close all the same.
// A member that left the scene is not converted.
TEST_F(ShapeConversionsTest, AGroupOfTheTargetKindAlreadyIsLeftAlone)
{
    for (const GroupActionRow& row : kGroupActions)
    {
        SCOPED_TRACE(row.name);
        const GeomEntityPtr a = row.makesBoxes ? GeomEntityPtr(MakeBox(Vec2(0, 0)))
                                               : GeomEntityPtr(MakeCircle(Vec2(0, 0), 0.5f));
        const GeomEntityPtr b = row.makesBoxes ? GeomEntityPtr(MakeBox(Vec2(3, 0)))
                                               : GeomEntityPtr(MakeCircle(Vec2(3, 0), 0.5f));
        m_scene.AddEntity(a);
        m_scene.AddEntity(b);
        // The ground and the hinge stand for members that are no bounded shapes, which the action
        // has to pass over.
        const auto ground = MakeGround();
        m_scene.AddEntity(ground);
        const auto hinge = AddHinge(a, Vec2(0, 0));
        // Of the other kind, but no longer in the scene.
        const GeomEntityPtr gone = row.makesBoxes ? GeomEntityPtr(MakeCircle(Vec2(6, 0), 0.5f))
                                                  : GeomEntityPtr(MakeBox(Vec2(6, 0)));
        // Added and taken out again, so the group still points to an entity the scene has given
        // up.
        m_scene.AddEntity(gone);
        m_scene.RemoveEntity(gone);
        // A copy in drawing order, taken after all preparations. The comparison afterwards would
        // notice a swapped entity as well as a new one.
        const app::EntityList before = m_scene.m_entityList;
        OpenMenu();

        row.action(MakeGroup({a, b, ground, hinge, gone}));

        EXPECT_EQ(0, Replacements::calls);
        EXPECT_EQ(before, m_scene.m_entityList);
        EXPECT_TRUE(UndoNames().empty());
        EXPECT_FALSE(MenusOpen());
        m_scene.ClearScene();
    }
}

// Every other bounded shape is converted, one step takes it back and forth.
TEST_F(ShapeConversionsTest, AGroupActionConvertsTheOthersAsOneUndoStep)
{
    for (const GroupActionRow& row : kGroupActions)
    {
        SCOPED_TRACE(row.name);
        // A new undo history for each row, so the names read below come from this row's action
        // alone.
        renderingtest::ForgetService<app::Undoer>();
        const GeomEntityPtr own = row.makesBoxes ? GeomEntityPtr(MakeBox(Vec2(0, 0)))
                                                 : GeomEntityPtr(MakeCircle(Vec2(0, 0), 0.5f));
        const GeomEntityPtr first = row.makesBoxes ? GeomEntityPtr(MakeCircle(Vec2(3, 0), 0.5f))
                                                   : GeomEntityPtr(MakeBox(Vec2(3, 0)));
        // A polygon is of neither target kind, so both actions have to convert it along with the
        // shape of the other kind.
        const GeomEntityPtr second = MakePoly(Trapezoid(0, Vec2(-4, 0)));
        for (const GeomEntityPtr& entity : {own, first, second})
            m_scene.AddEntity(entity);
        OpenMenu();

        row.action(MakeGroup({own, first, second}));

        EXPECT_FALSE(MenusOpen());
        EXPECT_EQ(util::StringList{row.undoKey}, UndoNames());
        EXPECT_TRUE(m_scene.HasEntity(own));
        EXPECT_FALSE(m_scene.HasEntity(first));
        EXPECT_FALSE(m_scene.HasEntity(second));
        const size_t boxes = Of<app::BoxEntity>().size(), circles = Of<app::CircleEntity>().size();
        // The shape that was of the target kind already, plus the two converted ones.
        EXPECT_EQ(3u, row.makesBoxes ? boxes : circles);
        EXPECT_TRUE(Of<app::PolyEntity>().empty());
        const app::EntityList after = m_scene.m_entityList;

        app::Undoer::GetInstance()->Undo();
        // Undo has to bring back the same entity objects and not copies of them.
        for (const GeomEntityPtr& entity : {own, first, second})
            EXPECT_TRUE(m_scene.HasEntity(entity));
        EXPECT_EQ(1u, Of<app::PolyEntity>().size());

        app::Undoer::GetInstance()->Redo();
        // Compared as sets because the drawing order after a redo is left open; the entities
        // themselves must be the same as after the action.
        EXPECT_EQ(std::set<EntityPtr>(after.begin(), after.end()),
                  std::set<EntityPtr>(m_scene.m_entityList.begin(), m_scene.m_entityList.end()));
        m_scene.ClearScene();
    }
}

// The group gains the new entities under the walk; each old one is handed over once.
TEST_F(ShapeConversionsTest, AGroupThatGrowsUnderTheWalkIsConvertedOnce)
{
    const struct
    {
        const char* name;
        GroupAction action;
        bool gears;
    } rows[] = {
        {"into circles", app::TransformIntoCircles, false},
        {"gearify", app::Gearify, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The second row would otherwise start at the 100 calls counted by the first.
        Replacements::calls = 0;
        Replacements::olds.clear();
        const GroupPtr group(new app::Group("hundred"));
        // A grid of ten by ten boxes at a distance of 2: number 37 stands at (14, 6).
        for (int i = 0; i < 100; ++i)
            group->Add(AddedBox(Vec2(2.0f * float(i % 10), 2.0f * float(i / 10))));
        // The group has to be known to the scene for it to gain the new entities.
        m_scene.AddGroup(group);
        // The pointers keep the old entities alive, so no new entity can be given the address of
        // an old one and be mistaken for it.
        std::set<EntityPtr> olds;
        for (const EntityPtr& entity : group->m_entities)
            olds.insert(entity);

        row.action(group);

        // The number of calls and the number of different entities together rule out both a shape
        // left out and a shape handed over twice.
        EXPECT_EQ(100, Replacements::calls);
        EXPECT_EQ(100u, Replacements::olds.size());
        EXPECT_TRUE(Of<app::BoxEntity>().empty());
        const size_t made =
            row.gears ? Of<app::PolyEntity>().size() : Of<app::CircleEntity>().size();
        EXPECT_EQ(100u, made);
        // Until the scene is flushed the group holds the 100 old entities beside the 100 new ones.
        EXPECT_EQ(200u, group->m_entities.size());

        // Flushing drops the old entities from the group; what remains must be new and in the
        // scene.
        m_scene.Flush();
        ASSERT_EQ(100u, group->m_entities.size());
        for (const EntityPtr& entity : group->m_entities)
        {
            EXPECT_EQ(0u, olds.count(entity));
            EXPECT_TRUE(m_scene.HasEntity(entity));
        }
        m_scene.ClearScene();
    }
}

// A circle's gear is not turned with it: the first cog's tip lies on the x axis through its
// centre.
TEST_F(ShapeConversionsTest, ACircleBecomesAGearWhoseFirstCogStartsOnTheXAxis)
{
    // The circumference of the unit circle, 6.283, holds 31 whole cogs of 0.2. Their 6.2 wound
    // into a circle give the radius 0.9868, and the tips stand a quarter of a cog size further
    // out, at 1.0368.
    const math::real pitch = 31 * 0.2f / (2 * float(M_PI));
    const math::real outer = pitch + 0.05f;
    for (math::real angle : {0.0f, 1.0f, 2.5f})
    {
        SCOPED_TRACE(angle);
        const Vec2 centre(3, -1);
        const auto circle = MakeTurnedCircle(centre, 1, angle);
        m_scene.AddEntity(circle);
        OpenMenu();

        app::Gearify(MakeGroup({circle}));

        // Gearify leaves the menus open, unlike the conversions into boxes and circles, which
        // close them.
        EXPECT_TRUE(MenusOpen());
        EXPECT_EQ(util::StringList{"UndoGearify"}, UndoNames());
        // The old circle object keeps its radius; the gear is a new entity and not the circle
        // rebuilt.
        EXPECT_EQ(1, circle->GetCircle()->GetRadius());
        ASSERT_EQ(1u, Of<app::PolyEntity>().size());
        unsigned cogs = 0;
        const geom::SurfaceList gear = CircleGear(centre, 1, &cogs);
        EXPECT_EQ(31u, cogs);
        // Four points for each of the 31 cogs.
        EXPECT_EQ(124u, gear.at(0).size());
        EXPECT_TRUE(BuiltFrom(*Of<app::PolyEntity>()[0], gear));
        const geom::SurfaceList outline = WorldOutline(*Of<app::PolyEntity>()[0]);
        // The tip is searched for among all points, since the mesh may insert points and no fixed
        // index can be relied on.
        bool tipOnAxis = false;
        for (const Vec2& p : outline[0])
            tipOnAxis = tipOnAxis || (p - (centre + Vec2(outer, 0))).Length() < 1e-4f;
        EXPECT_TRUE(tipOnAxis) << ToText(outline);
        m_scene.ClearScene();
        renderingtest::ForgetService<app::Undoer>();
    }
}

// Any other outline gets cogs along its length, a gear's zigzag too.
TEST_F(ShapeConversionsTest, AnOutlineGetsCogsAlongItsLength)
{
    // The rows give 6 / 0.2 = 30, 4 / 0.3 = 13.33 and so 13, and 11 / 0.25 = 44 cogs, which makes
    // outlines of 120, 52 and 176 points.
    const struct
    {
        const char* name;
        math::Vec2 size;
        math::real cogSize;
    } rows[] = {
        {"2 x 1 box", Vec2(2, 1), 0.2f},
        {"unit box, large cogs", Vec2(1, 1), 0.3f},
        {"long thin box", Vec2(5, 0.5f), 0.25f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_gear.m_cogSize = row.cogSize;
        const auto box = AddedBox(Vec2(1, 2), row.size);
        // Turning the box leaves its perimeter and so the number of cogs alone, but the gear has
        // to follow the turned sides.
        box->GetGeom()->SetAngle(0.3f);
        const math::real perimeter = 2 * (row.size.x + row.size.y);
        const geom::SurfaceList first = OutlineGear(*box);

        app::Gearify(MakeGroup({box}));

        ASSERT_EQ(1u, Of<app::PolyEntity>().size());
        const app::PolyEntityPtr gear = Of<app::PolyEntity>()[0];
        ASSERT_EQ(1u, first.size());
        EXPECT_EQ(4 * CogsFor(perimeter, row.cogSize), first[0].size());
        EXPECT_TRUE(BuiltFrom(*gear, first));

        // In the second round the gear is the shape to be given cogs. Its zigzag is longer than
        // the sides of the box, so the count is taken from the measured perimeter.
        const geom::SurfaceList second = OutlineGear(*gear);
        app::Gearify(MakeGroup({gear}));

        ASSERT_EQ(1u, Of<app::PolyEntity>().size());
        const app::PolyEntityPtr again = Of<app::PolyEntity>()[0];
        // Being a polygon with cogs already does not exempt it: a new entity has to take its
        // place.
        EXPECT_NE(gear, again);
        ASSERT_EQ(1u, second.size());
        EXPECT_EQ(4 * CogsFor(Perimeter(WorldOutline(*gear).at(0)), row.cogSize), second[0].size());
        EXPECT_TRUE(BuiltFrom(*again, second));
        // Each of the two calls records a step of its own.
        EXPECT_EQ((util::StringList{"UndoGearify", "UndoGearify"}), UndoNames());
        m_scene.ClearScene();
        renderingtest::ForgetService<app::Undoer>();
    }
}

TEST_F(ShapeConversionsTest, GearifyWithoutBoundedShapesRecordsNothingAndLeavesTheMenus)
{
    const auto ground = MakeGround();
    m_scene.AddEntity(ground);
    const auto box = AddedBox(Vec2(0, 0.5f));
    const auto hinge = AddHinge(box, Vec2(0, 0.5f));
    OpenMenu();

    // The box is joined to the hinge but is not in the group, so Gearify must not reach it by way
    // of the joint.
    app::Gearify(MakeGroup({ground, hinge}));

    EXPECT_TRUE(MenusOpen());
    EXPECT_TRUE(UndoNames().empty());
    EXPECT_TRUE(m_scene.HasEntity(box));
    EXPECT_EQ(0, Replacements::calls);
}

// Through the scene's replacement: the hinge under its anchor, the look, the material and
// the depth.
TEST_F(ShapeConversionsTest, TheReplacementKeepsJointsLookAndDepth)
{
    const struct
    {
        const char* name;
        GroupAction action;
        bool fromCircle;
    } rows[] = {
        {"box into a circle", app::TransformIntoCircles, false},
        {"circle into a box", app::TransformIntoBoxes, true},
        {"box into a gear", app::Gearify, false},
    };
    math::Vec4 colour(0.2f, 0.4f, 0.6f, 1);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const GeomEntityPtr old = row.fromCircle ? GeomEntityPtr(MakeCircle(Vec2(1, 1), 0.8f))
                                                 : GeomEntityPtr(MakeBox(Vec2(1, 1), Vec2(2, 1)));
        m_scene.AddEntity(old);
        old->SetZDepth(5.5f);
        old->SetColor(colour);
        old->FindVariable("friction")->SetValue(script::ToObject(0.9f));
        old->SetTextureName("wood.png");
        // Off the shape's centre at (1, 1), so a hinge that slipped to the centre would be
        // noticed.
        const Vec2 anchor(1.2f, 1.1f);
        const auto hinge = AddHinge(old, anchor);

        row.action(MakeGroup({old}));

        // One replacement for one shape. The later checks would mean little if the action changed
        // the scene in another way.
        ASSERT_EQ(1, Replacements::calls);
        GeomEntityPtr made;
        // The hinge is no FiniteGeomEntity, so only the new shape is left to find, be it a box, a
        // circle or a polygon.
        for (const auto& shape : Of<app::FiniteGeomEntity>())
            made = shape;
        ASSERT_TRUE(made);
        ASSERT_NE(old, made);
        EXPECT_TRUE(m_scene.HasEntity(hinge));
        // The hinge keeps its identity, but its first end has to point to the new geometry.
        EXPECT_EQ(made->GetGeom(), hinge->m_geoms[0]);
        // The local position belongs to the new shape's own frame, so it is mapped back into the
        // world, where it has to meet the old anchor.
        const Vec2 world =
            math::TransformPoint(made->GetGeom()->GetWorldTransform(), hinge->m_localPos[0]);
        EXPECT_NEAR(anchor.x, world.x, 1e-5f);
        EXPECT_NEAR(anchor.y, world.y, 1e-5f);
        EXPECT_EQ(colour, made->GetColor());
        EXPECT_EQ(0.9f, made->GetGeom()->GetFriction());
        EXPECT_EQ("wood.png", made->GetTextureName());
        EXPECT_EQ(5.5f, made->GetZDepth());
        m_scene.ClearScene();
        Replacements::calls = 0;
    }
}

// Segments of one contour that cross where neither ends, neighbours aside.
bool CrossesItself(const math::Vec2List& contour)
{
    const size_t n = contour.size();
    // The sign tells on which side of the line from a to b the point p lies: positive to the left,
    // negative to the right, 0 on the line.
    auto side = [](Vec2 a, Vec2 b, Vec2 p)
    { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            // The first and the last segment share the contour's first point, so they are
            // neighbours although their indices lie far apart. The others are kept apart by
            // starting j at i + 2.
            if (i == 0 && j == n - 1)
                continue;
            const Vec2 a = contour[i], b = contour[(i + 1) % n];
            const Vec2 c = contour[j], d = contour[(j + 1) % n];
            // The ends of each segment must lie on strictly different sides of the other. In the
            // bow tie (0, 1), (4, 0), (4, 2), (0, 0) the first segment sees the ends of the third
            // at 8 and -4, and the third sees those of the first at -4 and 8, so they cross. A
            // mere touch gives 0 and does not count.
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
                return true;
        }
    return false;
}

TEST_F(ShapeConversionsTest, RepairAndSimplifyReplaceOnlyTheOutlinesTheyChange)
{
    // One cell of the unit square's mesh is its diagonal over 128, about 0.011.
    const math::Vec2List crowded = testsupport::Contour({{0, 0},
                                                         {0.004f, 0},
                                                         {0.5f, 0},
                                                         {0.504f, 0.0001f},
                                                         {1, 0},
                                                         {1, 1},
                                                         {0.5f, 1},
                                                         {0.496f, 1},
                                                         {0, 1}});
    // The crowded outline has pairs of points closer than a cell, such as 0 and 0.004 or 0.5 and
    // 0.504. The triangle is just 0.004 high, yet it has to stay, since a polygon cannot do with
    // fewer than three corners.
    const struct
    {
        const char* name;
        void (*rework)(GroupPtr);
        math::Vec2List outline;
        bool replaced;
    } rows[] = {
        {"bow tie repaired", app::RepairPolyEntities,
         testsupport::Contour({{0, 1}, {4, 0}, {4, 2}, {0, 0}}), true},
        {"clean outline not repaired", app::RepairPolyEntities, Square(0, 0, 2, 1), false},
        {"crowded outline simplified", app::SimplifyPolyEntities, crowded, true},
        {"triangle not simplified", app::SimplifyPolyEntities,
         testsupport::Contour({{0, 0}, {1, 0}, {0.5f, 0.004f}}), false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const app::PolyEntityPtr old = MakePoly({row.outline});
        m_scene.AddEntity(old);
        // Counted on the polygon as built and not on the row's outline, because the mesh may have
        // changed the points already.
        const size_t before = WorldOutline(*old).at(0).size();
        OpenMenu();

        // The ground is passed along as a member that is no polygon and has to be passed over.
        row.rework(MakeGroup({old, MakeGround()}));

        EXPECT_TRUE(MenusOpen());
        // Neither action records an undo step or closes the menus, in contrast to the conversions
        // into boxes and circles.
        EXPECT_TRUE(UndoNames().empty());
        ASSERT_EQ(1u, Of<app::PolyEntity>().size());
        const app::PolyEntityPtr now = Of<app::PolyEntity>()[0];
        EXPECT_EQ(!row.replaced, now == old);
        const geom::SurfaceList outline = WorldOutline(*now);
        EXPECT_FALSE(CrossesItself(outline.at(0))) << ToText(outline);
        if (row.replaced && row.rework == app::SimplifyPolyEntities)
        {
            EXPECT_LT(outline[0].size(), before) << ToText(outline);
        }
        m_scene.ClearScene();
        // The pop-up is still there after the action, so it is closed by hand before the next row
        // opens its own.
        m_gui.CloseMenus();
    }
}

// What the scene holds, entity by entity: identity, ID, place and body partners.
struct SceneState
{
    struct Entry
    {
        // Holding the entity keeps it alive, so an equal address later on means the same entity.
        EntityPtr entity;
        uint32_t id;
        Vec2 position;
        math::real angle;
        // The number of shapes on the same body, the shape itself included; it shows whether glued
        // shapes are still together. It is 0 for an entity that is no bounded shape or has no
        // body.
        size_t bodyShapes;
        // Position and angle are compared without a tolerance, so a pose that is merely close
        // counts as a difference.
        bool operator==(const Entry& other) const
        {
            return entity == other.entity && id == other.id && position == other.position &&
                   angle == other.angle && bodyShapes == other.bodyShapes;
        }
    };
    std::vector<Entry> entries;
    bool operator==(const SceneState& other) const { return entries == other.entries; }
};

// Follows the scene's drawing order, so entities that came back in another order make the states
// unequal.
SceneState StateOf(const app::Scene& scene)
{
    SceneState state;
    for (const EntityPtr& entity : scene.m_entityList)
    {
        // Place, angle and body count start at 0 and stay so for entities such as hinges.
        SceneState::Entry entry{entity, entity->GetEntityID(), Vec2(0, 0), 0, 0};
        if (const auto* shape = dynamic_cast<const app::FiniteGeomEntity*>(entity.Get()))
        {
            const physics::Geom& geom = *shape->GetGeom();
            entry.position = geom.m_pos;
            entry.angle = geom.GetAngle();
            const auto* body = dynamic_cast<const physics::Body*>(geom.GetBodyPtr());
            entry.bodyShapes = body ? body->GetGeoms().size() : 0;
        }
        state.entries.push_back(entry);
    }
    return state;
}

// A failure half way puts back the scene as it was before the action and records nothing;
// the button's callback set reports it.
TEST_F(ShapeConversionsTest, AFailureHalfWayPutsTheSceneBack)
{
    const struct
    {
        const char* name;
        GroupAction action;
    } rows[] = {
        {"into boxes", app::TransformIntoBoxes},
        {"into circles", app::TransformIntoCircles},
        {"gearify", app::Gearify},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Replacements::calls = 0;
        // Two of the five shapes are replaced, the third is replaced and then fails, and the last
        // two are not reached. The scene therefore holds finished, half finished and untouched
        // work when it has to be put back.
        Replacements::failAt = 3;
        const GroupPtr group(new app::Group("five"));
        std::vector<GeomEntityPtr> shapes;
        for (int i = 0; i < 5; ++i)
        {
            const Vec2 at(2.0f * float(i), 0.5f);
            // Polygons, because all three actions have to replace them; a box or a circle would be
            // passed over by one of the conversions.
            shapes.push_back(MakePoly({Square(at.x, at.y, at.x + 1, at.y + 0.5f)}));
            // Different angles, so poses that are mixed up on the way back would show.
            shapes.back()->GetGeom()->SetAngle(0.1f * float(i));
            group->Add(shapes.back());
        }
        for (const GeomEntityPtr& shape : shapes)
            m_scene.AddEntity(shape);
        // Two shapes share a body from here on, and a hinge is added below, so connections between
        // entities are put to the test as well. Both come before the state is recorded.
        Glue(*shapes[0], *shapes[1]);
        m_scene.AddGroup(group);
        AddHinge(shapes[4], shapes[4]->GetGeom()->m_pos);
        const SceneState before = StateOf(m_scene);

        util::CallbackSet button;
        const util::SharedPtr<Counter> owner(new Counter);
        // The owner is held by a local pointer that lives until after the call, since the callback
        // is given only its bare address.
        button.Add(util::CallbackPtr(new util::Callback([&] { row.action(group); }, owner.Get())));
        testsupport::LogCapture log;
        // The exception ends inside the callback set, so the test can go on and look at the scene.
        button.CallAll();

        EXPECT_EQ(3, Replacements::calls);
        EXPECT_TRUE(StateOf(m_scene) == before);
        EXPECT_TRUE(UndoNames().empty());
        int reports = 0;
        // Only the complete message counts, so other warnings do not disturb the test. It has to
        // appear exactly once.
        for (const String& text : log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}))
            if (text ==
                String("Exception caught in CallbackSet::CallAll: ") + Replacements::kFailure)
                ++reports;
        EXPECT_EQ(1, reports) << testing::PrintToString(log.Texts());
        m_scene.ClearScene();
    }
}

// The boxes and circles of random stars, some with holes, keep the area Boost.Geometry finds.
TEST_F(ShapeConversionsTest, ConvertedStarsKeepTheirArea)
{
    // The fixed seed gives the generator the same sequence in every run, so a failing star can be
    // met again under its number.
    std::mt19937 random(129);
    for (int i = 0; i < 20; ++i)
    {
        // Runs through 8, 12, 16, 20 and 24 vertices.
        const int vertices = 8 + 4 * (i % 5);
        const std::string name = "star " + std::to_string(i);
        SCOPED_TRACE(name);
        const geom::SurfaceList star =
            testsupport::StarSurface(random, vertices, Vec2(float(i % 4), 0), 1, i % 2 == 1);
        // Measured on the star itself and not on the polygon's mesh, so errors of the mesh would
        // show as well.
        const double area = bg::area(testsupport::ToBoost(star));
        for (GroupAction action : {app::TransformIntoBoxes, app::TransformIntoCircles})
        {
            // Built anew for each action, as the one before has replaced its polygon and the scene
            // was cleared.
            const app::PolyEntityPtr old = MakePoly(star);
            m_scene.AddEntity(old);
            action(MakeGroup({old}));
            const auto made = Of<app::FiniteGeomEntity>();
            ASSERT_EQ(1u, made.size());
            EXPECT_NEAR(area, made[0]->GetGeom()->Area(), 1e-5 * area);
            m_scene.ClearScene();
        }
    }
}

// Gear outlines against Boost.Geometry: circles and turned boxes of random sizes give valid
// polygons of four points a cog, and so does the outline the mesh makes of them.
TEST_F(ShapeConversionsTest, GearOutlinesAreValidPolygons)
{
    std::mt19937 random(129);
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "shape " + std::to_string(i);
        SCOPED_TRACE(name);
        // Drawn before the box's sides, whose lower limit depends on it: cogs of 0.4 need sides of
        // at least 1.6.
        m_gear.m_cogSize = testsupport::Uniform(random, 0.05f, 0.4f);
        Vec2 centre, size;
        centre.x = testsupport::Uniform(random, -5, 5);
        centre.y = testsupport::Uniform(random, -5, 5);
        const math::real radius = testsupport::Uniform(random, 0.3f, 3);
        // Narrower, the tool's cogs on the two long sides reach into each other.
        size.x = testsupport::Uniform(random, 4 * m_gear.m_cogSize.Get(), 4);
        size.y = testsupport::Uniform(random, 4 * m_gear.m_cogSize.Get(), 4);
        const math::real angle = testsupport::Uniform(random, -3, 3);
        const auto box = MakeBox(centre, size);
        box->GetGeom()->SetAngle(angle);
        const math::real s = m_gear.m_cogSize.Get();
        // The expected counts come from the perimeters, which neither the centre nor the angle
        // affects.
        const struct
        {
            GeomEntityPtr shape;
            size_t cogs;
        } shapes[] = {
            {MakeCircle(centre, radius), CogsFor(2 * float(M_PI) * radius, s)},
            {box, CogsFor(2 * (size.x + size.y), s)},
        };
        for (const auto& shape : shapes)
        {
            SCOPED_TRACE(testing::Message() << "cog " << s << " radius " << radius << " size "
                                            << size.x << " x " << size.y << " angle " << angle);
            // One shape at a time, so the polygon found after Gearify can only stem from this one.
            m_scene.AddEntity(shape.shape);
            // Taken in the scene: a body of its own may move the shape by a rounding.
            const physics::Geom& geom = *shape.shape->GetGeom();
            // Computed before Gearify takes the shape out of the scene. A box is recognised by its
            // pointer and goes by its outline, a circle by its radius and the centre read from its
            // transform.
            const geom::SurfaceList gear =
                shape.shape == box
                    ? OutlineGear(*box)
                    : CircleGear(Vec2(geom.GetWorldTransform().tx, geom.GetWorldTransform().ty),
                                 radius);
            app::Gearify(MakeGroup({shape.shape}));
            std::string reason;
            EXPECT_TRUE(bg::is_valid(testsupport::ToBoost(gear), reason)) << reason;
            EXPECT_EQ(4 * shape.cogs, gear.at(0).size());
            const auto made = Of<app::PolyEntity>();
            ASSERT_EQ(1u, made.size());
            EXPECT_TRUE(BuiltFrom(*made[0], gear));
            const geom::SurfaceList outline = WorldOutline(*made[0]);
            // Checked separately from the gear above, because the mesh works over the outline and
            // might spoil a valid one.
            EXPECT_TRUE(bg::is_valid(testsupport::ToBoost(outline), reason)) << reason;
            // Compares the polygon's own area with that of the computed gear, allowing a relative
            // difference of 1e-4.
            EXPECT_NEAR(bg::area(testsupport::ToBoost(gear)), made[0]->GetGeom()->Area(),
                        1e-4 * made[0]->GetGeom()->Area());
            m_scene.ClearScene();
        }
    }
}

} // namespace
} // namespace apptest
