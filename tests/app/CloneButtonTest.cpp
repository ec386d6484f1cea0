/*
 * Drives the context menu's clone button with drags and clicks, then checks the copies, the
 * selection and the undo history that result. A test calls Restart first, which builds the scene
 * and the menu and finds the button; SetUp alone gives none of these. The pointer is moved before
 * the matching event is sent, because hovering and the world position of a release are read from
 * the pointer. Copies, Selected and CloneToolActive then read the outcome from the application's
 * shared objects.
 */
#include "ContextMenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/base/Shell.h"
#include "app/entities/PlaneEntity.h"
#include "app/files/Serializer.h"
#include "app/tools/CloneTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "app/widgets/GUIComponents.h"
#include "gui/GUI.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{

using math::Vec2;
using util::String;

// A 2 x 1 box at the origin, selected, and the "EntityOptions" window showing its menu with
// the clone button. Drags and clicks go through the application GUI as the input service
// hands them over, the pointer following them.
class CloneButtonTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        renderingtest::ForgetService<app::Undoer>();
        m_published.reset(new apptest::PublishedSceneObjects);
        // The input service is shared, so the pointer's place is kept here for TearDown to put
        // back.
        m_pointer = input::Input::GetInstance()->GetMousePos();
    }
    void TearDown() override
    {
        MovePointer(m_pointer);
        m_menu = app::ContextMenuPtr();
        // The clone tool is shared too, so a drag that a failed assertion left open is ended here,
        // before the move tool is selected for whatever runs next.
        app::Tools::GetInstance()->GetCloneTool()->Cancel();
        app::Tools::GetInstance()->SelectTool(app::Tools::GetInstance()->GetMoveTool());
        physics::Simulation::GetInstance()->m_running->Set(false);
        // The reader's tables hold the entities a restore brought back until the next reading.
        app::Serializer::GetInstance()->BeginReading();
        // Goes before the base class takes the scene down, the reverse of the order in SetUp.
        m_published.reset();
        ContextMenuTest::TearDown();
        renderingtest::ForgetService<app::Undoer>();
    }

    // A scene of the box alone and a fresh menu for it; a new history.
    void Restart()
    {
        // Table rows call this again and again, so the scene, the camera and the history of the
        // previous row are dropped before the new box is made.
        Clear();
        m_scene.ClearScene();
        m_scene.GetCamera().Reset();
        // With a new history per run, the tests can compare the whole list of undo names with the
        // one step they expect.
        renderingtest::ForgetService<app::Undoer>();
        m_box = app::EntityPtr(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(2, 1), Vec2(0, 0)))));
        m_scene.AddEntity(m_box);
        m_scene.Select(GroupOf({m_box}));
        NextFrame();
        m_menu = OpenEntityOptions().second;
        ASSERT_TRUE(m_menu);
        // The old pointer belongs to the previous menu, so it is cleared before the search;
        // otherwise a menu without a clone button would pass the assertion below with a stale
        // value.
        m_button = nullptr;
        for (const gui::ComponentPtr& entry : m_menu->GetChildren().at(0)->GetChildren())
            if (auto* clone = dynamic_cast<app::CloneButton*>(entry.Get()))
                m_button = clone;
        ASSERT_TRUE(m_button);
        // The button's transform leads from GUI coordinates to its own, so the inverse takes half
        // its size, the local middle, to a point in the GUI.
        m_buttonAt = math::TransformPointAffine(math::Inverted(m_button->GetTransform()),
                                                m_button->GetSize() / 2);
        MovePointer(m_buttonAt);
        ASSERT_TRUE(m_button->IsMouseOver());
        // The menu lies over empty scene.
        ASSERT_FALSE(m_scene.GetEntityAt(app::GetShell().GetMousePos(), true));
    }

    // The application's own hover pass: in the tests it is no child of the GUI's root.
    static void MovePointer(const Vec2& point)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
        gui::UpdateHoverTree(*app::App::GetInstance(), true, point);
    }
    static input::ModifierKeys Modifiers(bool shift, bool ctrl)
    {
        input::ModifierKeys keys;
        keys.shift = shift;
        keys.ctrl = ctrl;
        return keys;
    }
    // Besides making selections, a temporary group lets the tests measure entities with the
    // application's own centre and bounding box calculations.
    static app::GroupPtr GroupOf(const app::EntityList& entities)
    {
        const app::GroupPtr group(new app::Group(String()));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    // A point of the scene in GUI coordinates.
    static Vec2 ToGUI(const Vec2& world)
    {
        return math::TransformPointAffine(math::Inverted(app::GetShell().GetGUIToWorld()), world);
    }
    // The entities besides the box and the default planes.
    app::EntityList Copies() const
    {
        app::EntityList copies;
        // The box is left out by identity. An undo that put another object in its place would make
        // that object count as a copy, so an empty result also says that the box itself survived.
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (entity != m_box && !dynamic_cast<app::PlaneEntity*>(entity.Get()))
                copies.push_back(entity);
        return copies;
    }
    std::set<app::Entity*> Selected() const
    {
        std::set<app::Entity*> selected;
        for (const app::EntityPtr& entity : m_scene.m_selection->m_entities)
            selected.insert(entity.Get());
        return selected;
    }
    static bool CloneToolActive()
    {
        const app::Tools& tools = *app::Tools::GetInstance();
        return tools.GetActiveTool() == app::ToolPtr(tools.GetCloneTool());
    }

    app::EntityPtr m_box;
    app::ContextMenuPtr m_menu;
    // Not owned: the button belongs to the menu, and the pointer dangles once the menu is rebuilt
    // or released.
    app::CloneButton* m_button = nullptr;
    Vec2 m_buttonAt;
    Vec2 m_pointer;
    // Snapshots name the scene's objects.
    std::unique_ptr<apptest::PublishedSceneObjects> m_published;
};

TEST_F(CloneButtonTest, ADragFromTheButtonPlacesOneCopyAtTheRelease)
{
    const struct
    {
        const char* name;
        int key;
        bool fromButton;
        bool shift;
        bool ctrl;
        bool clones;
    } rows[] = {
        {"a left drag", input::Key::MOUSE_LEFT, true, false, false, true},
        {"with Shift", input::Key::MOUSE_LEFT, true, true, false, true},
        {"with Ctrl at the release", input::Key::MOUSE_LEFT, true, false, true, true},
        {"a right drag", input::Key::MOUSE_RIGHT, true, false, false, false},
        {"a drag from elsewhere over the button", input::Key::MOUSE_LEFT, false, false, false,
         false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Restart());
        const Vec2 centre = GroupOf({m_box})->CalcCenterByWeight(false);
        // The release lies 150 to the right of the box's centre but just 40 off it in y. The x
        // part is the larger one, so with Shift the copy keeps the centre's y.
        const Vec2 release = ToGUI(centre) + Vec2(150, -40);
        const Vec2 start = row.fromButton ? m_buttonAt : ToGUI(centre) + Vec2(150, 150);
        // Ctrl is left out until the release event, which shows that its state at the release is
        // what keeps the original selected.
        const input::ModifierKeys held = Modifiers(row.shift, false);
        const input::ModifierKeys atRelease = Modifiers(row.shift, row.ctrl);

        MovePointer(start);
        GUI().OnDragStart(input::DragEvent(start, Vec2(), start, row.key, held));
        // The button runs the clone tool's drag without making it the active tool, so the two
        // states are checked apart.
        EXPECT_FALSE(CloneToolActive());
        EXPECT_EQ(row.clones, app::Tools::GetInstance()->GetCloneTool()->IsDragging());
        Vec2 at = start;
        // The path leads over the button first. For the row that starts elsewhere this shows that
        // crossing the button begins no clone; for the others it is a step of zero length.
        for (const Vec2& to : {m_buttonAt, release})
        {
            MovePointer(to);
            GUI().OnDrag(input::DragEvent(start, to - at, to, row.key, held));
            at = to;
        }
        EXPECT_FALSE(CloneToolActive());
        // Read while the pointer rests at the release point: this is where the copy's centre has
        // to come down.
        const Vec2 releaseWorld = app::GetShell().GetMousePos();
        GUI().OnDragEnd(input::DragEvent(start, Vec2(), release, row.key, atRelease));
        EXPECT_FALSE(app::Tools::GetInstance()->GetCloneTool()->IsDragging());

        const app::EntityList copies = Copies();
        if (!row.clones)
        {
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(apptest::UndoNames().empty());
            continue;
        }
        ASSERT_EQ(1u, copies.size());
        Vec2 expected = releaseWorld;
        if (row.shift)
            expected.y = centre.y;
        const Vec2 placed = GroupOf(copies)->CalcCenterByWeight(false);
        EXPECT_NEAR(expected.x, placed.x, 1e-3f);
        EXPECT_NEAR(expected.y, placed.y, 1e-3f);
        // Exact on purpose, as the source must not move at all.
        EXPECT_EQ(centre, GroupOf({m_box})->CalcCenterByWeight(false));
        const std::set<app::Entity*> selected =
            row.ctrl ? std::set<app::Entity*>{m_box.Get(), copies[0].Get()}
                     : std::set<app::Entity*>{copies[0].Get()};
        EXPECT_EQ(selected, Selected());
        EXPECT_EQ(util::StringList{"UndoClone"}, apptest::UndoNames());
        // A single undo has to take the copy away again, so the whole drag counts as one step.
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(Copies().empty());
    }
}

TEST_F(CloneButtonTest, AClickPutsTheCopyBesideTheGroup)
{
    ASSERT_NO_FATAL_FAILURE(Restart());
    // The simulation is set running so that the check after the click can show that cloning pauses
    // it.
    physics::Simulation::GetInstance()->m_running->Set(true);
    const input::ClickEvent click(m_buttonAt, input::Key::MOUSE_LEFT, 1);
    GUI().OnClick(click);
    EXPECT_TRUE(click.handled);
    EXPECT_FALSE(physics::Simulation::GetInstance()->m_running.Get());
    const app::EntityList copies = Copies();
    ASSERT_EQ(1u, copies.size());
    const math::BoundingBox2 source = GroupOf({m_box})->CalcAABB();
    const math::BoundingBox2 copy = GroupOf(copies)->CalcAABB();
    // The 2 is the box's width, so the copy moves right by 2.1 plus half of what GetCentimeter
    // gives. The two bounding boxes differ by this shift alone, and comparing their minimum
    // corners is enough.
    const math::real dx = 1.05f * 2 + app::GetShell().GetCentimeter() / 2;
    EXPECT_NEAR(source.min.x + dx, copy.min.x, 1e-4f);
    EXPECT_NEAR(source.min.y, copy.min.y, 1e-4f);
    EXPECT_EQ(std::set<app::Entity*>{copies[0].Get()}, Selected());
    EXPECT_EQ(util::StringList{"UndoClone"}, apptest::UndoNames());
}

// The selection the drag's end makes rebuilds the menu at once, which drops the button while
// its own handler still runs: the address sanitizer tells a write after that.
TEST_F(CloneButtonTest, AMenuRebuiltByTheDragEndTakesTheButtonAway)
{
    ASSERT_NO_FATAL_FAILURE(Restart());
    m_scene.m_selection->m_changeCallbacks.Add(
        util::MakeCallback(&app::ContextMenu::Rebuild, m_menu.Get()));
    // The weak pointer goes empty when the button is destroyed, which can be asked without
    // touching the button.
    const util::WeakPtr<app::CloneButton> button(m_button);
    const Vec2 release = m_buttonAt + Vec2(300, 0);
    m_button->OnDragStart(input::DragEvent(m_buttonAt, Vec2(), m_buttonAt, input::Key::MOUSE_LEFT));
    m_button->OnDrag(
        input::DragEvent(m_buttonAt, release - m_buttonAt, release, input::Key::MOUSE_LEFT));
    // The event lives in the test and outlasts the button, so its handled flag can still be read.
    // After the next call m_button must not be used.
    const input::DragEvent end(m_buttonAt, Vec2(), release, input::Key::MOUSE_LEFT);
    m_button->OnDragEnd(end);
    EXPECT_TRUE(end.handled);
    EXPECT_FALSE(button.Get());
    EXPECT_EQ(1u, Copies().size());
    EXPECT_FALSE(app::Tools::GetInstance()->GetCloneTool()->IsDragging());
}

} // namespace
