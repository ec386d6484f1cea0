/*
 * Checks the menu bar from outside: its entries, the windows that clicks and the help key open and
 * close, and the pixels it draws. The tests act on the bar or the GUI and then look windows up by
 * id or compare positions, so the ids, the order of the bar's children and the fixed coordinates
 * are all part of what is pinned down. Child indices link the tests: 0 to 6 are the entries, 7 the
 * visibility button and 8 the logo, so reordering the bar breaks many tests at once. The tests
 * share singletons and GL state, and those that resize the root or enable GL modes put that back
 * at the end.
 */
#include "MenuFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/base/Language.h"
#include "app/base/Meta.h"
#include "app/scene/Group.h"
#include "app/widgets/LayerFilterWidget.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "app/widgets/WidgetToggleButton.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "input/KeyEvent.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/TextureFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using math::Vec2;
using util::String;

// Serves both as the hot key looked up on the Help entry and as the key code sent in events, so
// the bar's binding and this value have to agree.
const int kHelpKey = 282;

using MenuBarTest = apptest::MenuTest;

TEST_F(MenuBarTest, TheEntriesComeInOrderWithTheirPicturesAndTexts)
{
    const app::Language& language = *app::Language::GetInstance();
    const struct
    {
        const char* id;
        const char* buttonKey;
    } entries[] = {
        {"File", "FileButton"},
        {"Toolbar", "ToolbarButton"},
        {"SimControl", "SimControlButton"},
        {"EntityOptions", "EntityOptionsButton"},
        {"Options", "OptionsButton"},
        {"Help", "HelpButton"},
        {"About", "AboutButton"},
    };
    const gui::ComponentList& children = Bar().GetChildren();
    // Seven entries, the visibility button and the logo make nine. This is an ASSERT because the
    // fixed indices below rely on it.
    ASSERT_EQ(9u, children.size());
    EXPECT_EQ(Vec2(0, 0), Bar().GetPosition());
    for (size_t i = 0; i < std::size(entries); ++i)
    {
        SCOPED_TRACE(entries[i].id);
        EXPECT_EQ(entries[i].id, Entry(i).GetWidgetID());
        EXPECT_EQ(language.Translate(entries[i].buttonKey), Text(*Entry(i).GetChildren().at(0)));
        // The first entry alone has two more children after its label; the last of them is the
        // arrow measured below.
        EXPECT_EQ(i == 0 ? 3u : 1u, Entry(i).GetChildren().size());
    }
    // The arrow keeps its proportions within 8 x 16.
    EXPECT_EQ(Vec2(8, 8), Entry(0).GetChildren().at(2)->GetSize());
    EXPECT_EQ(1u, Entry(5).m_hotKeys.count(kHelpKey));
    EXPECT_TRUE(dynamic_cast<app::WidgetVisibilityButton*>(children.at(7).Get()));

    const gui::ComponentList& logo = children.at(8)->GetChildren();
    ASSERT_EQ(2u, logo.size());
    EXPECT_EQ(Vec2(68, 16), logo.at(0)->GetSize());
    EXPECT_EQ(" v5.28", Text(*logo.at(1)));
    EXPECT_GT(logo.at(1)->GetSize().x, 0);
    // Left to right, 6 apart, the bar just as large as its content.
    for (size_t i = 1; i < children.size(); ++i)
        EXPECT_EQ(children[i - 1]->GetPosition().x + children[i - 1]->GetOuterSize().x + 6,
                  children[i]->GetPosition().x);
    // The bar ends at the right edge of its last child, so no gap of 6 follows the logo.
    EXPECT_EQ(children.back()->GetPosition().x + children.back()->GetOuterSize().x,
              Bar().GetSize().x);
}

TEST_F(MenuBarTest, AnEntryClosesItsOpenWindowAndOpensANewOneAtItsPlace)
{
    app::WidgetToggleButton& toolbar = Entry(1);
    toolbar.Click();
    const app::WidgetPtr first = GUI().FindWidget("Toolbar");
    ASSERT_TRUE(first);
    EXPECT_EQ(Vec2(0, 31), first->GetPosition());
    toolbar.Click();
    EXPECT_FALSE(GUI().FindWidget("Toolbar"));
    toolbar.Click();
    const app::WidgetPtr second = GUI().FindWidget("Toolbar");
    ASSERT_TRUE(second);
    // The reopened window is a new object, not the closed one shown again, yet it lands at the
    // same place.
    EXPECT_NE(first, second);
    EXPECT_EQ(Vec2(0, 31), second->GetPosition());

    // Opening shows the hidden windows again.
    GUI().SetWidgetsVisible(false);
    Entry(2).Click();
    EXPECT_TRUE(GUI().AreWidgetsVisible());
    EXPECT_EQ(Vec2(0, 70), GUI().FindWidget("SimControl")->GetPosition());
}

TEST_F(MenuBarTest, TheEntityOptionsOpenOnlyWhenClosed)
{
    Bar().ShowEntityOptions();
    const app::WidgetPtr open = GUI().FindWidget("EntityOptions");
    ASSERT_TRUE(open);
    EXPECT_EQ(Vec2(0, 117), open->GetPosition());
    // Moving the window makes a second opening visible: if the next call placed it again, it would
    // be back at (0, 117).
    open->SetPosition(Vec2(5, 5));
    Bar().ShowEntityOptions();
    EXPECT_EQ(1u, GUI().GetWidgets().size());
    EXPECT_EQ(open, GUI().FindWidget("EntityOptions"));
    EXPECT_EQ(Vec2(5, 5), open->GetPosition());
}

TEST_F(MenuBarTest, F1AloneTogglesHelp)
{
    const struct
    {
        const char* name;
        bool alt, ctrl, shift;
    } modified[] = {
        {"alt", true, false, false}, {"ctrl", false, true, false}, {"shift", false, false, true}};
    for (const auto& row : modified)
    {
        // One modifier at a time is set on an otherwise plain help key press, and none of the
        // three may open the window.
        input::KeyEvent event(kHelpKey, 0, true, Vec2());
        event.alt = row.alt;
        event.ctrl = row.ctrl;
        event.shift = row.shift;
        GUI().OnKey(event);
        EXPECT_FALSE(GUI().FindWidget("Help")) << row.name;
    }
    GUI().OnKey(input::KeyEvent(kHelpKey, 0, true, Vec2()));
    // The release must not toggle as well. If it did, the window opened by the press would be gone
    // before the lookup below.
    GUI().OnKey(input::KeyEvent(kHelpKey, 0, false, Vec2()));
    const app::WidgetPtr help = GUI().FindWidget("Help");
    ASSERT_TRUE(help);
    EXPECT_EQ(Vec2(32, 149), help->GetPosition());
    GUI().OnKey(input::KeyEvent(kHelpKey, 0, true, Vec2()));
    EXPECT_FALSE(GUI().FindWidget("Help"));
}

TEST_F(MenuBarTest, TheStartLayoutLeavesExactlyTheThreeStartWindows)
{
    // Vectors compare element by element, so the order of the windows counts as well as their ids
    // and positions.
    const std::vector<std::pair<String, Vec2>> start = {
        {"Toolbar", Vec2(0, 31)}, {"SimControl", Vec2(0, 70)}, {"EntityOptions", Vec2(0, 117)}};
    GUI().ResetWidgets();
    EXPECT_EQ(start, Open());

    // Disturbs the layout in three ways: a start window is moved, an extra Help window is opened
    // and a second window with the id Toolbar is added. The reset has to undo all of them.
    GUI().FindWidget("Toolbar")->SetPosition(Vec2(300, 300));
    Entry(5).Click();
    GUI().AddWindow(app::Widget::Create("Toolbar", "Toolbar", app::GroupPtr()));
    GUI().ResetWidgets();
    EXPECT_EQ(start, Open());
}

TEST_F(MenuBarTest, CentredWindowsStayOnTheScreen)
{
    // The root belongs to the GUI singleton, so its size is saved here and restored at the end.
    // The loop uses only EXPECT checks, which don't return early and skip the restore.
    const gui::ComponentPtr root = gui::GUI::GetInstance()->GetRoot();
    const Vec2 rootSize = root->GetSize();
    root->SetSize(Vec2(800, 600));
    const struct
    {
        const char* id;
        Vec2 body;
        bool leftEdge;
        bool topEdge;
    } rows[] = {
        {"CentredSmall", Vec2(40, 30), false, false},
        {"CentredWide", Vec2(640, 30), true, false},
        {"CentredTall", Vec2(40, 420), false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
        // The factory is a singleton and may still hold these makers when the test is repeated in
        // one process, so each id is registered only once.
        if (!factory.HasMaker(row.id))
            factory.RegisterGrouplessMaker(
                row.id,
                [size = row.body]
                {
                    gui::ComponentPtr body(new gui::Component(gui::LayoutPtr()));
                    body->SetMinSize(size);
                    body->SetSize(size);
                    return body;
                },
                0);
        const app::WidgetPtr widget = app::Widget::Create(row.id, row.id, app::GroupPtr());
        // Starting minimized shows that placing also restores the window. The outer size is read
        // after that, so it is that of the restored window.
        widget->Minimize();
        app::PlaceCentred(widget);
        EXPECT_FALSE(widget->IsMinimized());
        const Vec2 outer = widget->GetOuterSize();
        EXPECT_GE(outer.x, row.body.x);
        // Half of 800 x 600, less half the window, less a shift of 100 left and 200 up. A width of
        // 640 gives 400 - 320 - 100 = -20, so x is held at 0; a height of 420 gives 300 - 210 -
        // 200 = -110, so y is.
        const Vec2 centred = Vec2(400, 300) - outer / 2 - Vec2(100, 200);
        EXPECT_EQ(row.leftEdge ? 0 : centred.x, widget->GetPosition().x);
        EXPECT_EQ(row.topEdge ? 0 : centred.y, widget->GetPosition().y);
        // Confirms that the table's flags match the measured sizes, so a row can't stop exercising
        // its edge unnoticed if the window frame changes.
        EXPECT_EQ(row.leftEdge, centred.x < 0);
        EXPECT_EQ(row.topEdge, centred.y < 0);
    }
    root->SetSize(rootSize);
}

TEST_F(MenuBarTest, ScaledIconsKeepTheirProportions)
{
    WritePicture("data/textures/wide.png", 30, 10);
    // The number passed is the height, and the width follows from the picture: 30 * 20 / 10 = 60.
    EXPECT_EQ(Vec2(60, 20), app::MakeScaledIcon("wide", 20)->GetSize());
    EXPECT_EQ(Vec2(12, 4), app::MakeScaledIcon("wide", 4)->GetSize());
    WritePicture("data/textures/tall.png", 5, 40);
    // Shrinking works the same way: 5 * 16 / 40 = 2.
    EXPECT_EQ(Vec2(2, 16), app::MakeScaledIcon("tall", 16)->GetSize());
}

TEST_F(MenuBarTest, TheVisibilityButtonFollowsTheWindowLayer)
{
    const app::Language& language = *app::Language::GetInstance();
    auto& button = dynamic_cast<app::WidgetVisibilityButton&>(*Bar().GetChildren().at(7));
    // Reads the text afresh at each call, so the same check works before and after a change.
    const auto label = [&button] { return Text(*button.GetChildren().at(0)); };
    EXPECT_EQ(language.Translate("HideWindows"), label());
    GUI().SetWidgetsVisible(false);
    // The layer was hidden without the button, which picks up the new state in the bar's update.
    // After a click the label is right with no update in between.
    Bar().Update(0);
    EXPECT_EQ(language.Translate("ShowWindows"), label());
    button.Click();
    EXPECT_TRUE(GUI().AreWidgetsVisible());
    EXPECT_EQ(language.Translate("HideWindows"), label());
    button.Click();
    EXPECT_FALSE(GUI().AreWidgetsVisible());
    EXPECT_EQ(language.Translate("ShowWindows"), label());
}

TEST_F(MenuBarTest, ALevelChangeBuildsANewBarAndKeepsTheWindows)
{
    Entry(1).Click();
    const app::MenuBarPtr before = GUI().GetMenuBar();
    // Setting the variable replaces the bar at once; no update runs before the checks.
    GUI().FindVariable("level")->SetValue(script::ToObject(3));
    EXPECT_NE(before, GUI().GetMenuBar());
    EXPECT_FALSE(GUI().HasChild(gui::ComponentPtr(before.Get())));
    EXPECT_TRUE(GUI().HasChild(gui::ComponentPtr(GUI().GetMenuBar().Get())));
    ASSERT_TRUE(GUI().FindWidget("Toolbar"));
    EXPECT_EQ(Vec2(0, 31), GUI().FindWidget("Toolbar")->GetPosition());
    // The new bar's entry closes the window the old one opened.
    Entry(1).Click();
    EXPECT_FALSE(GUI().FindWidget("Toolbar"));
}

TEST_F(MenuBarTest, TheScriptMenuAndAboutBodiesAreRegistered)
{
    const app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    EXPECT_TRUE(factory.HasMaker("ScriptMenu"));
    EXPECT_TRUE(factory.HasMaker("About"));
    EXPECT_EQ(0, factory.GetFlags("ScriptMenu"));
    const app::GroupPtr group(new app::Group("named"));
    // A group without entities has nothing to edit.
    const gui::ComponentPtr menu = factory.MakeBody("ScriptMenu", group);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->GetChildren().empty());
    EXPECT_TRUE(app::MakeLayerFilterWidget());
}

// The bar drawn from the GUI's corner, over black: the logo's emblem and the version's
// white letters.
TEST_F(MenuBarTest, TheBarShowsTheLogoAndTheVersion)
{
    m_window.UseGUIProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const gui::Component& logo = *Bar().GetChildren().at(8);
    // The bar's own content corner is the origin it draws from.
    const Vec2 logoAt = logo.GetPosition() + logo.GetTopLeftInset();
    // Shifts the bar so that the given x falls on the frame's left edge and the logo's top on its
    // upper edge. The pixels can then be found at small fixed offsets, wherever the bar puts the
    // logo.
    const auto drawFrom = [&](math::real x)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        const rendering::MatrixScope matrix;
        glTranslatef(-x, -logoAt.y, 0);
        Bar().Draw();
        return apptest::Frame::Read();
    };
    // The blue ball in the emblem's lower right.
    const apptest::Frame emblem = drawFrom(logoAt.x);
    // Frame rows count from the bottom, as OpenGL reads them, so this is column 9 in the 12th row
    // from the top.
    const unsigned char* ball = emblem.At(9, apptest::kFrameHeight - 1 - 11);
    EXPECT_GT(ball[2], 200) << emblem.Text(9, apptest::kFrameHeight - 1 - 11);
    // Strong blue with weak red tells the ball from white, which would also pass the blue check.
    EXPECT_LT(ball[0], 120);

    const gui::Component& version = *logo.GetChildren().at(1);
    // The version's position is relative to the logo, so adding it to the logo's corner brings the
    // text to the left edge.
    const apptest::Frame text = drawFrom(logoAt.x + version.GetPosition().x);
    int white = 0;
    // Only the top 16 rows are searched, the height of the logo's picture, and no further right
    // than the label or the frame reaches. Red and blue must both be high, which leaves out the
    // blue of the emblem.
    for (int y = apptest::kFrameHeight - 16; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < std::min<int>(int(version.GetSize().x), apptest::kFrameWidth); ++x)
            if (text.Red(x, y) > 200 && text.At(x, y)[2] > 200)
                ++white;
    EXPECT_GT(white, 10);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

} // namespace
