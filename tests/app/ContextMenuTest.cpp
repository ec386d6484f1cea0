/*
 * Checks the menu offered for the scene: the background menu while nothing is selected, and the
 * selection's own menu otherwise. The earlier tests build the background menu directly and look at
 * its entries, layout, actions and popups; the later ones go through the context menu, which
 * replaces its content in the frame after a selection change. State travels through m_scene, so a
 * test sets the camera, gravity group or selection first and only then builds a menu or calls
 * NextFrame. Where lifetimes matter, weak pointers watch the components, and the test drops its
 * own strong pointers before the menus close.
 */
#include "ContextMenuFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/base/Language.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/BackgroundMenu.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Menu.h"
#include "app/widgets/MenuManager.h"
#include "app/widgets/SceneFinder.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "app/widgets/Window.h"
#include "gui/Runtime.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "rendering/ShaderManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{

using apptest::ContextMenuTest;
using math::Vec2;
using util::String;

// Each row puts the scene into one combination of the two conditions and builds a fresh menu for
// it, since the entries are chosen while the menu is built.
TEST_F(ContextMenuTest, TheBackgroundMenuHoldsTheEntriesWhoseConditionsHeld)
{
    const String zoom = T("ZoomToScene"), reset = T("ResetView"), follow = T("NoFollow"),
                 gravity = T("NoGravityGroup"), import = T("ImportVexoletButton") + "...",
                 background = T("BackgroundOptionsButton") + "...";
    const struct
    {
        const char* name;
        bool tracking;
        bool gravityGroup;
        // The texts in display order: a conditional entry stands between the reset and import
        // entries, follow before gravity.
        std::vector<String> entries;
    } rows[] = {
        {"neither", false, false, {zoom, reset, import, background}},
        {"following", true, false, {zoom, reset, follow, import, background}},
        {"gravity group", false, true, {zoom, reset, gravity, import, background}},
        {"both", true, true, {zoom, reset, follow, gravity, import, background}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share one scene, so a null group has to clear what an earlier row set: the
        // "gravity group" row would otherwise still track the group of "following".
        m_scene.GetCamera().SetTrackedGroup(row.tracking ? AddedBoxGroup() : app::GroupPtr());
        m_scene.SetGravityGroup(row.gravityGroup ? AddedBoxGroup() : app::GroupPtr());
        // A row whose state was not reached would compare the wrong list, so the test stops here
        // instead.
        ASSERT_EQ(row.tracking, bool(m_scene.GetCamera().GetTrackedGroup()));
        ASSERT_EQ(row.gravityGroup, bool(m_scene.GetGravityGroup()));
        const app::MenuManagerPtr menu = BackgroundMenu();
        EXPECT_EQ(row.entries, EntryTexts(*menu));
        const gui::ComponentList& entries = menu->GetChildren();
        // The last two entries are submenus, and GetMenus() lists them in the same order: import
        // at 0, background at 1. Other tests here rely on these indices.
        EXPECT_EQ((std::vector<app::MenuPtr>{
                      util::SharedPtrDynamicCast<app::Menu>(entries.at(entries.size() - 2)),
                      util::SharedPtrDynamicCast<app::Menu>(entries.back())}),
                  menu->GetMenus());
        // One column, each entry as wide as the widest.
        for (size_t i = 1; i < entries.size(); ++i)
        {
            // Each entry starts where the one above ends, so there is neither gap nor overlap. The
            // loop starts at 1 because it looks back at i - 1.
            EXPECT_EQ(entries[i - 1]->GetPosition().y + entries[i - 1]->GetOuterSize().y,
                      entries[i]->GetPosition().y);
            EXPECT_EQ(entries[0]->GetOuterSize().x, entries[i]->GetOuterSize().x);
        }
    }
}

// A 16 x 16 icon, then the label 4 further in characters 16 units high, in white; the key's
// tooltip.
TEST_F(ContextMenuTest, TheButtonsShowTheirIconLabelAndTooltip)
{
    const app::MenuManagerPtr menu = BackgroundMenu();
    // Entries 0 and 1, zoom and reset, need no condition and are plain buttons, so they can be
    // checked whatever the scene holds.
    for (size_t index : {0, 1})
    {
        const app::IconButton& button = Button(*menu, index);
        ASSERT_EQ(2u, button.GetChildren().size());
        const gui::Component& icon = *button.GetChildren().at(0);
        // The cast to a reference throws if the second child is no label, which fails the test.
        const auto& label = dynamic_cast<const gui::Label&>(*button.GetChildren().at(1));
        EXPECT_EQ(Vec2(16, 16), icon.GetOuterSize());
        EXPECT_EQ(20, label.GetPosition().x);
        EXPECT_EQ(16, label.GetSize().y);
        // Only a lower bound, as the width depends on the text.
        EXPECT_GT(label.GetSize().x, 16);
        EXPECT_EQ(math::Vec4(1, 1, 1, 1), label.GetTextStyle().color);
        EXPECT_TRUE(button.GetTooltip());
        // The text is an ordinary child here, not the label a button may own itself, so GetLabel()
        // is null.
        EXPECT_FALSE(button.GetLabel());
    }
    // The suffix joins the label, not the tooltip key; a key without tooltip gives none.
    const app::MenuManagerPtr manager = app::CreateMenuManager();
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    app::AddIconButtonToMenu(manager, "blank", "ResetView", counter->Callback(), "...",
                             math::Vec4(1, 0, 0, 1));
    app::AddIconButtonToMenu(manager, "blank", "BackgroundOptions", counter->Callback(), "",
                             math::Vec4(1, 1, 1, 1));
    EXPECT_EQ((std::vector<String>{T("ResetView") + "...", T("BackgroundOptions")}),
              EntryTexts(*manager));
    // Plain buttons become children of the manager but are not listed among its submenus.
    EXPECT_TRUE(manager->GetMenus().empty());
    EXPECT_TRUE(Button(*manager, 0).GetTooltip());
    EXPECT_FALSE(Button(*manager, 1).GetTooltip());
    EXPECT_EQ(math::Vec4(1, 0, 0, 1),
              Button(*manager, 0).GetChildren().at(1)->GetTextStyle().color);
    Button(*manager, 0).Click();
    EXPECT_EQ(1, counter->calls);
}

// The entries act on the scene and its camera at once and leave the menu as it was built.
TEST_F(ContextMenuTest, TheViewEntriesActAtOnceAndStayUntilTheRebuild)
{
    app::Camera& camera = m_scene.GetCamera();
    camera.SetTrackedGroup(AddedBoxGroup());
    m_scene.SetGravityGroup(AddedBoxGroup());
    // Both groups must be set before this call; the menu takes in its conditional entries only
    // while it is built.
    const app::MenuManagerPtr menu = BackgroundMenu();
    // Six entries with both conditions held: zoom 0, reset 1, follow 2, gravity 3, import 4,
    // background 5. The clicks below use these positions.
    ASSERT_EQ(6u, menu->GetChildren().size());
    EXPECT_EQ(T("NoFollow"), EntryText(*menu->GetChildren().at(2)));

    Button(*menu, 2).Click();
    EXPECT_FALSE(camera.GetTrackedGroup());
    Button(*menu, 3).Click();
    EXPECT_FALSE(m_scene.GetGravityGroup());
    // Both conditions are gone by now, yet the built menu keeps its six entries, so index 1 below
    // still means reset.
    EXPECT_EQ(6u, menu->GetChildren().size());
    // A pan away from zero, so that the reset has something visible to undo.
    camera.SetPan(Vec2(5, 5));
    Button(*menu, 1).Click();
    EXPECT_EQ(Vec2(0, 0), camera.GetPan());
    // A newly built menu leaves out the two entries whose conditions ended: 6 - 2 = 4.
    EXPECT_EQ(4u, BackgroundMenu()->GetChildren().size());
}

// The browser is there before the first opening, and closing the menu does not replace it.
TEST_F(ContextMenuTest, TheImportEntryShowsTheSameVexoletBrowserEachTime)
{
    const app::MenuManagerPtr menu = BackgroundMenu();
    const app::MenuPtr import = menu->GetMenus().at(0);
    const auto finder = util::SharedPtrDynamicCast<app::SceneFinder>(import->GetPopup());
    ASSERT_TRUE(finder);
    EXPECT_TRUE(finder->IsImport());
    import->Open();
    import->Close();
    import->Open();
    EXPECT_TRUE(import->IsOpen());
    // Compares the objects themselves: after open, close and open again the popup is still the
    // finder fetched at the start.
    EXPECT_EQ(gui::ComponentPtr(finder.Get()), import->GetPopup());
    ASSERT_TRUE(import->GetTooltip());
}

// This popup, unlike the import browser, does not exist until the entry is opened.
TEST_F(ContextMenuTest, TheBackgroundEntryOpensTheBackgroundOptionsWindowBesideIt)
{
    const app::MenuManagerPtr menu = BackgroundMenu();
    const app::MenuPtr background = menu->GetMenus().at(1);
    EXPECT_FALSE(background->GetPopup());
    background->Open();
    const auto window = util::SharedPtrDynamicCast<app::Widget>(background->GetPopup());
    ASSERT_TRUE(window);
    EXPECT_EQ("BackgroundOptions", window->GetWidgetID());
    EXPECT_EQ(T("BackgroundOptions"), window->GetTitle());
    EXPECT_FALSE(window->GetGroup());
    // The window's x equals the entry's full width, so it begins at the entry's right edge instead
    // of covering it.
    EXPECT_EQ(background->GetOuterSize().x, window->GetPosition().x);
    // Opening the other menu of the manager closes this one.
    menu->GetMenus().at(0)->Open();
    EXPECT_FALSE(background->IsOpen());
}

// As the user finds it: the menu bar's "EntityOptions" window, without title bar and fixed,
// shows the background menu while nothing is selected, and follows the selection.
TEST_F(ContextMenuTest, TheEntityOptionsWindowShowsTheMenuOfTheSelection)
{
    // Compares the whole flag value, so a further flag would fail as well.
    EXPECT_EQ(app::Window::NoTitleBar | app::Window::NotMovable,
              app::WidgetFactory::GetInstance()->GetFlags("EntityOptions"));
    const auto [window, context] = OpenEntityOptions();
    ASSERT_TRUE(context);
    EXPECT_EQ(context.Get(), app::ContextMenu::s_current.Get());
    EXPECT_FALSE(window->HasChild(window->GetTitleBar()));
    // The context menu holds a single child, the menu proper, and the entries are that child's
    // children. The checks therefore go two levels deep.
    ASSERT_EQ(1u, context->GetChildren().size());
    const gui::Component& menu = *context->GetChildren().at(0);
    // Neither tracking nor a gravity group is set, which leaves the four unconditional entries.
    EXPECT_EQ(4u, menu.GetChildren().size());
    EXPECT_EQ(menu.GetOuterSize(), context->GetSize());

    // The selection is a group of its own that takes one entity out of the added box's group.
    const app::GroupPtr selection(new app::Group(String()));
    selection->Add(*AddedBoxGroup()->m_entities.begin());
    m_scene.Select(selection);
    // Select alone leaves the menu as it is; the rebuild comes with the next frame.
    NextFrame();
    ASSERT_EQ(1u, context->GetChildren().size());
    EXPECT_EQ(T("Erase"), EntryText(*context->GetChildren().at(0)->GetChildren().at(0)));
    // An empty group counts as nothing selected and brings the background menu back.
    m_scene.Select(app::GroupPtr(new app::Group(String())));
    NextFrame();
    ASSERT_EQ(1u, context->GetChildren().size());
    EXPECT_EQ(4u, context->GetChildren().at(0)->GetChildren().size());
}

// The scene calls its selection subscribers once a frame, after any number of changes.
TEST_F(ContextMenuTest, TenSelectionChangesInOneFrameRebuildTheMenuOnce)
{
    const gui::ComponentPtr context = app::MakeContextMenu();
    // The marker stands in for the built menu. A rebuild throws it out, so its presence tells
    // whether one has happened.
    const gui::ComponentPtr marker(new gui::Component(gui::LayoutPtr()));
    context->RemoveAllChildren();
    context->AddChild(marker);
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    // Counts the notifications separately from the menu's own subscription.
    m_scene.m_selectionChangedCallbacks.Add(counter->Callback());
    const app::GroupPtr box = AddedBoxGroup();
    // Even steps select the box and odd ones an empty group, so each call differs from the one
    // before; the last, i = 9, leaves the selection empty.
    for (int i = 0; i < 10; ++i)
        m_scene.Select(i % 2 ? app::GroupPtr(new app::Group(String())) : box);
    EXPECT_TRUE(context->HasChild(marker));
    NextFrame();
    EXPECT_EQ(1, counter->calls);
    EXPECT_FALSE(context->HasChild(marker));
    ASSERT_EQ(1u, context->GetChildren().size());
    // Keeping a strong pointer stops the address from being reused, so the equality below really
    // means the same menu.
    const gui::ComponentPtr rebuilt = context->GetChildren().at(0);
    // A frame without a selection change must neither notify nor rebuild.
    NextFrame();
    EXPECT_EQ(rebuilt, context->GetChildren().at(0));
}

// s_current names one menu, but being current is not needed for a rebuild: both menus react to the
// same change.
TEST_F(ContextMenuTest, TheCurrentMenuIsTheNewestAliveAndEachRebuilds)
{
    const gui::ComponentPtr older = app::MakeContextMenu();
    EXPECT_EQ(older.Get(), app::ContextMenu::s_current.Get());
    gui::ComponentPtr newer = app::MakeContextMenu();
    EXPECT_EQ(newer.Get(), app::ContextMenu::s_current.Get());
    // Held until after the frame, so that a rebuilt menu cannot get the address of an old one and
    // look unchanged.
    const gui::ComponentPtr olderMenu = older->GetChildren().at(0);
    const gui::ComponentPtr newerMenu = newer->GetChildren().at(0);
    m_scene.MarkSelectionChanged();
    NextFrame();
    EXPECT_NE(olderMenu, older->GetChildren().at(0));
    EXPECT_NE(newerMenu, newer->GetChildren().at(0));
    // Dropping the newer menu leaves s_current null; it does not fall back to the older menu,
    // which is still alive and still rebuilds below.
    newer = gui::ComponentPtr();
    EXPECT_FALSE(app::ContextMenu::s_current.Get());
    m_scene.MarkSelectionChanged();
    NextFrame();
    EXPECT_EQ(1u, older->GetChildren().size());
}

// As a tool with options shows its panel in the live context menu.
TEST_F(ContextMenuTest, APanelPutIntoTheCurrentMenuStaysUntilTheSelectionChanges)
{
    const auto [window, context] = OpenEntityOptions();
    ASSERT_TRUE(context);
    const gui::ComponentPtr panel(new gui::Component(gui::LayoutPtr()));
    // The panel goes in through s_current, while the checks read the window's own context menu;
    // both must be the same object.
    app::ContextMenu& current = *app::ContextMenu::s_current.Get();
    current.RemoveAllChildren();
    current.AddChild(panel);
    // A frame without a selection change keeps foreign content in place.
    NextFrame();
    EXPECT_EQ(gui::ComponentList{panel}, context->GetChildren());
    // Marking the selection as changed is enough for the rebuild, even though the selected
    // entities stay the same.
    m_scene.MarkSelectionChanged();
    NextFrame();
    EXPECT_FALSE(context->HasChild(panel));
    EXPECT_EQ(1u, context->GetChildren().size());
}

TEST_F(ContextMenuTest, ClosingTheMenusLeavesNoSubmenuPopupOpen)
{
    // Weak pointers, so that watching the popups does not keep them alive.
    util::WeakPtr<gui::Component> finder, options;
    app::WidgetPtr window;
    {
        const auto opened = OpenEntityOptions();
        // Only the window is carried out of the block. The other strong pointers end with it, and
        // closing the menus can then free the popups.
        window = opened.first;
        ASSERT_TRUE(opened.second);
        const auto& menu = dynamic_cast<app::MenuManager&>(*opened.second->GetChildren().at(0));
        menu.GetMenus().at(0)->Open();
        finder = util::WeakPtr<gui::Component>(menu.GetMenus().at(0)->GetPopup().Get());
        // Opening the second submenu closes the first, so one is closed and one open when
        // CloseMenus runs.
        menu.GetMenus().at(1)->Open();
        options = util::WeakPtr<gui::Component>(menu.GetMenus().at(1)->GetPopup().Get());
        ASSERT_TRUE(options.Get());
    }
    GUI().CloseMenus();
    EXPECT_FALSE(finder.Get());
    EXPECT_FALSE(options.Get());
    // Closing the menus gives the window a new body, so it is fetched again here.
    const auto rebuilt = util::SharedPtrDynamicCast<app::ContextMenu>(window->GetBody());
    ASSERT_TRUE(rebuilt);
    for (const app::MenuPtr& entry :
         dynamic_cast<app::MenuManager&>(*rebuilt->GetChildren().at(0)).GetMenus())
        EXPECT_FALSE(entry->IsOpen());
}

// An entry whose action closes the menus replaces the very context menu that holds it: the
// button and its menu live until the click has returned, then go with the old body.
TEST_F(ContextMenuTest, AnEntryThatClosesTheMenusRunsToItsEndAndTheMenuIsRebuilt)
{
    // Runs as the entry's action and notes, right after CloseMenus has returned, whether its
    // button and menu still exist. The results stay readable because the test owns the closer.
    struct Closer : util::Pointee
    {
        void CloseMenus()
        {
            app::App::GetInstance()->GetGUI().CloseMenus();
            buttonAlive = button.Get() != nullptr;
            menuAlive = menu.Get() != nullptr;
            ended = true;
        }
        // Weak on purpose: a strong pointer would itself keep the button alive and make the check
        // meaningless.
        util::WeakPtr<gui::Component> button;
        util::WeakPtr<gui::Component> menu;
        bool buttonAlive = false;
        bool menuAlive = false;
        // Set last, so it shows that the action ran through to its end.
        bool ended = false;
    };
    const struct
    {
        const char* how;
        // Chooses between a click sent through the GUI's event handling and a direct Click() on
        // the button.
        bool byPointer;
    } rows[] = {{"a left click over it", true}, {"its click called", false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.how);
        const util::SharedPtr<Closer> closer(new Closer);
        util::WeakPtr<gui::Component> oldBody;
        app::WidgetPtr window;
        Vec2 at;
        {
            // Only the window holds the body, its menu and the button after this block.
            const auto opened = OpenEntityOptions();
            window = opened.first;
            ASSERT_TRUE(opened.second);
            oldBody = util::WeakPtr<gui::Component>(opened.second.Get());
            const app::MenuManagerPtr menu =
                util::SharedPtrDynamicCast<app::MenuManager>(opened.second->GetChildren().at(0));
            app::AddIconButtonToMenu(menu, "blank", "ResetView",
                                     util::MakeCallback(&Closer::CloseMenus, closer.Get()), "",
                                     math::Vec4(1, 1, 1, 1));
            // The added entry is the last child.
            const gui::ComponentPtr button = menu->GetChildren().back();
            closer->button = util::WeakPtr<gui::Component>(button.Get());
            closer->menu = util::WeakPtr<gui::Component>(menu.Get());
            // The button's transform leads from GUI to local coordinates, so its inverse turns the
            // local point (2, 2), just inside the corner, into the GUI point to click. It has to
            // be worked out while the button exists.
            at = math::TransformPoint(math::Inverted(button->GetTransform()), Vec2(2, 2));
        }
        if (row.byPointer)
        {
            // The pointer position and the hover state are set by hand, as no real mouse movement
            // precedes the click.
            input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
            closer->button.Get()->SetHovered(true);
            GUI().OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
        }
        else
        {
            dynamic_cast<app::IconButton*>(closer->button.Get())->Click();
        }
        EXPECT_TRUE(closer->ended);
        EXPECT_TRUE(closer->buttonAlive);
        EXPECT_TRUE(closer->menuAlive);
        // After the click the window holds another body, and nothing else owned the old one.
        EXPECT_FALSE(closer->button.Get());
        EXPECT_FALSE(closer->menu.Get());
        EXPECT_FALSE(oldBody.Get());
        const auto rebuilt = util::SharedPtrDynamicCast<app::ContextMenu>(window->GetBody());
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt.Get(), app::ContextMenu::s_current.Get());
        EXPECT_EQ(4u, rebuilt->GetChildren().at(0)->GetChildren().size());
        Clear();
    }
}

} // namespace
