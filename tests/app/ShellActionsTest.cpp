/*
 * Exercises the application's GUI and undoable commands from the outside: a key starts the
 * simulation, free functions group and ungroup the selection, and clicks select entities. Each
 * test builds boxes or particles in the shared scene, sets the selection directly, triggers one
 * action and then reads the scene, the undo names and the tool's log. The fixture's logging tool
 * is active throughout, so a click can be checked both for its effect and for having reached the
 * tool. The undo names are compared as whole lists, so a step too many fails just like a missing
 * one.
 */
#include "HeldKeys.h"
#include "ShellFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "app/undo/GroupSelection.h"
#include "app/undo/SimStart.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// A window that takes every click.
class ClickTaker : public gui::Component
{
public:
    ClickTaker() : gui::Component(gui::LayoutPtr()) {}
    void OnClick(const input::ClickEvent& event) override { event.SetHandled(true); }
};

// Adds two helpers to the shell fixture: one finds groups by comparing against an earlier copy of
// the scene's set, the other turns world positions into the GUI coordinates that click events
// carry.
class ShellActionsTest : public apptest::ShellTest
{
protected:
    // The scene's groups that were not there before.
    std::vector<app::GroupPtr> NewGroups(const app::GroupSet& before) const
    {
        // Groups are told apart by pointer, so a new group counts even when its members equal
        // those of an old one.
        std::vector<app::GroupPtr> added;
        for (const app::GroupPtr& group : m_scene.m_groups)
            if (before.find(group) == before.end())
                added.push_back(group);
        return added;
    }
    Vec2 GUIOf(const Vec2& world) const
    {
        return math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world);
    }
};

// An undone start puts the scene back at the moment of the start and stops; a redone one
// starts again from there. A start while running changes nothing and tells no one.
TEST_F(ShellActionsTest, AStartUndoesToItsMomentAndRedoesFromIt)
{
    const auto box = AddedBox(Vec2(0, 5));
    // Copied by value before the key is sent, because the simulation moves the geometry itself and
    // the undo is measured against this position.
    const Vec2 start = box->GetGeom()->m_pos;
    input::KeyEvent space(' ', ' ', true, Vec2());
    m_gui.OnKey(space);
    // The event stays unhandled although the key has started the simulation, so the return state
    // of the event says nothing about whether it worked.
    EXPECT_FALSE(space.handled);
    EXPECT_TRUE(m_sim.m_running.Get());
    EXPECT_EQ(util::StringList{"UndoSimStart"}, apptest::UndoNames());
    // Fifty steps of 0.02 make one second of simulated time, enough for the box to drop by more
    // than one unit.
    for (int frame = 0; frame < 50; ++frame)
    {
        m_scene.Update(0.02f);
        m_sim.Update(0.02f);
    }
    EXPECT_LT(box->GetGeom()->m_pos.y, start.y - 1) << "a second of falling";

    app::Undoer::GetInstance()->Undo();
    EXPECT_EQ(start, box->GetGeom()->m_pos);
    EXPECT_FALSE(m_sim.m_running.Get());
    // These steps run while the simulation is stopped; the redo afterwards must still find the box
    // at its starting position.
    for (int frame = 0; frame < 5; ++frame)
        m_sim.Update(0.02f);
    app::Undoer::GetInstance()->Redo();
    EXPECT_EQ(start, box->GetGeom()->m_pos);
    EXPECT_TRUE(m_sim.m_running.Get());

    // Attached only after the redo, so the change to running made there is not counted and any
    // call comes from the second start.
    const util::SharedPtr<apptest::Counter> changes(new apptest::Counter);
    m_sim.m_running->AddCallback(changes->Callback());
    app::SimStart again;
    again.Do();
    EXPECT_EQ(0, changes->calls);
    EXPECT_EQ("UndoSimStart", again.GetName());
}

// Each grouping adds one more group of the selected entities, the water left out, and opens
// the entity options; water alone makes none and records nothing.
TEST_F(ShellActionsTest, GroupingAddsAGroupOfTheSelectedEntitiesEachTime)
{
    const auto a = AddedBox(Vec2(0, 0));
    const auto b = AddedBox(Vec2(3, 0));
    const physics::ParticlePtr drop = MakeParticle(Vec2(6, 0));
    m_sim.AddParticle(drop);
    Select({}, {drop});
    // A copy of the set, taken before any grouping; all later comparisons go against it, including
    // the one after two successful groupings.
    const app::GroupSet before = m_scene.m_groups;
    EXPECT_FALSE(app::GroupSelection()) << "water alone";
    EXPECT_TRUE(apptest::UndoNames().empty());
    EXPECT_TRUE(NewGroups(before).empty());
    Select({}, {});
    EXPECT_FALSE(app::GroupSelection()) << "nothing";

    // The drop is selected along with the boxes to show that water is left out of a mixed
    // selection instead of making the grouping fail.
    Select({a, b}, {drop});
    EXPECT_TRUE(app::GroupSelection());
    EXPECT_TRUE(app::GroupSelection());
    const std::vector<app::GroupPtr> added = NewGroups(before);
    ASSERT_EQ(2u, added.size());
    for (const app::GroupPtr& group : added)
    {
        // Both groups hold the same two boxes: the second call neither reuses the first group nor
        // moves its members out.
        EXPECT_EQ((std::set<app::Entity*>{a.Get(), b.Get()}), SetOf(group->m_entities));
        EXPECT_TRUE(group->m_particles.empty());
        EXPECT_TRUE(group->m_isUserGroup);
        EXPECT_EQ("", group->m_name);
    }
    EXPECT_EQ((util::StringList{"UndoGroupAssignment", "UndoGroupAssignment"}),
              apptest::UndoNames());
    EXPECT_TRUE(m_gui.FindWidget("EntityOptions"));
}

// Only the selected members leave, each kind with one notification; a group that empties
// leaves the scene; groups of tools and windows and the selection stay as they are.
TEST_F(ShellActionsTest, UngroupingTakesTheSelectionOutOfTheUserGroupsOnly)
{
    const auto a = AddedBox(Vec2(0, 0));
    const auto b = AddedBox(Vec2(3, 0));
    const auto c = AddedBox(Vec2(6, 0));
    const physics::ParticlePtr drop = MakeParticle(Vec2(9, 0));
    m_sim.AddParticle(drop);
    // The selection later holds a and the drop. Removing them leaves pair with b alone and lone
    // with nothing, while tools, also holding a, is not a user group and must keep it.
    const app::GroupPtr pair = MakeGroup({a, b}, "pair");
    pair->AddParticle(drop);
    const app::GroupPtr lone = MakeGroup({a}, "lone");
    const app::GroupPtr tools = MakeGroup({a}, "tools");
    tools->m_isUserGroup = false;
    for (const app::GroupPtr& group : {pair, lone, tools})
        m_scene.AddGroup(group);

    Select({c});
    EXPECT_FALSE(app::UngroupSelection()) << "no user group holds it";
    EXPECT_TRUE(apptest::UndoNames().empty());
    Select({});
    EXPECT_FALSE(app::UngroupSelection()) << "nothing selected";

    Select({a}, {drop});
    // Attached once pair is filled, so the additions above are not counted and the two expected
    // calls both come from the ungrouping.
    const util::SharedPtr<apptest::Counter> pairChanges(new apptest::Counter);
    pair->m_changeCallbacks.Add(pairChanges->Callback());
    EXPECT_TRUE(app::UngroupSelection());
    EXPECT_EQ(std::set<app::Entity*>{b.Get()}, SetOf(pair->m_entities));
    EXPECT_TRUE(pair->m_particles.empty());
    EXPECT_EQ(2, pairChanges->calls) << "the entities, then the water";
    EXPECT_TRUE(IsRegistered(pair));
    EXPECT_FALSE(IsRegistered(lone)) << "emptied";
    EXPECT_TRUE(IsRegistered(tools));
    EXPECT_EQ(std::set<app::Entity*>{a.Get()}, SetOf(tools->m_entities));
    EXPECT_EQ(std::set<app::Entity*>{a.Get()}, SetOf(m_scene.m_selection->m_entities));
    EXPECT_EQ(1u, m_scene.m_selection->m_particles.size());
    // Two groups changed and one of them left the scene, yet a single undo step covers it all.
    EXPECT_EQ(util::StringList{"UndoGroupRemoval"}, apptest::UndoNames());
}

// What a click selects and opens; the tool hears every click first.
TEST_F(ShellActionsTest, ClicksSelectAndOpenTheEntityOptions)
{
    // Where the click lands: on box a, on the already selected box b, or on empty space.
    enum class On
    {
        kUnselected,
        kSelected,
        kNothing,
    };
    const int left = input::Key::MOUSE_LEFT;
    const int right = input::Key::MOUSE_RIGHT;
    // One row is one click: the first fields set up the situation, those from the selected names
    // on are what must hold afterwards. Box b is selected beforehand, so an expected "b" means
    // that the selection was left alone, and an empty string that it was cleared.
    const struct
    {
        const char* name;
        int button;
        int count;
        bool shiftHeld;
        On on;
        bool popupOpen;
        bool windowTakes;
        // The boxes selected afterwards, by name.
        const char* selected;
        bool optionsOpen;
        bool popupAfter;
        bool handled;
    } rows[] = {
        {"a right click on an unselected entity", right, 1, false, On::kUnselected, false, false,
         "a", true, false, true},
        {"a right click with Shift held", right, 1, true, On::kUnselected, false, false, "b", false,
         false, false},
        {"a right click on the selection", right, 1, false, On::kSelected, false, false, "b", true,
         false, true},
        {"a left double click on an unselected entity", left, 2, false, On::kUnselected, false,
         false, "a", true, false, true},
        {"a left double click with Shift held", left, 2, true, On::kUnselected, false, false, "b",
         false, false, false},
        {"a left click", left, 1, false, On::kUnselected, true, false, "a", false, false, true},
        {"a left click on nothing", left, 1, false, On::kNothing, false, false, "", false, false,
         true},
        {"a click a window takes", left, 1, false, On::kUnselected, true, true, "b", false, true,
         true},
        {"a middle click", input::Key::MOUSE_MIDDLE, 1, false, On::kUnselected, false, false, "b",
         false, false, false},
    };
    // One component serves the whole table. It is added only for the row that needs it, and
    // removed at the end of every row.
    const gui::ComponentPtr taker(new ClickTaker);
    for (const auto& row : rows)
    {
        const auto a = AddedBox(Vec2(0, 0));
        const auto b = AddedBox(Vec2(3, 0));
        Select({b});
        // The options window may still be open from the row before, which would spoil the check of
        // whether this click opened it.
        m_gui.CloseWidget("EntityOptions");
        if (row.popupOpen)
            m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        if (row.windowTakes)
            m_gui.GetWindowLayer()->AddChild(taker);
        // These positions match the boxes added above, a at (0, 0) and b at (3, 0); (-5, 5) lies
        // away from both.
        const Vec2 world = row.on == On::kUnselected ? Vec2(0, 0)
                           : row.on == On::kSelected ? Vec2(3, 0)
                                                     : Vec2(-5, 5);
        // Shift is given twice, in the event's modifiers here and as a held key around the call,
        // so that both sources agree.
        input::ModifierKeys held;
        held.shift = row.shiftHeld;
        const input::ClickEvent click(GUIOf(world), row.button, row.count, held);
        m_log.clear();
        {
            // Lives only for the inner block, so the key is held during the click and not during
            // the checks or the next row.
            const apptest::HeldKeys shift(row.shiftHeld ? std::vector<int>{apptest::kShift}
                                                        : std::vector<int>{});
            m_gui.OnClick(click);
        }
        String selected;
        // Names are joined in the order a, b with a space between, so a click that wrongly kept
        // both would read "a b".
        for (const auto& [box, name] : {std::make_pair(a, "a"), std::make_pair(b, "b")})
            if (m_scene.m_selection->m_entities.find(box) != m_scene.m_selection->m_entities.end())
                selected += selected.empty() ? name : String(" ") + name;
        EXPECT_EQ(row.selected, selected) << row.name;
        const app::WidgetPtr options = m_gui.FindWidget("EntityOptions");
        EXPECT_EQ(row.optionsOpen, bool(options)) << row.name;
        // The expectation above does not stop the test on failure, so the pointer is checked
        // before it is used.
        if (options && row.optionsOpen)
        {
            EXPECT_EQ(Vec2(0, 117), options->GetPosition()) << row.name;
        }
        EXPECT_EQ(row.popupAfter, !m_gui.GetPopupLayer()->GetChildren().empty()) << row.name;
        EXPECT_EQ(row.handled, click.handled) << row.name;
        // The whole log is compared: the tool hears the click exactly once, even in the row where
        // a window takes it.
        EXPECT_EQ(std::vector<String>{"OnClick"}, m_log) << row.name << ": the tool hears it";
        m_gui.GetWindowLayer()->RemoveChild(taker);
        m_gui.CloseMenus();
        // Every row adds its own two boxes at the same places, so the old ones must be gone before
        // the next row.
        m_scene.ClearScene();
    }
}

} // namespace
