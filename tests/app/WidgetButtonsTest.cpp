/*
 * Drives the menu bar's buttons by clicks, direct opens, draws and updates, and checks the
 * windows, labels and pixels that follow. The fixture first gives the bar texts of its own; the
 * tests then reach the window buttons through Entry and the show/hide button through Visibility. A
 * click changes the GUI's windows or the visibility of their layer, and the effect on a button is
 * read from its label or from a frame made by Drawn. The GUI, the language and the pointer are
 * shared, so the steps of SetUp have an order and TearDown puts the pointer back.
 */
#include "ContextMenuFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetToggleButton.h"
#include "gui/GUI.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "input/Input.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"

#include <boost/function.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{

using math::Vec2;
using math::Vec4;
using util::String;

// The two texts for hiding and showing must differ in width, because a test expects the visibility
// button to grow when one replaces the other.
const char* const kFixtureLanguage = "FileButton = \"File\";\n"
                                     "OptionsButton = \"Options\";\n"
                                     "OptionsButton_Tooltip = \"The settings\";\n"
                                     "HideWindows = \"Hide\";\n"
                                     "ShowWindows = \"Show every window\";\n";

// The menu bar's buttons in a language of the test's own: "File" without a tooltip,
// "Options" with one, and a long "ShowWindows" beside a short "HideWindows". The pointer is
// kept off the bar, so that no hover frame is drawn.
class WidgetButtonsTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        m_pointer = input::Input::GetInstance()->GetMousePos();
        MovePointer(Vec2(700, 500));
        // The file has to be in place before the language is forgotten and installed again, and
        // the rebuild comes last so that the bar's buttons are made with the new texts.
        Files()->WriteTextFile(Files()->GetLanguageDir() + "English.cfg", kFixtureLanguage);
        renderingtest::ForgetService<app::Language>();
        app::InstallTranslation();
        GUI().Rebuild();
    }
    void TearDown() override
    {
        // The pointer goes back before the base class takes down what it set up.
        MovePointer(m_pointer);
        ContextMenuTest::TearDown();
    }

    // The application's own hover pass: in the tests it is no child of the GUI's root.
    static void MovePointer(const Vec2& point)
    {
        // The stored position and the hover states are separate, so both are given the same point.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
        gui::UpdateHoverTree(*app::App::GetInstance(), true, point);
    }
    static app::WidgetVisibilityButton& Visibility()
    {
        // Children 0 to 6 are the window buttons, 7 is this one and 8 the logo. The cast to a
        // reference throws if another kind of component sits here, so a changed bar order fails at
        // once.
        return dynamic_cast<app::WidgetVisibilityButton&>(*Bar().GetChildren().at(7));
    }
    static const gui::Label& LabelOf(const gui::Component& button)
    {
        return dynamic_cast<const gui::Label&>(*button.GetChildren().at(0));
    }
    static app::WidgetPtr Create(const char* id)
    {
        // The title's key is the ID plus "Title": "Options" gives "OptionsTitle". The window
        // belongs to no group and is not yet in the GUI; the caller adds it.
        return app::Widget::CreateTranslated(String(id) + "Title", id, app::GroupPtr());
    }

    // The component drawn in white over black from the frame's top-left corner.
    apptest::Frame Drawn(gui::Component& component)
    {
        m_window.UseGUIProjection();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With white as the starting colour, a dimmer result comes from the component itself.
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        {
            // The scope ends before the frame is read, so the shift by the inset does not outlast
            // the draw.
            const rendering::MatrixScope matrix;
            const Vec2 inset = component.GetTopLeftInset();
            glTranslatef(inset.x, inset.y, 0);
            component.Draw();
        }
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        return apptest::Frame::Read();
    }
    // The brightest red of the drawn component.
    int Brightest(gui::Component& component)
    {
        // Red stands for brightness because the labels measured here are white on black, and the
        // frame holds nothing but the component.
        const apptest::Frame frame = Drawn(component);
        int brightest = 0;
        for (int y = 0; y < apptest::kFrameHeight; ++y)
            for (int x = 0; x < apptest::kFrameWidth; ++x)
                brightest = std::max(brightest, frame.Red(x, y));
        return brightest;
    }

    // Where the pointer was before the test, for TearDown to restore.
    Vec2 m_pointer;
};

TEST_F(WidgetButtonsTest, AButtonIsDimmedExactlyWhileAWindowOfItsIDIsOpen)
{
    app::WidgetToggleButton& options = Entry(4);
    // The undimmed value must be high, or half of it could not be told from the full one: 255
    // halves to 127, far outside the tolerance of 3.
    const int normal = Brightest(options);
    EXPECT_GT(normal, 200);

    options.Click();
    ASSERT_TRUE(GUI().FindWidget("Options"));
    const int dimmed = Brightest(options);
    EXPECT_NEAR(normal / 2, dimmed, 3);

    // A second window of the ID: the click takes the one found first, the other keeps the
    // button dimmed.
    GUI().AddWindow(Create("Options"));
    ASSERT_EQ(2u, GUI().GetWidgets().size());
    const app::WidgetPtr first = GUI().FindWidget("Options");
    // A copy of the list, taken before the click changes the GUI's own.
    app::WidgetList rest = GUI().GetWidgets();
    rest.erase(std::find(rest.begin(), rest.end(), first));
    options.Click();
    EXPECT_EQ(rest, GUI().GetWidgets());
    EXPECT_NEAR(normal / 2, Brightest(options), 3);

    // The last window of the ID goes, and the brightness must return exactly, not just within the
    // tolerance.
    options.Click();
    EXPECT_FALSE(GUI().FindWidget("Options"));
    EXPECT_EQ(normal, Brightest(options));
}

TEST_F(WidgetButtonsTest, DrawingLeavesTheColourAndTheAttributeStackAsFound)
{
    // With the Options window open, entry 4 is drawn dimmed and entry 1 is not, so both ways of
    // drawing are covered.
    Entry(4).Click();
    for (gui::Component* button :
         {static_cast<gui::Component*>(&Entry(4)), static_cast<gui::Component*>(&Entry(1)),
          static_cast<gui::Component*>(&Visibility())})
    {
        m_window.UseGUIProjection();
        // Four different components, none of them 1, so that a button which resets the colour to
        // white or leaves its dimming behind is noticed.
        const Vec4 colour(0.8f, 0.6f, 0.4f, 0.9f);
        rendering::Renderer::GetInstance()->SetColor(colour);
        const apptest::GLState before = apptest::GLState::Read();
        button->Draw();
        const apptest::GLState after = apptest::GLState::Read();
        EXPECT_EQ(before.attribDepth, after.attribDepth);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(before.color[i], after.color[i]) << i;
        // The renderer keeps a colour beside OpenGL's current one, and both have to come back.
        EXPECT_EQ(colour, rendering::Renderer::GetInstance()->GetColor());
    }
}

TEST_F(WidgetButtonsTest, OpeningClosesTheFileWindowAndNeverLooksForAnOpenOne)
{
    Entry(0).Click();
    // Holding the pointer keeps the window alive, so that it can still be asked whether it is
    // closing.
    const app::WidgetPtr file = GUI().FindWidget("File");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->IsClosing());
    Entry(4).Click();
    EXPECT_TRUE(GUI().FindWidget("Options"));
    EXPECT_TRUE(file->IsClosing());

    Clear();
    // OpenWidget is called directly, past the click's search for an open window: two calls give
    // two Toolbar windows at the same place. The extra parentheses below keep the macro from
    // splitting the list at its commas.
    Entry(1).OpenWidget();
    Entry(1).OpenWidget();
    EXPECT_EQ(
        (std::vector<std::pair<String, Vec2>>{{"Toolbar", Vec2(0, 31)}, {"Toolbar", Vec2(0, 31)}}),
        Open());
}

TEST_F(WidgetButtonsTest, AnEmptyPlacementThrowsBeforeTheWindowIsAdded)
{
    // A default placement is an empty function, which is accepted here and throws once called. As
    // the GUI stays without windows, the placement must be asked for before the window is added.
    app::WidgetToggleButton button("OptionsTitle", "Options", "OptionsButton",
                                   app::WidgetPlacement(), "");
    EXPECT_THROW(button.OpenWidget(), boost::bad_function_call);
    EXPECT_TRUE(GUI().GetWidgets().empty());
}

TEST_F(WidgetButtonsTest, TheTooltipIsThereOnlyWhenTheLanguageHasOne)
{
    // The tooltip's key is the button's key plus "_Tooltip"; the fixture's language has one for
    // OptionsButton and none for FileButton.
    EXPECT_FALSE(Entry(0).GetTooltip());
    EXPECT_TRUE(Entry(4).GetTooltip());
}

// Each entry, clicked while the layer is hidden, brings back every window, and the
// visibility button turns back to a white "HideWindows" at the next frame.
TEST_F(WidgetButtonsTest, OpeningAWindowShowsTheHiddenLayerAgain)
{
    const app::Language& language = *app::Language::GetInstance();
    for (size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(Entry(i).GetWidgetID());
        Clear();
        // A click closes an open window of the entry's own ID, so the window meant to stay needs a
        // different one; entry 2 therefore gets "Help".
        const app::WidgetPtr kept = Create(i == 2 ? "Help" : "SimControl");
        GUI().AddWindow(kept);
        Visibility().Click();
        ASSERT_FALSE(GUI().AreWidgetsVisible());
        ASSERT_EQ(language.Translate("ShowWindows"), LabelOf(Visibility()).GetText());

        Entry(i).Click();
        EXPECT_TRUE(GUI().AreWidgetsVisible());
        // The visible flag is not enough: the layer must hang under the GUI again and still hold
        // the window that was open before.
        EXPECT_TRUE(GUI().HasChild(GUI().GetWindowLayer()));
        EXPECT_TRUE(GUI().GetWindowLayer()->HasChild(gui::ComponentPtr(kept.Get())));
        // The entry brought the layer back without going through the visibility button, which
        // catches up in its update; no time needs to pass.
        Bar().Update(0);
        EXPECT_EQ(language.Translate("HideWindows"), LabelOf(Visibility()).GetText());
        EXPECT_EQ(Vec4(1, 1, 1, 1), LabelOf(Visibility()).GetTextStyle().color);
    }
}

TEST_F(WidgetButtonsTest, TheVisibilityButtonFitsItsLabelBothWays)
{
    const app::Language& language = *app::Language::GetInstance();
    app::WidgetVisibilityButton& button = Visibility();
    // The same label object is read after each click, so its text and size below are current ones,
    // while the width in "shown" is a copy from the start.
    const gui::Label& label = LabelOf(button);
    const math::real shown = button.GetSize().x;
    EXPECT_EQ(label.GetOuterSize().x, shown);

    button.Click();
    EXPECT_FALSE(GUI().AreWidgetsVisible());
    EXPECT_EQ(app::WidgetVisibilityButton::Off, button.GetState());
    EXPECT_EQ(language.Translate("ShowWindows"), label.GetText());
    EXPECT_EQ(Vec4(1, 0.1f, 0.1f, 1), label.GetTextStyle().color);
    EXPECT_GT(button.GetSize().x, shown);
    EXPECT_EQ(label.GetOuterSize().x, button.GetSize().x);
    // The logo after it moves along.
    EXPECT_EQ(button.GetPosition().x + button.GetOuterSize().x + 6,
              Bar().GetChildren().at(8)->GetPosition().x);

    button.Click();
    EXPECT_TRUE(GUI().AreWidgetsVisible());
    EXPECT_EQ(language.Translate("HideWindows"), label.GetText());
    EXPECT_EQ(Vec4(1, 1, 1, 1), label.GetTextStyle().color);
    EXPECT_EQ(shown, button.GetSize().x);
}

TEST_F(WidgetButtonsTest, AHideBeforeTheFirstUpdateShowsOnTheLabelAfterIt)
{
    const app::Language& language = *app::Language::GetInstance();
    // This button is not part of the bar, and the layer is hidden through the GUI before the
    // button has ever updated. Its first update must notice the difference, change the label and
    // call back once.
    const gui::ComponentPtr button(new app::WidgetVisibilityButton);
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    dynamic_cast<app::WidgetVisibilityButton&>(*button).AddCallback(counter->Callback());
    GUI().SetWidgetsVisible(false);
    button->Update(0);
    EXPECT_EQ(language.Translate("ShowWindows"), LabelOf(*button).GetText());
    EXPECT_EQ(Vec4(1, 0.1f, 0.1f, 1), LabelOf(*button).GetTextStyle().color);
    EXPECT_EQ(1, counter->calls);
    // A frame that finds the layer as the button left it changes nothing.
    button->Update(0);
    EXPECT_EQ(1, counter->calls);
}

// Over black, the shown label is white and the hidden one red.
TEST_F(WidgetButtonsTest, TheHiddenLabelIsDrawnRed)
{
    app::WidgetVisibilityButton& button = Visibility();
    // Counts the pixels that are clearly red or clearly white. The hidden label's green and blue
    // of 0.1 come to about 26, below 60; half-covered glyph edges reach about 127 and count as
    // neither.
    const auto count = [](const apptest::Frame& frame, bool red)
    {
        int found = 0;
        for (int y = 0; y < apptest::kFrameHeight; ++y)
            for (int x = 0; x < apptest::kFrameWidth; ++x)
            {
                const unsigned char* p = frame.At(x, y);
                const bool isRed = p[0] > 200 && p[1] < 60 && p[2] < 60;
                const bool isWhite = p[0] > 200 && p[1] > 200 && p[2] > 200;
                found += red ? isRed : isWhite;
            }
        return found;
    };
    const apptest::Frame shown = Drawn(button);
    EXPECT_GT(count(shown, false), 10);
    EXPECT_EQ(0, count(shown, true));
    button.Click();
    const apptest::Frame hidden = Drawn(button);
    EXPECT_GT(count(hidden, true), 10);
    EXPECT_EQ(0, count(hidden, false));
}

} // namespace
