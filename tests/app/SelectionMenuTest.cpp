/*
 * Checks the menu that app::MakeSelectionMenu builds for a group of selected entities and water
 * drops: which entries it offers, how they look and what a click on them does. The fixture copies
 * the icon pictures, creates shapes and drops, selects them through the scene and finds the
 * entries by their text. A test sets the level and the selection, builds the menu, clicks entries
 * and reads the result back from the scene, the camera, the simulation or the GUI. Drops live in
 * the simulation and not in the scene, so they are cleared separately, and the camera variable
 * that a click toggles is reset in the tear-down.
 */
#include "ContextMenuFixture.h"

#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Chain.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/SelectionMenu.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "app/widgets/Window.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Checkbox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// The selection menu over the scene's selection, with the pictures of its entries.
class SelectionMenuTest : public apptest::ContextMenuTest
{
protected:
    // The inherited set-up runs before the inherited WorkDir() and Files() are used.
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        const String textures = WorkDir() + "data/textures/";
        // Each picture is read from the source tree on disk and written under the same name below
        // the work directory, so "save" becomes data/textures/save.png there. The icon test
        // measures entries against these pictures.
        for (const char* picture : {"save", "polygon", "box", "circle", "plane", "hinge",
                                    "tool_fixjoint", "tool_spring", "tool_tracer", "tool_laserpen"})
            Files()->WriteTextFile(
                textures + picture + ".png",
                testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/") + picture +
                                          ".png"));
    }
    // Runs before the base tear-down because it still works on the scene's camera and the
    // simulation.
    void TearDown() override
    {
        m_sim.ClearParticles();
        // The follow test flips this variable by clicking its check box and does not put it back
        // itself.
        m_scene.GetCamera().FindVariable("trackRotation")->ResetToDefault();
        ContextMenuTest::TearDown();
    }

    // Only creates the entity. A test that wants it found in the scene has to pass it through
    // Added as well.
    static app::EntityPtr Box(Vec2 position)
    {
        return app::EntityPtr(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), position))));
    }
    static app::EntityPtr Circle(Vec2 position)
    {
        return app::EntityPtr(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, position))));
    }
    // Hands the same pointer back, so that a new entity can be added to the scene inside an
    // initializer list.
    app::EntityPtr Added(const app::EntityPtr& entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
    // Returns the pointer given to the simulation, by which a test can remove the drop later or
    // look for it in a selection.
    physics::ParticlePtr AddedDrop(Vec2 position)
    {
        const physics::ParticlePtr drop(new physics::Particle(position, Vec2(0, 0)));
        m_sim.AddParticle(drop);
        return drop;
    }
    // The group is new and has an empty name. The scene does not know it until it is passed to
    // AddGroup or Select.
    static app::GroupPtr GroupOf(const app::EntityList& entities)
    {
        const app::GroupPtr group(new app::Group(String()));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    // The selection, the group the menu is built for, made to hold the members.
    app::GroupPtr Selecting(const app::EntityList& entities,
                            const std::vector<physics::ParticlePtr>& drops = {})
    {
        const app::GroupPtr group = GroupOf(entities);
        for (const physics::ParticlePtr& drop : drops)
            group->AddParticle(drop);
        // Entities and drops travel in one group, so a selection of water alone is a group without
        // entities.
        m_scene.Select(group);
        // The scene's own selection is returned and not the local group, so the menu is built for
        // the object the scene keeps.
        return m_scene.m_selection;
    }
    // The cast to MenuManager is needed for GetMenus(), through which KindList finds its list. A
    // result of another type is recorded as a failure here.
    static app::MenuManagerPtr MenuFor(const app::GroupPtr& group)
    {
        const app::MenuManagerPtr menu =
            util::SharedPtrDynamicCast<app::MenuManager>(app::MakeSelectionMenu(group));
        EXPECT_TRUE(menu);
        return menu;
    }
    // Goes through the GUI variable "level", which decides how much the menu offers: for two plain
    // boxes the table below expects four entries at 1, seven at 2 and nine at 3. The tests set it
    // before they build the menu.
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    // An entry's text: a check box's label, else the text of a button or a menu.
    static String Label(const gui::Component& entry)
    {
        // A check box is tried first because its text sits in a label of its own; everything else
        // goes to EntryText.
        if (const auto* box = dynamic_cast<const gui::Checkbox*>(&entry))
            return box->GetLabel()->GetText();
        return EntryText(entry);
    }
    // Keeps the order of the children, so comparing the result with an expected list also catches
    // swapped, doubled or missing entries.
    static std::vector<String> Labels(const gui::Component& menu)
    {
        std::vector<String> labels;
        for (const gui::ComponentPtr& entry : menu.GetChildren())
            labels.push_back(Label(*entry));
        return labels;
    }
    // The select-by-kind list, null without one.
    static gui::ComponentPtr KindList(const app::MenuManager& menu)
    {
        // The list is the pop-up of the first sub-menu. The empty test has to come first, since a
        // selection of one ungrouped kind has no sub-menu to index.
        return menu.GetMenus().empty() ? gui::ComponentPtr() : menu.GetMenus().at(0)->GetPopup();
    }
    // Gives the first entry with the text, as the type asked for. The cast is to a reference, so
    // an entry of another type throws std::bad_cast instead of yielding null. The default type is
    // enough for a plain Click().
    template <class Entry = gui::AbstractButton>
    static Entry& Find(const gui::Component& menu, const String& label)
    {
        for (const gui::ComponentPtr& entry : menu.GetChildren())
            if (Label(*entry) == label)
                return dynamic_cast<Entry&>(*entry);
        // The failure names the missing text; the exception then ends the test, as there is no
        // entry a reference could be returned to.
        ADD_FAILURE() << "no entry " << label;
        throw std::runtime_error("no entry");
    }
    // Entities only, as a set of addresses, so the order of the selection does not matter. With
    // nothing but water selected it is empty.
    std::set<app::Entity*> Selected() const
    {
        std::set<app::Entity*> selected;
        for (const app::EntityPtr& entity : m_scene.m_selection->m_entities)
            selected.insert(entity.Get());
        return selected;
    }

    // Works for any container whose find takes the member, here the entity and particle containers
    // of groups.
    template <class Set, class Member> static bool Holds(const Set& set, const Member& member)
    {
        return set.find(member) != set.end();
    }

    physics::Simulation& m_sim = *physics::Simulation::GetInstance();
};

// Every row builds a scene, a selection and a level, then compares both the menu and its kind list
// entry by entry. The rows at level 2 show the rules: the list appears for two kinds or for a
// member of a user group, "Group" needs two entities that do not already form one user group, and
// "Ungroup" needs a user group among several selected entities.
TEST_F(SelectionMenuTest, TheEntriesFollowTheSelectionItsGroupsAndTheLevel)
{
    const String save = T("SaveVexoletButton") + "...", select = T("SelectMenuButton") + "...",
                 alike = T("SelectAlike"), invert = T("InvertSelection"), back = T("MoveToBack"),
                 front = T("MoveToFront"), group = T("Group"), ungroup = T("Ungroup"),
                 follow = T("FollowObject"), track = T("TrackRotation"),
                 gravity = T("GravityGroup");
    // The rows hold functions and not entities, so each row gets fresh ones after the scene was
    // cleared.
    const auto boxes = [] { return app::EntityList{Box(Vec2(0, 0)), Box(Vec2(2, 0))}; };
    const auto everyKind = []
    {
        // This circle belongs to a chain, which accounts for the SelectChain button at the end of
        // the expected kinds, beside SelectCircle for the circles as such.
        const app::EntityPtr linked = Circle(Vec2(4, 0));
        app::ChainPtr(new app::Chain)->AddEntity(0, linked);
        return app::EntityList{
            app::EntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(0, 0, 1, 1))),
            Box(Vec2(0, 0)),
            Circle(Vec2(2, 0)),
            app::EntityPtr(new app::PlaneEntity(
                util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, 0))))),
            app::EntityPtr(new app::HingeEntity(0.1f)),
            app::EntityPtr(new app::FixJointEntity(0.1f)),
            app::EntityPtr(new app::SpringEntity(0.1f)),
            app::EntityPtr(new app::TracerEntity(0.1f)),
            app::EntityPtr(new app::LaserPenEntity(0.1f)),
            linked};
    };
    // Groups of the scene by the indices of their members, user groups or working ones.
    struct SceneGroup
    {
        // Indices into the row's entities: {0, 1} groups both boxes, {0} leaves the second one
        // ungrouped.
        std::vector<size_t> members;
        bool user;
    };
    const struct
    {
        const char* name;
        std::function<app::EntityList()> entities;
        // Number of water drops that are created and selected together with the entities.
        int drops;
        std::vector<SceneGroup> groups;
        int level;
        std::vector<String> entries;
        // The kind list's buttons from top to bottom, left empty where no list is expected.
        std::vector<String> list;
    } rows[] = {
        {"two boxes at 1", boxes, 0, {}, 1, {save, back, front, follow}, {}},
        {"two boxes at 2", boxes, 0, {}, 2, {save, alike, invert, back, front, group, follow}, {}},
        {"two boxes at 3",
         boxes,
         0,
         {},
         3,
         {save, alike, invert, back, front, group, follow, track, gravity},
         {}},
        {"two boxes in a working group at 2",
         boxes,
         0,
         {{{0, 1}, false}},
         2,
         {save, alike, invert, back, front, group, follow},
         {}},
        {"a box and a circle at 2",
         [] {
             return app::EntityList{Box(Vec2(0, 0)), Circle(Vec2(2, 0))};
         },
         0,
         {},
         2,
         {save, select, alike, invert, back, front, group, follow},
         {T("SelectBox"), T("SelectCircle")}},
        {"two boxes forming a user group at 2",
         boxes,
         0,
         {{{0, 1}, true}},
         2,
         {save, select, alike, invert, back, front, ungroup, follow},
         {T("SelectBox")}},
        {"two boxes, one of them in a user group, at 2",
         boxes,
         0,
         {{{0}, true}},
         2,
         {save, select, alike, invert, back, front, group, ungroup, follow},
         {T("SelectBox")}},
        {"one box in a user group at 2",
         [] { return app::EntityList{Box(Vec2(0, 0))}; },
         0,
         {{{0}, true}},
         2,
         {save, select, alike, invert, back, front, follow},
         {T("SelectBox")}},
        {"water at 1", [] { return app::EntityList(); }, 2, {}, 1, {save}, {}},
        {"water at 3", [] { return app::EntityList(); }, 2, {}, 3, {save, alike, invert}, {}},
        {"a box and water at 2",
         [] { return app::EntityList{Box(Vec2(0, 0))}; },
         1,
         {},
         2,
         {save, select, alike, invert, back, front, follow},
         {T("SelectBox"), T("SelectWater")}},
        {"every kind and water at 3",
         everyKind,
         1,
         {},
         3,
         {save, select, alike, invert, back, front, group, follow, track, gravity},
         {T("SelectPoly"), T("SelectBox"), T("SelectCircle"), T("SelectPlane"), T("SelectHinge"),
          T("SelectFix"), T("SelectSpring"), T("SelectTracer"), T("SelectLaserPen"),
          T("SelectChain"), T("SelectWater")}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_scene.ClearScene();
        SetLevel(row.level);
        // The entities are not passed to AddEntity here: the expected entries follow from the
        // selection, the groups and the level alone.
        const app::EntityList entities = row.entities();
        for (const SceneGroup& sceneGroup : row.groups)
        {
            app::EntityList members;
            for (size_t index : sceneGroup.members)
                members.push_back(entities.at(index));
            const app::GroupPtr user = GroupOf(members);
            // The flag alone separates two of the rows: the same pair of boxes gives "Ungroup" and
            // a kind list with true, but "Group" and no list with false.
            user->m_isUserGroup = sceneGroup.user;
            m_scene.AddGroup(user);
        }
        std::vector<physics::ParticlePtr> drops;
        // The drops stand side by side at height 5: (0, 5), (1, 5).
        for (int i = 0; i < row.drops; ++i)
            drops.push_back(AddedDrop(Vec2(math::real(i), 5)));
        const app::MenuManagerPtr menu = MenuFor(Selecting(entities, drops));
        EXPECT_EQ(row.entries, Labels(*menu));
        const gui::ComponentPtr list = KindList(*menu);
        // A missing list is compared as an empty one, so one expectation serves rows with and
        // without a list.
        EXPECT_EQ(row.list, list ? Labels(*list) : std::vector<String>());
        // ClearScene at the head of the next row is not relied on for the drops, which belong to
        // the simulation.
        m_sim.ClearParticles();
    }
}

// Icons take their picture's size and labels their font's; the list stands in a window's
// border, sized to its buttons, which explain nothing.
TEST_F(SelectionMenuTest, TheEntriesAndTheListShowTheirIconsAndTooltips)
{
    // Level 3 brings the check boxes into the menu, and a box together with a circle brings the
    // kind list, so all sorts of entries are looked at.
    SetLevel(3);
    const app::MenuManagerPtr menu =
        MenuFor(Selecting({Added(Box(Vec2(0, 0))), Added(Circle(Vec2(2, 0)))}));
    for (const gui::ComponentPtr& entry : menu->GetChildren())
    {
        SCOPED_TRACE(Label(*entry));
        EXPECT_TRUE(entry->GetTooltip());
        // Check boxes are held to a tooltip only; the icon size is not asked of them.
        if (dynamic_cast<const gui::Checkbox*>(entry.Get()))
            continue;
        // A menu's icon, label and arrow stand in a row of their own.
        const gui::Component& row =
            dynamic_cast<const app::Menu*>(entry.Get()) ? *entry->GetChildren().at(0) : *entry;
        EXPECT_EQ(Vec2(16, 16), row.GetChildren().at(0)->GetOuterSize());
    }
    const gui::ComponentPtr list = KindList(*menu);
    ASSERT_TRUE(list);
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetWindowBorder(), list->GetBorder());
    // One button for the box and one for the circle.
    ASSERT_EQ(2u, list->GetChildren().size());
    for (const gui::ComponentPtr& button : list->GetChildren())
    {
        SCOPED_TRACE(Label(*button));
        EXPECT_TRUE(dynamic_cast<const app::IconButton*>(button.Get()));
        EXPECT_FALSE(button->GetTooltip());
        EXPECT_EQ(Vec2(16, 16), button->GetChildren().at(0)->GetOuterSize());
        // Child 0 is the icon and child 1 the label. A label wider than 16 shows that it was
        // measured by its text and not left at the icon's width.
        EXPECT_GT(button->GetChildren().at(1)->GetSize().x, 16);
        EXPECT_GE(list->GetSize().x, button->GetOuterSize().x);
    }
    // Two buttons below each other, each with an icon 16 high, need at least 32.
    EXPECT_GE(list->GetSize().y, 32);

    const app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    // The menu must also be reachable as a widget by this name; the next test finds the same name
    // as the ID of the opened window.
    EXPECT_TRUE(factory.HasMaker("Selection"));
    EXPECT_EQ(0, factory.GetFlags("Selection"));
}

// A right click on the selection opens the entity menu, whose "Select" entry opens this
// menu for the selection; a kind's button narrows the selection.
TEST_F(SelectionMenuTest, TheEntityMenuOpensItForTheSelectionAndAKindNarrowsIt)
{
    const app::EntityPtr box = Added(Box(Vec2(0, 0))), wheel = Added(Circle(Vec2(3, 0)));
    Selecting({box, wheel});
    // Clicks arrive in GUI coordinates, so the box's place in the world, the origin, is mapped
    // through the camera first.
    const Vec2 onBox = math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), Vec2(0, 0));
    GUI().OnClick(input::ClickEvent(onBox, input::Key::MOUSE_RIGHT, 1));
    const app::WidgetPtr options = GUI().FindWidget("EntityOptions");
    ASSERT_TRUE(options);
    const auto& entityMenu =
        dynamic_cast<const app::MenuManager&>(*options->GetBody()->GetChildren().at(0));
    auto& entry = Find<app::Menu>(entityMenu, T("SelectionButton") + "...");
    // The pop-up is fetched after the entry was opened, unlike the kind list, which the tests read
    // from a menu they never open.
    entry.Open();
    const auto window = util::SharedPtrDynamicCast<app::Widget>(entry.GetPopup());
    ASSERT_TRUE(window);
    EXPECT_EQ("Selection", window->GetWidgetID());
    ASSERT_TRUE(window->GetGroup());
    // The window is bound to the whole selection of two entities and not just to the box under the
    // pointer.
    EXPECT_EQ("selected_", window->GetGroup()->m_name);
    EXPECT_EQ(2u, window->GetGroup()->m_entities.size());
    const auto& menu = dynamic_cast<const app::MenuManager&>(*window->GetBody());
    EXPECT_EQ(T("SaveVexoletButton") + "...", Label(*menu.GetChildren().at(0)));

    const gui::ComponentPtr list = KindList(menu);
    ASSERT_TRUE(list);
    Find(*list, T("SelectCircle")).Click();
    EXPECT_EQ(std::set<app::Entity*>{wheel.Get()}, Selected());
    EXPECT_TRUE(GUI().FindWidget("EntityOptions"));
}

// The kinds select from the members at build time that are still in the scene; water from
// the drops at build time that the simulation still holds.
TEST_F(SelectionMenuTest, SelectingAKindUsesTheMembersAtBuildTime)
{
    // One entity for each case: another kind, a circle that stays and a circle that leaves the
    // scene after the menu is built. The two drops repeat the last two cases for water.
    const app::EntityPtr box = Added(Box(Vec2(0, 0))), kept = Added(Circle(Vec2(2, 0))),
                         erased = Added(Circle(Vec2(4, 0)));
    const physics::ParticlePtr drop = AddedDrop(Vec2(0, 5)), gone = AddedDrop(Vec2(1, 5));
    const app::MenuManagerPtr menu = MenuFor(Selecting({box, kept, erased}, {drop, gone}));
    m_scene.RemoveEntity(erased);
    m_sim.RemoveParticle(gone);
    // This circle is in the scene and selected, but the menu was built before it existed, so a
    // click must not pick it.
    const app::EntityPtr later = Added(Circle(Vec2(6, 0)));
    Selecting({later});
    const gui::ComponentPtr list = KindList(*menu);
    ASSERT_TRUE(list);

    // Closed beforehand, so that finding it after the click proves that the click opened it.
    GUI().CloseWidget("EntityOptions");
    Find(*list, T("SelectCircle")).Click();
    EXPECT_EQ(std::set<app::Entity*>{kept.Get()}, Selected());
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());
    EXPECT_TRUE(GUI().FindWidget("EntityOptions")) << "the context menu shows the new selection";

    Find(*list, T("SelectWater")).Click();
    // Choosing water replaces the circle selected by the previous click instead of adding to it.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(1u, m_scene.m_selection->m_particles.size());
    EXPECT_TRUE(Holds(m_scene.m_selection->m_particles, drop));
}

// "TrackRotation" is usable only while the view follows; both check boxes show the roles'
// groups as they are.
TEST_F(SelectionMenuTest, FollowingAndGravitySetTheRolesOfTheSelectedEntities)
{
    SetLevel(3);
    const app::GroupPtr members = AddedBoxGroup();
    // Just one member of the added group is selected, so the roles are checked for this box.
    const app::EntityPtr box = *members->m_entities.begin();
    const app::MenuManagerPtr menu = MenuFor(Selecting({box}));
    auto& follow = Find<app::FollowObjectCheckbox>(*menu, T("FollowObject"));
    auto& track = Find<app::DependantCheckbox>(*menu, T("TrackRotation"));
    auto& gravity = Find<app::GravityGroupCheckbox>(*menu, T("GravityGroup"));
    app::Camera& camera = m_scene.GetCamera();
    EXPECT_EQ(gui::Checkbox::Off, follow.GetState());
    EXPECT_FALSE(track.m_enabled);

    follow.Click();
    EXPECT_EQ(gui::Checkbox::On, follow.GetState());
    ASSERT_TRUE(camera.GetTrackedGroup());
    EXPECT_TRUE(Holds(camera.GetTrackedGroup()->m_entities, box));
    EXPECT_TRUE(track.m_enabled);
    // Taken once the box is followed, so the differences below come from moving the box alone.
    const Vec2 pan = camera.GetPan();
    physics::GeomPtr geom = dynamic_cast<app::GeomEntity&>(*box).GetGeom();
    // The shape is moved directly by (2, 1) without a simulation step; the next camera update has
    // to shift the pan by the same amount.
    geom->m_pos += Vec2(2, 1);
    camera.Update(0.01f);
    EXPECT_NEAR(pan.x + 2, camera.GetPan().x, 1e-4f);
    EXPECT_NEAR(pan.y + 1, camera.GetPan().y, 1e-4f);
    const auto trackRotation =
        util::SharedPtrDynamicCast<script::TAttrib<bool>>(camera.FindVariable("trackRotation"));
    // The starting value is remembered rather than assumed; the click must turn it into its
    // opposite.
    const bool turning = trackRotation->Get();
    track.Click();
    EXPECT_EQ(!turning, trackRotation->Get());

    follow.Click();
    EXPECT_FALSE(camera.GetTrackedGroup());
    EXPECT_FALSE(track.m_enabled);
    // Still followed, the pan would reach pan.x + 4 after this second move; it has to stay at
    // pan.x + 2.
    geom->m_pos += Vec2(2, 1);
    camera.Update(0.01f);
    EXPECT_NEAR(pan.x + 2, camera.GetPan().x, 1e-4f) << "no longer followed";

    // Followed from elsewhere: the check box shows it in the next frame.
    camera.SetTrackedGroup(GroupOf({box}));
    // The tracked group is a new one that merely holds the box, so the check box has to go by the
    // members and not by a group it set itself.
    follow.Update(0);
    EXPECT_EQ(gui::Checkbox::On, follow.GetState());
    EXPECT_TRUE(track.m_enabled);

    gravity.Click();
    EXPECT_EQ(gui::Checkbox::On, gravity.GetState());
    ASSERT_TRUE(m_scene.GetGravityGroup());
    EXPECT_TRUE(Holds(m_scene.GetGravityGroup()->m_entities, box));
    // A second click releases the role again, which leaves the scene without a gravity group.
    gravity.Click();
    EXPECT_FALSE(m_scene.GetGravityGroup());
    EXPECT_EQ(gui::Checkbox::Off, gravity.GetState());

    // With its entities gone from the scene a check box sets nothing.
    camera.SetTrackedGroup(app::GroupPtr());
    m_scene.RemoveEntity(box);
    // Both roles are empty at this point, so a group set by either click would show up in the
    // checks below.
    follow.Click();
    gravity.Click();
    EXPECT_FALSE(camera.GetTrackedGroup());
    EXPECT_FALSE(m_scene.GetGravityGroup());
    EXPECT_EQ(gui::Checkbox::Off, follow.GetState());
}

// The pointer is put at (10, 10) for the click and the window is expected at (12, 10), two units
// to its right. It has to be the only pop-up.
TEST_F(SelectionMenuTest, SaveOpensTheVexoletDialogBesideThePointer)
{
    const app::MenuManagerPtr menu = MenuFor(Selecting({Added(Box(Vec2(0, 0)))}));
    input::Input& input = *input::Input::GetInstance();
    // The pointer position belongs to a shared input object. It is saved here and put back right
    // after the click, before an assertion can leave the test early.
    const Vec2 mouse = input.GetMousePos();
    input.OnMouseMove(input::MouseMoveEvent(Vec2(10, 10), Vec2()));
    Find(*menu, T("SaveVexoletButton") + "...").Click();
    input.OnMouseMove(input::MouseMoveEvent(mouse, Vec2()));
    const auto& popups = GUI().GetPopupLayer()->GetChildren();
    ASSERT_EQ(1u, popups.size());
    const auto& window = dynamic_cast<const app::Window&>(*popups.at(0));
    EXPECT_EQ(T("SaveVexoletMenu"), window.GetTitle());
    EXPECT_EQ(Vec2(12, 10), window.GetPosition());
}

} // namespace
