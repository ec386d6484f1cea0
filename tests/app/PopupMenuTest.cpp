/*
 * Checks app::Menu, a button that opens a popup component beside itself: its layout, the making of
 * the popup, opening by hover and click, menus under a MenuManager, placement and drawing. Where
 * waiting matters a FakeClock is set by hand, so no test sleeps. The fixture gives the application
 * a fixed size of 800 x 600, because the popup's place depends on it, and puts the old size back
 * afterwards. An open popup is a child of its menu, so its position is relative to the button.
 */
#include "MenuFixture.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/widgets/Menu.h"
#include "app/widgets/MenuManager.h"
#include "gui/Border.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "gui/components/WobbleComponent.h"
#include "input/Events.h"
#include "input/Input.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// A popup that counts the menus it was made for.
struct CountingMaker
{
    gui::ComponentPtr operator()() const
    {
        ++*made;
        return gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
    }
    // A pointer, so that the count reaches the test's own variable even from a copy of the maker.
    int* made;
};

gui::ComponentPtr Plain()
{
    // With a null layout nothing arranges the component, so it keeps the size and position a test
    // gives it.
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
}

app::MenuPtr MakeMenu(const gui::ComponentPtr& popup, const app::PopupMaker& maker = {})
{
    return app::MenuPtr(new app::Menu("blank", "Entry", popup, maker));
}

class PopupMenuTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the application's size is read and
        // put back while the base's set-up is in force.
        MenuTest::SetUp();
        m_appSize = app::App::GetInstance()->GetSize();
        app::App::GetInstance()->SetSize(Vec2(800, 600));
    }
    void TearDown() override
    {
        app::App::GetInstance()->SetSize(m_appSize);
        MenuTest::TearDown();
    }

    // The pointer over the menu's content, or away from it.
    static void Hover(app::Menu& menu, bool over)
    {
        // This flag alone tells the two cases apart: the mouse event below goes to the same point
        // inside the menu either way.
        menu.SetHovered(over);
        // The menus hovered in these tests have no parent, so their position is already a GUI
        // position; the inset steps over the border.
        const Vec2 inside = menu.GetPosition() + menu.GetTopLeftInset() + Vec2(2, 2);
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(inside, Vec2()));
    }

    Vec2 m_appSize;
};

TEST_F(PopupMenuTest, TheEntryShowsItsIconTextAndArrowAtSixteenUnits)
{
    const app::MenuPtr menu = MakeMenu(Plain());
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetButtonBorder(), menu->GetBorder());
    // The entry is a row of icon and label, with the arrow as a second child beside that row.
    ASSERT_EQ(2u, menu->GetChildren().size());
    const gui::Component& row = *menu->GetChildren().at(0);
    const gui::Component& arrow = *menu->GetChildren().at(1);
    ASSERT_EQ(2u, row.GetChildren().size());
    const gui::Component& icon = *row.GetChildren().at(0);
    // A cast to a reference throws when the child is no label, which fails the test instead of
    // reading a wrong type.
    const auto& label = dynamic_cast<const gui::Label&>(*row.GetChildren().at(1));
    EXPECT_EQ(Vec2(16, 16), icon.GetOuterSize());
    EXPECT_EQ("Entry", label.GetText());
    EXPECT_EQ(16, label.GetTextStyle().glyphWidth);
    EXPECT_EQ(16, label.GetTextStyle().glyphHeight);
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), label.GetTextStyle().color);
    // The font measures the text at 16 units a character cell.
    EXPECT_GT(label.GetSize().x, 16);
    EXPECT_EQ(16, label.GetSize().y);
    // A gap of 4 lies between icon and text, so the label starts at 16 + 4 = 20.
    EXPECT_EQ(icon.GetOuterSize().x + 4, label.GetPosition().x);
    EXPECT_EQ(gui::Icon("rightarrow").GetTexture(),
              dynamic_cast<const gui::Icon&>(arrow).GetTexture());
    EXPECT_EQ(Vec2(16, 16), arrow.GetOuterSize());
    // The row at the left edge, the arrow flush with the right one.
    EXPECT_EQ(0, row.GetPosition().x);
    EXPECT_EQ(menu->GetSize().x, arrow.GetPosition().x + arrow.GetOuterSize().x);
    // The menu is at least as wide as both parts together, so the arrow does not cover the text.
    EXPECT_GE(menu->GetSize().x, row.GetOuterSize().x + arrow.GetOuterSize().x);
}

TEST_F(PopupMenuTest, TheMakerRunsOnTheFirstOpenOnlyAndNeverWithAReadyPopup)
{
    // Both menus below count into this one variable, so a final 1 shows that the second menu never
    // called its maker.
    int made = 0;
    const app::MenuPtr made1 = MakeMenu(gui::ComponentPtr(), CountingMaker{&made});
    EXPECT_FALSE(made1->IsOpen());
    EXPECT_EQ(0, made);
    made1->Open();
    const gui::ComponentPtr popup = made1->GetPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(made1->IsOpen());
    EXPECT_TRUE(made1->HasChild(popup));
    // As a child of the button the popup would otherwise take part in arranging the icon, text and
    // arrow.
    EXPECT_TRUE(popup->IsExcludedFromLayout());
    made1->Close();
    EXPECT_FALSE(made1->IsOpen());
    // Closing keeps the popup, which is why opening again need not call the maker.
    EXPECT_EQ(popup, made1->GetPopup());
    made1->SetOpen(true);
    EXPECT_EQ(popup, made1->GetPopup());
    EXPECT_EQ(1, made);

    const gui::ComponentPtr ready = Plain();
    const app::MenuPtr given = MakeMenu(ready, CountingMaker{&made});
    given->Open();
    given->Close();
    given->Open();
    EXPECT_EQ(ready, given->GetPopup());
    EXPECT_EQ(1, made);
}

// An uninterrupted quarter second over the button opens it, counted from the last update
// that found the pointer elsewhere.
TEST_F(PopupMenuTest, AHoverOfAQuarterSecondOpensAndLeavingStartsTheWaitAgain)
{
    // Leaving at 1.25 restarts the wait: 1.45 is 0.2 s later and too early, 1.5 is 0.25 s later
    // and opens. Both 1.25 and 1.5 are exact in binary, so the limit is met without rounding. The
    // last step shows that an open menu does not close just because the pointer leaves the button.
    const struct
    {
        const char* what;
        double at;
        bool over;
        bool open;
    } steps[] = {
        {"away", 1.0, false, false},
        {"over a tenth", 1.1, true, false},
        {"over a fifth", 1.2, true, false},
        {"left", 1.25, false, false},
        {"back", 1.3, true, false},
        {"a fifth since it left", 1.45, true, false},
        {"a quarter since it left", 1.5, true, true},
        {"over the popup instead", 1.6, false, true},
    };
    testsupport::FakeClock clock;
    clock.SetSeconds(1.0);
    const app::MenuPtr menu = MakeMenu(Plain());
    for (const auto& step : steps)
    {
        clock.SetSeconds(step.at);
        Hover(*menu, step.over);
        // The wait is measured by the clock, not by this step: from leaving to opening the steps
        // add up to far less than a quarter second.
        menu->Update(0.05f);
        EXPECT_EQ(step.open, menu->IsOpen()) << step.what;
    }
}

TEST_F(PopupMenuTest, AClickAfterTheToleranceClosesAndDisarmsTheHover)
{
    enum Action
    {
        Click,
        Over,
        Away
    };
    // Opened at 1.0, the menu ignores a click after 0.3 s and closes on one after 0.5 s. That
    // click also disarms the hover, or the pointer still resting on the button would open it again
    // at once. Leaving at 2.25 arms it anew, and 0.25 s later, at 2.5, it opens.
    const struct
    {
        const char* what;
        double at;
        Action action;
        bool open;
        bool armed;
    } steps[] = {
        {"a click opens", 1.0, Click, true, true},
        {"one 0.3 s later keeps it open", 1.3, Click, true, true},
        {"one 0.5 s after opening closes", 1.5, Click, false, false},
        {"still over it, no hover opens", 2.0, Over, false, false},
        {"the pointer leaves", 2.25, Away, false, true},
        {"back over it", 2.4, Over, false, true},
        {"a quarter second since it left", 2.5, Over, true, true},
    };
    testsupport::FakeClock clock;
    clock.SetSeconds(1.0);
    const app::MenuPtr menu = MakeMenu(Plain());
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    menu->AddCallback(counter->Callback());
    for (const auto& step : steps)
    {
        clock.SetSeconds(step.at);
        if (step.action == Click)
        {
            // No Update follows a click, so the change seen in this step comes from the click
            // alone.
            menu->Click();
        }
        else
        {
            Hover(*menu, step.action == Over);
            menu->Update(0.05f);
        }
        EXPECT_EQ(step.open, menu->IsOpen()) << step.what;
        EXPECT_EQ(step.armed, menu->IsHoverArmed()) << step.what;
    }
    // Three clicks and no call: the menu uses its clicks up itself and does not pass them to its
    // callbacks.
    EXPECT_EQ(0, counter->calls);
}

// A popup still fading in is not closed by a click.
TEST_F(PopupMenuTest, APopupNotFullyOpaqueIgnoresTheClosingClick)
{
    testsupport::FakeClock clock;
    clock.SetSeconds(1.0);
    const gui::ComponentPtr popup = Plain();
    const app::MenuPtr menu = MakeMenu(popup);
    menu->Open();
    popup->SetColor(math::TVector4<float>(1, 1, 1, 0.99f));
    // A full second after opening the click tolerance has passed, so the alpha of 0.99 is all that
    // can keep the menu open. At alpha 1 the same click at the same time closes it.
    clock.SetSeconds(2.0);
    menu->Click();
    EXPECT_TRUE(menu->IsOpen());
    popup->SetColor(math::TVector4<float>(1, 1, 1, 1));
    menu->Click();
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(PopupMenuTest, OpeningAMenuClosesItsSiblingsNotTheMenusOfANestedManager)
{
    const app::MenuManagerPtr outer = app::CreateMenuManager();
    const app::MenuManagerPtr inner = app::CreateMenuManager();
    // The inner manager is itself the popup of the first menu, so "nested" lies below "first"
    // without being its sibling.
    const app::MenuPtr first = MakeMenu(gui::ComponentPtr(inner.Get()));
    const app::MenuPtr second = MakeMenu(Plain());
    const app::MenuPtr nested = MakeMenu(Plain());
    outer->AddMenu(first);
    outer->AddMenu(second);
    inner->AddMenu(nested);
    EXPECT_EQ((std::vector<app::MenuPtr>{first, second}), outer->GetMenus());
    // Each added menu also becomes a child component of the manager.
    EXPECT_EQ(2u, outer->GetChildren().size());

    first->Open();
    nested->Open();
    EXPECT_TRUE(first->IsOpen());
    EXPECT_TRUE(nested->IsOpen());
    second->Open();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    // OpenOnly both opens the given menu and closes its sibling. "nested" has kept its own open
    // state while the menu above it was closed.
    outer->OpenOnly(first.Get());
    EXPECT_TRUE(first->IsOpen());
    EXPECT_FALSE(second->IsOpen());
    EXPECT_TRUE(nested->IsOpen());
}

// A menu that outlives its manager opens on its own.
TEST_F(PopupMenuTest, AMenuOutlivingItsManagerStillOpens)
{
    const app::MenuPtr menu = MakeMenu(Plain());
    {
        // The manager goes at the end of this block while the test still holds the menu, so Open
        // has to do without one.
        const app::MenuManagerPtr manager = app::CreateMenuManager();
        manager->AddMenu(menu);
    }
    menu->Open();
    EXPECT_TRUE(menu->IsOpen());
}

// As when the user drags a widget window out of the menu into the window layer.
TEST_F(PopupMenuTest, APopupTakenAwayCountsAsClosedAndReopeningTakesItBack)
{
    const gui::ComponentPtr popup = Plain();
    const app::MenuPtr menu = MakeMenu(popup);
    menu->Open();
    const gui::ComponentPtr layer = GUI().GetWindowLayer();
    // Adding the popup to the layer takes it from the menu. Nobody calls Close, so IsOpen has to
    // notice that the popup is no longer the menu's child.
    layer->AddChild(popup);
    EXPECT_FALSE(menu->IsOpen());
    menu->Open();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_FALSE(layer->HasChild(popup));
    EXPECT_EQ(popup, menu->GetPopup());
}

// In an application of 800 x 600 a borderless button of 100 x 20 whose content corner is at
// the given GUI point.
TEST_F(PopupMenuTest, ThePopupOpensBesideTheButtonInsideTheApplication)
{
    // To the right, 700 + 100 + 60 = 860 is beyond 800, so the popup goes left to 700 - 60 = 640;
    // 640 + 100 + 60 = 800 still fits. Downwards, 570 + 40 = 610 is beyond 600, so the bottoms are
    // aligned: 570 + 20 - 40 = 550. The lower limits come last: 30 - 750 becomes 0, and 40 + 20 -
    // 590 becomes 32.
    const struct
    {
        const char* where;
        Vec2 button;
        Vec2 popup;
        // Added on both sides: a popup 50 wide with a border of 5 takes up 60, so at the right
        // edge it lands at 640 like the borderless one of 60.
        math::real popupBorder;
        Vec2 expected;
    } rows[] = {
        {"beside, level with the top", Vec2(10, 50), Vec2(60, 40), 0, Vec2(110, 50)},
        {"right edge: to the left", Vec2(700, 50), Vec2(60, 40), 0, Vec2(640, 50)},
        {"the border counts", Vec2(700, 50), Vec2(50, 30), 5, Vec2(640, 50)},
        {"just fits at the right", Vec2(640, 50), Vec2(60, 40), 0, Vec2(740, 50)},
        {"bottom edge: bottoms level", Vec2(10, 570), Vec2(60, 40), 0, Vec2(110, 550)},
        {"both edges", Vec2(700, 570), Vec2(60, 40), 0, Vec2(640, 550)},
        {"never left of 0", Vec2(30, 50), Vec2(750, 40), 0, Vec2(0, 50)},
        {"never above 32", Vec2(10, 10), Vec2(60, 40), 0, Vec2(110, 32)},
        {"bottom-aligned, still below 32", Vec2(10, 40), Vec2(60, 590), 0, Vec2(110, 32)},
    };
    for (const auto& row : rows)
    {
        // The parent carries the button's place and the menu stays at its origin, so the placement
        // has to work with GUI positions and not with the menu's own, which is 0.
        const gui::ComponentPtr parent = Plain();
        parent->SetPosition(row.button);
        const gui::ComponentPtr popup = Plain();
        if (row.popupBorder > 0)
            popup->SetBorder(
                gui::BorderPtr(new gui::SimpleBorder(row.popupBorder, math::Vec4(1, 1, 1, 1))));
        popup->SetSize(row.popup);
        const app::MenuPtr menu(new app::Menu("blank", "A", popup, {}));
        // Without a border the content corner is the button's corner, which keeps the table's sums
        // simple.
        menu->SetBorder(gui::BorderPtr());
        menu->SetSize(Vec2(100, 20));
        parent->AddChild(gui::ComponentPtr(menu.Get()));
        menu->Open();
        // The popup's position is relative to the menu; adding the button's place gives the GUI
        // point the table lists.
        EXPECT_EQ(row.expected, row.button + popup->GetPosition()) << row.where;
    }
}

TEST_F(PopupMenuTest, TheOpenPopupFollowsTheButtonAndAWobblingOneJumpsThere)
{
    const util::SharedPtr<gui::WobbleComponent> popup(new gui::WobbleComponent);
    popup->SetSize(Vec2(60, 40));
    const app::MenuPtr menu(new app::Menu("blank", "A", gui::ComponentPtr(popup.Get()), {}));
    menu->SetBorder(gui::BorderPtr());
    menu->SetSize(Vec2(100, 20));
    menu->SetPosition(Vec2(10, 50));
    menu->Open();
    EXPECT_EQ(Vec2(100, 0), popup->GetPosition());
    EXPECT_TRUE(popup->IsWobbleOn());
    popup->Update(0.02f);
    // Anchor and position agree and the velocity is zero, so the popup has jumped to its place
    // instead of swinging there from where it was.
    EXPECT_EQ(popup->GetPosition(), popup->GetAnchor());
    EXPECT_EQ(Vec2(0, 0), popup->GetVelocity());

    // A wider button moves the open popup along to x = 130. Once closed it stays at 130 although
    // the button grows to 150.
    menu->SetSize(Vec2(130, 20));
    EXPECT_EQ(Vec2(130, 0), popup->GetPosition());
    menu->Close();
    menu->SetSize(Vec2(150, 20));
    EXPECT_EQ(Vec2(130, 0), popup->GetPosition());
}

// The button's own look in 0.6 of the colour while open, its children in the colour itself.
TEST_F(PopupMenuTest, AnOpenMenusButtonIsDrawnDarker)
{
    const app::MenuPtr menu = MakeMenu(Plain());
    // White leaves the renderer's colour unchanged when multiplied with it, so the expected
    // numbers can be worked out directly.
    menu->SetBorder(
        gui::BorderPtr(new gui::SimpleBorder(0, math::Vec4(1, 1, 1, 1), math::Vec4(1, 1, 1, 1))));
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const auto colours = [&]
    {
        // Set before the recorder exists, so this call is not among those compared.
        renderer.SetColor(math::TVector4<float>(1, 0.5f, 0.5f, 1));
        renderingtest::GLRecorder recorder;
        menu->Draw();
        std::vector<std::string> sent;
        for (const std::string& call : recorder.Calls())
            if (call.rfind("Color4fv", 0) == 0)
                sent.push_back(call);
        // Drawing has to hand the colour back unchanged, or the darkening would spread to whatever
        // is drawn next.
        EXPECT_EQ(math::TVector4<float>(1, 0.5f, 0.5f, 1), renderer.GetColor());
        return sent;
    };
    const std::vector<std::string> closed = colours();
    menu->Open();
    // Open, the menu first sends 0.6 of (1, 0.5, 0.5), which is (0.6, 0.3, 0.3) with alpha left at
    // 1, and then the full colour again. After that come the same calls as when closed; the plain
    // popup adds none.
    std::vector<std::string> open = {"Color4fv " + renderingtest::GLRecorder::Number(0.6f) + " " +
                                         renderingtest::GLRecorder::Number(0.3f) + " " +
                                         renderingtest::GLRecorder::Number(0.3f) + " 1",
                                     "Color4fv 1 0.5 0.5 1"};
    open.insert(open.end(), closed.begin(), closed.end());
    EXPECT_EQ(open, colours());
    menu->Close();
    EXPECT_EQ(closed, colours());
}

} // namespace
