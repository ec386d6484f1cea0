/*
 * Exercises the context menu of selected entities and the actions behind its entries. The menu
 * tests build a group, hand it to MakeEntityMenu and read back the entry texts, which depend on
 * the kinds of entity, on water in the group and on the "level" variable. The action tests run an
 * action on a group, then look at the entities left in the scene, the selection, the undo names
 * and whether the open menu window got a new body. The simulation, the tools and the undo history
 * are singletons, so the fixture resets them around each test.
 */
#include "ContextMenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Chain.h"
#include "app/scene/ChainTemplate.h"
#include "app/tools/ChainTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/EntityMenu.h"
#include "app/widgets/GUIComponents.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/WorldGeom.h"
#include "script/Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// The entity menu and its actions over a scene the test fills, with an undo history of its
// own steps.
class EntityMenuTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        // The undo history is dropped so that UndoNames lists only steps of the running test;
        // several tests compare the whole list.
        renderingtest::ForgetService<app::Undoer>();
        // The simulation outlives the test, so its running state is set and not assumed.
        m_sim.m_running->Set(false);
        m_published.reset(new apptest::PublishedSceneObjects);
    }
    void TearDown() override
    {
        m_sim.m_running->Set(false);
        // UseSelectionAsChain leaves the chain tool active with a template, so both the active
        // tool and the template are put back.
        app::Tools::GetInstance()->SelectTool(app::Tools::GetInstance()->GetMoveTool());
        app::Tools::GetInstance()->GetChainTool()->ResetTemplate();
        // Particles are added to the shared simulation and would otherwise show up in the next
        // test, where a search for water takes all there are.
        m_sim.ClearParticles();
        // The reader's tables hold the entities a restore brought back until the next reading.
        app::Serializer::GetInstance()->BeginReading();
        // The published objects go before the base class takes its scene down.
        m_published.reset();
        ContextMenuTest::TearDown();
        renderingtest::ForgetService<app::Undoer>();
    }

    static app::EntityPtr Box(Vec2 position, Vec2 size = Vec2(1, 1))
    {
        return app::EntityPtr(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, position))));
    }
    static app::EntityPtr Circle(Vec2 position, math::real radius)
    {
        return app::EntityPtr(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(radius, position))));
    }
    app::EntityPtr Added(const app::EntityPtr& entity)
    {
        m_scene.AddEntity(entity);
        // Hands the entity back, so that it can be built, added and named in one expression.
        return entity;
    }
    // A hinge in the scene joining the two shapes at the point.
    app::EntityPtr AddedHinge(const app::EntityPtr& a, const physics::GeomPtr& b, Vec2 at)
    {
        // The second end is a shape and not an entity, so that World() can be passed too. Both
        // ends get the same point, and UpdateWorldPos runs once both are set, before the entity
        // joins the scene.
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
        hinge->SetEnd(0, dynamic_cast<app::GeomEntity&>(*a).GetGeom(), at);
        hinge->SetEnd(1, b, at);
        hinge->UpdateWorldPos();
        return Added(hinge);
    }
    static physics::GeomPtr World()
    {
        return physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom().Get());
    }
    static physics::GeomPtr GeomOf(const app::EntityPtr& entity)
    {
        return dynamic_cast<app::GeomEntity&>(*entity).GetGeom();
    }
    // Three circle links hinged one to the next, in chain order.
    app::EntityList AddedChain()
    {
        // The result holds five members, links at 0, 2 and 4 and hinges at 1 and 3. Hinge i sits
        // at x = i - 0.5, where two circles of radius 0.5 placed 1 apart touch.
        app::EntityList links;
        for (int i = 0; i < 3; ++i)
            links.push_back(Added(Circle(Vec2(math::real(i), 0), 0.5f)));
        const app::ChainPtr chain(new app::Chain);
        app::EntityList members{links[0]};
        for (int i = 1; i < 3; ++i)
        {
            members.push_back(AddedHinge(links[i - 1], GeomOf(links[i]), Vec2(i - 0.5f, 0)));
            members.push_back(links[i]);
        }
        // The index is the place in the chain, so the members go in from the front, each hinge
        // between its two links.
        for (size_t i = 0; i < members.size(); ++i)
            chain->AddEntity(i, members[i]);
        return members;
    }
    static app::GroupPtr GroupOf(const app::EntityList& entities)
    {
        const app::GroupPtr group(new app::Group(String()));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    // The texts of the entries, with the key panel as "keys".
    static std::vector<String> Entries(const gui::Component& context)
    {
        std::vector<String> texts;
        // The menu is the context's first child. An entry that is neither a submenu nor an icon
        // button is reported as "keys", so an unexpected widget would appear under that name as
        // well.
        for (const gui::ComponentPtr& entry : context.GetChildren().at(0)->GetChildren())
            texts.push_back(dynamic_cast<const app::Menu*>(entry.Get()) ||
                                    dynamic_cast<const app::IconButton*>(entry.Get())
                                ? EntryText(*entry)
                                : String("keys"));
        return texts;
    }
    static gui::ComponentPtr MenuFor(const app::GroupPtr& group)
    {
        // A bare component without a layout serves as the parent that MakeEntityMenu fills.
        const gui::ComponentPtr context(new gui::Component(gui::LayoutPtr()));
        app::MakeEntityMenu(context.Get(), group);
        return context;
    }
    // Whether the action closed the menus: the open "EntityOptions" window got a new body.
    bool ClosesMenus(const std::function<void()>& action)
    {
        // The window has to be open before the action runs, or there would be no body to replace.
        // It opens without being told of the action's group: only the identity of the body counts
        // here, not its entries.
        const auto opened = OpenEntityOptions();
        const util::WeakPtr<gui::Component> before(opened.second.Get());
        action();
        return opened.first->GetBody().Get() != before.Get();
    }
    static void SetLevel(int level)
    {
        // The menu takes the level into account when it is built, so this has to come before
        // MenuFor or OpenEntityOptions.
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    static Vec2 Centre(const app::EntityPtr& entity)
    {
        // A group of one is used for its bounding box; the middle of (-0.5, -0.5) and (0.5, 0.5)
        // is (0, 0).
        const math::BoundingBox2 box = GroupOf({entity})->CalcAABB();
        return (box.min + box.max) * 0.5f;
    }
    std::set<app::Entity*> Selected() const
    {
        // A set of plain pointers, so that comparisons do not depend on the order of selection.
        // The pointers do not keep the entities alive.
        std::set<app::Entity*> selected;
        for (const app::EntityPtr& entity : m_scene.m_selection->m_entities)
            selected.insert(entity.Get());
        return selected;
    }
    // The scene's entities but its default planes.
    app::EntityList Placed() const
    {
        // Keeps the scene's order, so tests can compare with an exact list.
        app::EntityList placed;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (!dynamic_cast<app::PlaneEntity*>(entity.Get()))
                placed.push_back(entity);
        return placed;
    }
    static util::StringList UndoNames() { return apptest::UndoNames(); }

    physics::Simulation& m_sim = *physics::Simulation::GetInstance();
    // Snapshots name the scene's objects.
    std::unique_ptr<apptest::PublishedSceneObjects> m_published;
};

TEST_F(EntityMenuTest, TheEntriesFollowTheKindsSelectedAndTheLevel)
{
    // Entries that open a submenu carry "..." after the translated text; the plain buttons do not.
    const String erase = T("Erase"), clone = T("Clone"), mirror = T("Mirror"),
                 noChain = T("NoChain"), selection = T("SelectionButton") + "...",
                 colour = T("ColorMenuButton") + "...", material = T("MaterialMenuButton") + "...",
                 water = T("WaterButton") + "...", spring = T("SpringMenuButton") + "...",
                 hinge = T("HingeMenuButton") + "...", tracer = T("TracerMenuButton") + "...",
                 laser = T("LaserPenMenuButton") + "...", info = T("EntInfoButton") + "...",
                 collision = T("CollisionMenuButton") + "...",
                 actions = T("FiniteGeomActionButton") + "...",
                 controller = T("FiniteGeomControllerButton") + "...",
                 csg = T("CSGMenuButton") + "...", script = T("ScriptMenuButton") + "...";
    // Functions and not lists, so that each row works on entities of its own.
    const auto box = [] { return app::EntityList{Box(Vec2(0, 0))}; };
    const auto keyed = []
    {
        const app::EntityPtr entity = Box(Vec2(0, 0));
        // A bound key brings in the key panel at level 1, where a box without keys has none.
        entity->m_buttonDestroy.SetKey('d');
        return app::EntityList{entity};
    };
    const auto linked = []
    {
        const app::EntityPtr entity = Box(Vec2(0, 0));
        // The temporary pointer is gone after this statement, so it is up to the entity to hold on
        // to its chain.
        app::ChainPtr(new app::Chain)->AddEntity(0, entity);
        return app::EntityList{entity};
    };
    const struct
    {
        const char* name;
        std::function<app::EntityList()> entities;
        bool water;
        int level;
        // The full list in menu order. For a box, level 2 adds info, collision and CSG, and level
        // 3 adds the controller, the script and the key panel. NoChain appears for a link at level
        // 2 but not at level 1.
        std::vector<String> entries;
    } rows[] = {
        {"water at 1",
         [] { return app::EntityList(); },
         true,
         1,
         {erase, clone, mirror, selection, water}},
        {"a box at 1", box, false, 1, {erase, clone, mirror, selection, colour, material, actions}},
        {"a box at 2",
         box,
         false,
         2,
         {erase, clone, mirror, selection, colour, material, info, collision, actions, csg}},
        {"a box at 3",
         box,
         false,
         3,
         {erase, clone, mirror, selection, colour, material, info, collision, actions, controller,
          csg, script, "keys"}},
        {"a spring and a hinge at 1",
         []
         {
             // Each kind in a mixed group adds its own submenu. Neither is a shape with a
             // material, so that entry is absent, as are the actions.
             return app::EntityList{app::EntityPtr(new app::SpringEntity(0.1f)),
                                    app::EntityPtr(new app::HingeEntity(0.1f))};
         },
         false,
         1,
         {erase, clone, mirror, selection, colour, spring, hinge}},
        {"a fixed joint at 1",
         [] { return app::EntityList{app::EntityPtr(new app::FixJointEntity(0.1f))}; },
         false,
         1,
         {erase, clone, mirror, selection, colour}},
        {"a tracer at 1",
         [] { return app::EntityList{app::EntityPtr(new app::TracerEntity(0.1f))}; },
         false,
         1,
         {erase, clone, mirror, selection, colour, tracer}},
        {"a laser pen at 2",
         [] { return app::EntityList{app::EntityPtr(new app::LaserPenEntity(0.1f))}; },
         false,
         2,
         {erase, clone, mirror, selection, colour, laser, info, collision}},
        {"a bound destroy key at 1",
         keyed,
         false,
         1,
         {erase, clone, mirror, selection, colour, material, actions, "keys"}},
        {"a chain link at 1",
         linked,
         false,
         1,
         {erase, clone, mirror, selection, colour, material, actions}},
        {"a chain link at 2",
         linked,
         false,
         2,
         {erase, clone, mirror, noChain, selection, colour, material, info, collision, actions,
          csg}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        const app::GroupPtr group = GroupOf(row.entities());
        // Water is kept in the group apart from its entities, so it has to be added separately.
        if (row.water)
            group->AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(0, 0), Vec2(0, 0))));
        EXPECT_EQ(row.entries, Entries(*MenuFor(group)));
    }
}

TEST_F(EntityMenuTest, AnEmptySelectionShowsTheBackgroundMenu)
{
    const gui::ComponentPtr context = MenuFor(app::GroupPtr(new app::Group(String())));
    ASSERT_EQ(1u, context->GetChildren().size());
    // The two menus are matched by their entry texts.
    EXPECT_EQ(EntryTexts(*BackgroundMenu()), EntryTexts(*context->GetChildren().at(0)));
}

// The menu of a selection of water alone opens at every level, with the key panel (which has
// no keys to show) at the advanced one, and its water submenu opens the selection's water
// window.
TEST_F(EntityMenuTest, AMenuOfWaterAloneOpensAtEveryLevel)
{
    const String erase = T("Erase"), clone = T("Clone"), mirror = T("Mirror"),
                 selection = T("SelectionButton") + "...", water = T("WaterButton") + "...",
                 info = T("EntInfoButton") + "...", script = T("ScriptMenuButton") + "...";
    const struct
    {
        int level;
        std::vector<String> entries;
    } rows[] = {
        {1, {erase, clone, mirror, selection, water}},
        {2, {erase, clone, mirror, selection, water, info}},
        {3, {erase, clone, mirror, selection, water, info, script, "keys"}},
    };
    const physics::ParticlePtr drop(new physics::Particle(Vec2(0, 0), Vec2(0, 0)));
    m_sim.AddParticle(drop);
    // The drop goes into the scene's own selection, because this test opens the real window, which
    // works from the selection and takes no group.
    m_scene.m_selection->AddParticle(drop);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.level);
        SetLevel(row.level);
        const auto opened = OpenEntityOptions();
        ASSERT_TRUE(opened.second);
        EXPECT_EQ(row.entries, Entries(*opened.second));
        const auto& menu =
            dynamic_cast<const app::MenuManager&>(*opened.second->GetChildren().at(0));
        // GetMenus leaves out the three plain buttons, so index 0 is the selection submenu and
        // index 1 the water one.
        const app::MenuPtr& waterMenu = menu.GetMenus().at(1);
        waterMenu->Open();
        const auto window = util::SharedPtrDynamicCast<app::Widget>(waterMenu->GetPopup());
        ASSERT_TRUE(window);
        EXPECT_EQ("WaterMenu", window->GetWidgetID());
        // The window works on a copy of the selection; the selection stays a user group.
        const app::GroupPtr copy = window->GetGroup();
        ASSERT_TRUE(copy);
        EXPECT_NE(m_scene.m_selection, copy);
        // The copy's name is the source's name with "_" added.
        EXPECT_EQ("selected_", copy->m_name);
        EXPECT_EQ(1u, copy->m_particles.size());
        EXPECT_TRUE(m_scene.m_selection->m_isUserGroup);
        Clear();
    }
}

// The buttons measure their icon and font; the submenus open the selection's windows.
TEST_F(EntityMenuTest, TheEntriesShowTheirIconsAndOpenTheGroupsWindows)
{
    // At level 3 a box has all nine submenus that are listed at the end.
    SetLevel(3);
    const app::GroupPtr group = GroupOf({Box(Vec2(0, 0))});
    const gui::ComponentPtr context = MenuFor(group);
    const auto& menu = dynamic_cast<const app::MenuManager&>(*context->GetChildren().at(0));
    // Erase, clone and mirror. Child 0 is the icon, with its fixed size of 16 by 16, and child 1
    // the text, whose width has to be larger than the icon's.
    for (size_t index : {0, 1, 2})
    {
        const app::IconButton& button = Button(menu, index);
        EXPECT_EQ(Vec2(16, 16), button.GetChildren().at(0)->GetOuterSize()) << index;
        EXPECT_GT(button.GetChildren().at(1)->GetSize().x, 16) << index;
        EXPECT_TRUE(button.GetTooltip()) << index;
    }
    EXPECT_TRUE(dynamic_cast<const app::CloneButton*>(menu.GetChildren().at(1).Get()));
    std::vector<String> windows;
    for (const app::MenuPtr& entry : menu.GetMenus())
    {
        entry->Open();
        const auto window = util::SharedPtrDynamicCast<app::Widget>(entry->GetPopup());
        ASSERT_TRUE(window);
        // The window's group is a new object that holds the same entity: members can come and go
        // in it without changing the caller's group, while a change to the entity shows in both.
        const app::GroupPtr copy = window->GetGroup();
        ASSERT_TRUE(copy);
        EXPECT_NE(group, copy);
        EXPECT_EQ(group->m_name + "_", copy->m_name);
        ASSERT_EQ(1u, copy->m_entities.size());
        EXPECT_EQ(*group->m_entities.begin(), *copy->m_entities.begin());
        windows.push_back(window->GetWidgetID());
    }
    EXPECT_EQ((std::vector<String>{"Selection", "ColorOptions", "MaterialOptions", "EntityInfo",
                                   "CollisionOptions", "FiniteGeomActions", "FiniteGeomController",
                                   "DirectCSGMenu", "ScriptMenu"}),
              windows);
}

// Two labels over two selectors, side by side, the selectors showing the chords' keys.
TEST_F(EntityMenuTest, TheKeyPanelShowsTheDestroyAndMirrorKeys)
{
    const app::EntityPtr first = Box(Vec2(0, 0)), second = Box(Vec2(2, 0));
    first->m_buttonMirror.SetKey('m');
    // Both boxes get the same key, so the one selector has a single chord to show for the group.
    second->m_buttonMirror.SetKey('m');
    const gui::ComponentPtr context = MenuFor(GroupOf({first, second}));
    // The panel is the last entry, a row with the column of labels first and the column of
    // selectors second.
    const gui::Component& row = *context->GetChildren().at(0)->GetChildren().back();
    ASSERT_EQ(2u, row.GetChildren().size());
    const gui::Component& labels = *row.GetChildren().at(0);
    const gui::Component& selectors = *row.GetChildren().at(1);
    ASSERT_EQ(2u, labels.GetChildren().size());
    ASSERT_EQ(2u, selectors.GetChildren().size());
    EXPECT_EQ(T("DestroyKey") + ": ", Text(*labels.GetChildren().at(0)));
    EXPECT_EQ(T("MirrorKey") + ": ", Text(*labels.GetChildren().at(1)));
    EXPECT_TRUE(labels.GetChildren().at(0)->GetTooltip());
    EXPECT_TRUE(dynamic_cast<const app::ButtonSelector*>(selectors.GetChildren().at(0).Get()));
    const String shown = first->m_buttonMirror.KeysToString();
    EXPECT_EQ(shown, Text(*selectors.GetChildren().at(1)));
    // The selectors start exactly where the labels end, margins included in the outer size.
    EXPECT_EQ(labels.GetPosition().x + labels.GetOuterSize().x, selectors.GetPosition().x);
    EXPECT_LT(labels.GetChildren().at(0)->GetPosition().y,
              labels.GetChildren().at(1)->GetPosition().y);
}

TEST_F(EntityMenuTest, CloningPutsASelectedCopyBesideTheGroupAsOneStep)
{
    const app::EntityPtr box = Added(Box(Vec2(0, 3), Vec2(10, 2)));
    app::GroupPtr group = GroupOf({box});
    // Measured before the clone, as the reference for the copy's place.
    const math::BoundingBox2 source = group->CalcAABB();
    // Started on purpose, so that the check below can see the clone stop it.
    m_sim.m_running->Set(true);
    EXPECT_TRUE(ClosesMenus([&] { app::CloneSelection(group); }));
    EXPECT_FALSE(m_sim.m_running.Get());
    ASSERT_EQ(2u, Placed().size());
    ASSERT_EQ(1u, m_scene.m_selection->m_entities.size());
    const app::EntityPtr copy = *m_scene.m_selection->m_entities.begin();
    EXPECT_NE(box, copy);
    const math::BoundingBox2 moved = GroupOf({copy})->CalcAABB();
    // The copy moves right by the box's width of 10, a gap of 0.5 and half of GetCentimeter(). Its
    // height does not change.
    const math::real dx = 10.5f + app::App::GetInstance()->GetCentimeter() / 2;
    EXPECT_NEAR(source.min.x + dx, moved.min.x, 1e-4f);
    EXPECT_NEAR(source.min.y, moved.min.y, 1e-4f);
    EXPECT_EQ(util::StringList{"UndoClone"}, UndoNames());
    // A single undo has to take the copy away and leave the original alone.
    app::Undoer::GetInstance()->Undo();
    EXPECT_EQ(app::EntityList{box}, Placed());
}

// The mirror replaces the shapes by mirrored ones: the boxes swap sides about the pivot.
TEST_F(EntityMenuTest, MirroringKeepsThePivotAndEveryHeight)
{
    Added(Box(Vec2(0, 0)));
    Added(Box(Vec2(3, 1)));
    app::GroupPtr group = GroupOf(Placed());
    // Taken before the mirror, since the expected places are worked out from it: a centre at x
    // goes to 2 * pivot.x - x. With a pivot at 1.5, the boxes at 0 and 3 end up at 3 and 0.
    const Vec2 pivot = group->CalcRotationCenter();
    EXPECT_TRUE(ClosesMenus([&] { app::MirrorSelection(group); }));
    std::set<std::pair<math::real, math::real>> centres;
    // The sets are compared exactly, so x is rounded to thousandths to drop the float error of the
    // mirroring. The heights are not rounded, as they have to stay exactly as they were.
    for (const app::EntityPtr& entity : Placed())
        centres.insert({std::round(Centre(entity).x * 1000) / 1000, Centre(entity).y});
    EXPECT_EQ((std::set<std::pair<math::real, math::real>>{{2 * pivot.x, 0}, {2 * pivot.x - 3, 1}}),
              centres);
    EXPECT_NEAR(pivot.x, GroupOf(Placed())->CalcRotationCenter().x, 1e-4f);
    // The same group goes in again and has to give a second step, although the first call replaced
    // the shapes in the scene.
    app::MirrorSelection(group);
    EXPECT_EQ((util::StringList{"UndoMirror", "UndoMirror"}), UndoNames());
}

// Whichever link is selected, the whole chain falls apart; the menus stay.
TEST_F(EntityMenuTest, DissolvingAChainFreesEveryLinkAndRemovesItsJoints)
{
    // Member 2 is the middle link, with neighbours on both sides, and member 0 is an end, from
    // which the rest lies in one direction.
    for (size_t picked : {2u, 0u})
    {
        SCOPED_TRACE(picked);
        // Removes the links left by the round before, which Placed() would count.
        m_scene.ClearScene();
        const app::EntityList members = AddedChain();
        app::GroupPtr group = GroupOf({members[picked]});
        EXPECT_FALSE(ClosesMenus([&] { app::DissolveChain(group); }));
        // The links stay in their order, and the hinges at 1 and 3 are gone from the scene.
        EXPECT_EQ((app::EntityList{members[0], members[2], members[4]}), Placed());
        // The list still holds the two removed hinges, so their m_chain can be read as well.
        for (const app::EntityPtr& member : members)
            EXPECT_FALSE(member->m_chain);
        // Only the newest name is checked, because the second round finds the first round's steps
        // in the history.
        EXPECT_EQ("UndoDissolveChain", UndoNames().back());
    }
}

TEST_F(EntityMenuTest, ErasingRecordsAStepOnlyForAGroupWithMembers)
{
    const physics::ParticlePtr drop(new physics::Particle(Vec2(0, 0), Vec2(0, 0)));
    m_sim.AddParticle(drop);
    app::GroupPtr water(new app::Group(String()));
    // Water alone counts as a member: the group has no entity, yet erasing it has to record a
    // step.
    water->AddParticle(drop);
    EXPECT_TRUE(ClosesMenus([&] { app::EraseSelection(water); }));
    EXPECT_EQ(util::StringList{"UndoErase"}, UndoNames());
    app::GroupPtr empty(new app::Group(String()));
    // An empty group closes the menus like the other, but the list below must still have its one
    // step.
    EXPECT_TRUE(ClosesMenus([&] { app::EraseSelection(empty); }));
    EXPECT_EQ(util::StringList{"UndoErase"}, UndoNames());
}

TEST_F(EntityMenuTest, SelectAlikeSelectsTheEqualEntitiesTheFilterShows)
{
    const app::EntityPtr red = Added(Box(Vec2(0, 0))), redToo = Added(Box(Vec2(2, 0))),
                         blue = Added(Box(Vec2(4, 0))), hidden = Added(Box(Vec2(6, 0)));
    math::Vec4 r(1, 0, 0, 1), b(0, 0, 1, 1);
    red->SetColor(r);
    redToo->SetColor(r);
    hidden->SetColor(r);
    blue->SetColor(b);
    // Set 2 shares no bit with the mask 1 below, so the filter hides this box although its colour
    // matches.
    GeomOf(hidden)->SetCollideSet(2);
    m_scene.m_filter.mask = 1;
    // Two members with different colours: red finds itself and redToo, blue finds only itself, and
    // the result is the union.
    app::GroupPtr group = GroupOf({blue, red});
    EXPECT_TRUE(ClosesMenus([&] { app::SelectAlike(group); }));
    // Back to the default filter, so that the second half does not depend on the mask.
    m_scene.m_filter = app::LayerFilter();
    EXPECT_EQ((std::set<app::Entity*>{red.Get(), redToo.Get(), blue.Get()}), Selected());
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());

    // Nothing alike: the selection and the menus stay.
    app::GroupPtr unmatched = GroupOf({Circle(Vec2(9, 0), 1)});
    // The circle was not added to the scene, so the search cannot even find the member itself.
    EXPECT_FALSE(ClosesMenus([&] { app::SelectAlike(unmatched); }));
    EXPECT_EQ((std::set<app::Entity*>{red.Get(), redToo.Get(), blue.Get()}), Selected());
}

// Whatever shortcut the walk takes, the result is that of comparing every candidate with every
// member: kinds mixed (a circle may compare alike to a box), other attributes apart, NaN colours.
TEST_F(EntityMenuTest, SelectAlikeFindsWhatTheFullComparisonFinds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second and third colours differ in alpha alone. NaN is equal to nothing, itself
    // included, so a shortcut that looks colours up cannot treat the last one like the others.
    const math::Vec4 palette[] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0.5f}, {nan, 0, 0, 1}};
    app::EntityList all;
    // Kind, colour and friction change with periods 3, 4 and 5, which share no factor, so the
    // attributes mix. For example, i = 15 is a circle with colour 105 % 4 = 1 and friction 0.9.
    for (int i = 0; i < 24; ++i)
    {
        const Vec2 at(math::real(2 * i), 0);
        app::EntityPtr entity = i % 3 == 0 ? Circle(at, 0.5f) : Box(at);
        math::Vec4 colour = palette[(i * 7) % 4];
        entity->SetColor(colour);
        if (i % 5 == 0)
            entity->FindVariable("friction")->SetValue(script::ToObject(0.9f));
        all.push_back(Added(entity));
    }
    // Members 7, 11 and 19 are boxes of the same colour, none with the changed friction, so they
    // cover members that repeat each other. Member 9 is a circle with the NaN colour.
    for (const std::vector<size_t>& picked :
         std::vector<std::vector<size_t>>{{0}, {1, 2}, {3, 4, 5, 6}, {7, 11, 19}, {9}})
    {
        app::EntityList members;
        for (size_t index : picked)
            members.push_back(all[index]);
        std::set<app::Entity*> expected;
        // The slow reference: a similarity of 0 means alike. The member is the one asked about the
        // candidate, and a search has to ask in that direction to be sure of the same answer.
        for (const app::EntityPtr& candidate : all)
            for (const app::EntityPtr& member : members)
                if (member->Similarity(candidate.Get()) == 0)
                    expected.insert(candidate.Get());
        // SelectAlike leaves the selection alone when nothing matches, so without this an empty
        // result would show the entities of the round before.
        m_scene.Select(app::GroupPtr(new app::Group(String())));
        app::GroupPtr group = GroupOf(members);
        app::SelectAlike(group);
        EXPECT_EQ(expected, Selected()) << "members " << ::testing::PrintToString(picked);
    }
}

// Water in the group brings every particle of the world, selected or not.
TEST_F(EntityMenuTest, SelectAlikeWithWaterSelectsAllWater)
{
    std::vector<physics::ParticlePtr> drops;
    for (int i = 0; i < 3; ++i)
    {
        drops.emplace_back(new physics::Particle(Vec2(math::real(i), 0), Vec2(0, 0)));
        m_sim.AddParticle(drops.back());
    }
    app::GroupPtr group(new app::Group(String()));
    // Only the first drop is in the group; the other two are known to the simulation alone.
    group->AddParticle(drops[0]);
    app::SelectAlike(group);
    EXPECT_EQ(3u, m_scene.m_selection->m_particles.size());
}

TEST_F(EntityMenuTest, UseAsChainTakesOnlyALinkAndSelectsTheChainTool)
{
    SetLevel(2);
    const app::EntityPtr box = Added(Box(Vec2(0, 0)));
    // A hinge on each side ties the box to the world, which gives the group below the two joints
    // of a link.
    const app::EntityPtr left = AddedHinge(box, World(), Vec2(-0.4f, 0));
    const app::EntityPtr right = AddedHinge(box, World(), Vec2(0.4f, 0));
    app::Tools& tools = *app::Tools::GetInstance();
    const app::ToolPtr before = tools.GetActiveTool();
    // The hinges are in the scene but not in this group. A box without its joints in the group is
    // not taken, and neither the tool nor the template changes.
    app::GroupPtr lone = GroupOf({box});
    EXPECT_FALSE(ClosesMenus([&] { app::UseSelectionAsChain(lone); }));
    EXPECT_EQ(before, tools.GetActiveTool());
    EXPECT_FALSE(tools.GetChainTool()->m_template);

    app::GroupPtr link = GroupOf({left, box, right});
    const std::vector<String> entries = Entries(*MenuFor(link));
    // At level 2 the entry appears for this group, at the end of the menu.
    EXPECT_EQ(T("UseAsChain"), entries.back());
    EXPECT_TRUE(ClosesMenus([&] { app::UseSelectionAsChain(link); }));
    EXPECT_EQ(app::ToolPtr(tools.GetChainTool().Get()), tools.GetActiveTool());
    ASSERT_TRUE(tools.GetChainTool()->m_template);
    // Three entities were handed in, but one is left in the template's group.
    EXPECT_EQ(1u, tools.GetChainTool()->m_template->m_group->m_entities.size());
}

TEST_F(EntityMenuTest, TheGroupPredicatesCompareUserGroupsWithTheSelection)
{
    const app::EntityPtr a = Added(Box(Vec2(0, 0))), b = Added(Box(Vec2(2, 0))),
                         c = Added(Box(Vec2(4, 0)));
    const app::GroupPtr user = GroupOf({a, b});
    m_scene.AddGroup(user);
    const app::GroupPtr scratch = GroupOf({c});
    // Cleared before the group is added, so that the scene holds one user group and one working
    // group.
    scratch->m_isUserGroup = false;
    m_scene.AddGroup(scratch);
    const struct
    {
        const char* name;
        app::EntityList selected;
        // True only when the selection has exactly the members of the user group, neither fewer
        // nor more.
        bool whole;
        // One shared member is enough: {a, b, c} counts although c belongs to no user group.
        bool inGroup;
    } rows[] = {
        {"the user group", {a, b}, true, true},
        {"part of it", {a}, false, true},
        {"more than it", {a, b, c}, false, true},
        {"only a working group's member", {c}, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The predicates take no argument and read the scene's selection, so it has to be set
        // first.
        m_scene.Select(GroupOf(row.selected));
        EXPECT_EQ(row.whole, app::IsWholeGroup());
        EXPECT_EQ(row.inGroup, app::SelectionInUserGroup());
    }
}

} // namespace
