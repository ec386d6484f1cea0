/*
 * Checks the controls that panels and menus are made of: labelled buttons, sliders and check
 * boxes, and the separator lines. The makers are called directly and the results inspected through
 * the component tree, then driven with synthetic mouse events whose effects are read from
 * attributes, the scene and the undo stack. Undo steps are counted as a difference from a number
 * taken before the action, so that number must be read after the setup. The drawing tests run
 * inside a GUI drawing state, set a colour, draw one component over black and read the frame back,
 * whose rows run from the bottom up.
 */
#include "ContextMenuFixture.h"
#include "DrawFrame.h"
#include "PublishedSceneObjects.h"
#include "app/entities/BoxEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/tools/GearTool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/ToolOptions.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"
#include "support/LogCapture.h"
#include "util/String.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec4;
using util::String;
using FloatAttrib = util::SharedPtr<script::TAttrib<float>>;

const Vec4 kWhite(1, 1, 1, 1);

// Gives "(none)" both for a missing tooltip and for one that is no text box, so a test can compare
// plain strings.
String TooltipOf(const gui::Component& component)
{
    const auto* box = dynamic_cast<const gui::TextBox*>(component.GetTooltip().Get());
    return box ? box->GetText() : "(none)";
}

// Whether a text box anywhere in the tree begins with the text (a slider's name ends in ": ").
bool Shows(const gui::Component& component, const String& text)
{
    // Looks at the component itself first, then goes depth-first through its children. The
    // comparison is by prefix: "Beide" also matches a slider's "Beide: ".
    const auto* box = dynamic_cast<const gui::TextBox*>(&component);
    if (box && util::StartsWith(box->GetText(), text))
        return true;
    for (const gui::ComponentPtr& child : component.GetChildren())
        if (Shows(*child, text))
            return true;
    return false;
}

// A bare parent without a layout, to take the controls that a maker adds.
gui::ComponentPtr Container()
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
}

// Updates the position Input keeps, apart from the position each click or drag event carries; the
// movement is zero.
void SetMouse(const Vec2& at)
{
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
}

// The slider's local (0, 0) in GUI units; its frame only moves it.
Vec2 Origin(const gui::Slider& slider)
{
    // The transform leads from GUI to local units. For a slider at (30, 10) it takes (0, 0) to
    // (-30, -10), and the sign change gives the place back.
    return -math::TransformPointAffine(slider.GetTransform(), Vec2(0, 0));
}

// Where a slider of that size and range puts its knob for the value.
math::real PositionOf(const gui::Slider& slider, double value)
{
    // A second slider is asked instead, so that the real one keeps its value and none of its
    // attributes is written.
    const gui::SliderPtr probe(new gui::Slider(slider.GetRange().first, slider.GetRange().second));
    probe->SetLogarithmic(slider.IsLogarithmic());
    probe->SetSize(slider.GetSize());
    probe->SetValue(value);
    return probe->ValueToPosition();
}

// A left drag along the slider's middle line from one local x to another.
void Drag(gui::Slider& slider, math::real fromX, math::real toX)
{
    // Half the height keeps the pointer on the slider throughout.
    const math::real y = slider.GetSize().y / 2;
    const Vec2 start = Origin(slider) + Vec2(fromX, y);
    const Vec2 end = Origin(slider) + Vec2(toX, y);
    const int left = input::Key::MOUSE_LEFT;
    SetMouse(start);
    slider.OnDragStart(input::DragEvent(start, Vec2(), start, left));
    // One step covers the whole way: the event carries the starting point, the movement and the
    // point reached.
    slider.OnDrag(input::DragEvent(start, end - start, end, left));
    slider.OnDragEnd(input::DragEvent(start, Vec2(), end, left));
}

class ControlsTest : public apptest::ContextMenuTest
{
protected:
    // The reader's tables hold the entities an undo brought back until the next reading.
    ~ControlsTest() override { app::Serializer::GetInstance()->BeginReading(); }

    // English and "Fixture", the current language: "Both" and its tooltip in both,
    // "EnglishOnly" in both but its tooltip in English alone.
    void UseFixtureLanguages()
    {
        // The files have to be in place before the language is loaded below.
        const String dir = Files()->GetLanguageDir();
        Files()->WriteTextFile(dir + "English.cfg",
                               "Both = \"Both\";\nBoth_Tooltip = \"Both tip\";\n"
                               "EnglishOnly = \"English only\";\n"
                               "EnglishOnly_Tooltip = \"English tip\";\n");
        Files()->WriteTextFile(dir + "Fixture.cfg",
                               "Both = \"Beide\";\nBoth_Tooltip = \"Beide Hinweis\";\n"
                               "EnglishOnly = \"Nur englisch\";\n");
        // Drops the Language service so that the next GetInstance() starts afresh with the files
        // written above, not with tables loaded earlier.
        renderingtest::ForgetService<app::Language>();
        app::Language::GetInstance()->Load("Fixture");
    }
    static app::Undoer& Undo() { return *app::Undoer::GetInstance(); }
    // Compare this only with an earlier count, as the stack need not be empty when a test starts.
    static size_t Steps() { return Undo().GetUndoStack().size(); }
    // Adds a box to the scene and returns the box's own friction attribute, so writing through the
    // result changes the box.
    FloatAttrib AddedBoxFriction(float friction)
    {
        const app::EntityPtr box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
        m_scene.AddEntity(box);
        const FloatAttrib attrib =
            util::SharedPtrDynamicCast<script::TAttrib<float>>(box->FindVariable("friction"));
        attrib->Set(friction);
        return attrib;
    }
    // Reads the boxes through the scene's present entity list, in its order. Attributes kept from
    // before an undo will not do, because the undo brings back entities of its own.
    std::vector<float> SceneFrictions() const
    {
        std::vector<float> values;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (dynamic_cast<const app::BoxEntity*>(entity.Get()))
                values.push_back(util::SharedPtrDynamicCast<script::TAttrib<float>>(
                                     entity->FindVariable("friction"))
                                     ->GetValue());
        return values;
    }

    // Snapshots write the scene as its text names it.
    apptest::PublishedSceneObjects m_published;
};

// Every maker labels its control with the key's text and explains it only with a tooltip of
// the current language; a key known nowhere shows in brackets, with a warning.
TEST_F(ControlsTest, EveryMakerTakesTheTooltipOfTheCurrentLanguageOnly)
{
    UseFixtureLanguages();
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    // The attributes behind the multi-attribute slider and the check box; their values play no
    // part in the labels checked here.
    const FloatAttrib value(new script::Attrib<float>("value", 0.5f));
    const util::SharedPtr<script::TAttrib<bool>> flag(new script::Attrib<bool>("flag", true));
    const gui::ComponentPtr container = Container();
    const struct
    {
        const char* name;
        // One signature for makers that return different pointer types; each lambda converts its
        // result to a plain component pointer.
        std::function<gui::ComponentPtr(const String&)> make;
    } makers[] = {
        {"text button",
         [&](const String& key) {
             return gui::ComponentPtr(
                 app::MakeTextButton(container, key, counter->Callback()).Get());
         }},
        {"slider",
         [&](const String& key)
         {
             return gui::ComponentPtr(
                 app::MakeAttribSlider(container, key, gui::SliderPtr(new gui::Slider(0, 1)), false)
                     .Get());
         }},
        {"multi-attribute slider",
         [&](const String& key)
         {
             return gui::ComponentPtr(
                 app::MakeMultiAttribSlider(container, key, 0, 1, {value}, false).Get());
         }},
        {"icon button",
         [&](const String& key)
         {
             return gui::ComponentPtr(
                 app::CreateIconButton("blank", key, counter->Callback(), "", kWhite).Get());
         }},
        {"check box", [&](const String& key)
         { return gui::ComponentPtr(app::MakeAttribCheckbox(key, flag).Get()); }},
    };
    const struct
    {
        // The label falls back no further than the current language's entry, and the tooltip not
        // at all: "EnglishOnly" shows "Nur englisch" and no tooltip, although English has one.
        const char* key;
        const char* label;
        const char* tooltip;
    } keys[] = {
        {"Both", "Beide", "Beide Hinweis"},
        {"EnglishOnly", "Nur englisch", "(none)"},
        {"Nowhere", "[Nowhere]", "(none)"},
    };
    for (const auto& maker : makers)
        for (const auto& key : keys)
        {
            SCOPED_TRACE(String(maker.name) + ", " + key.key);
            // A new capture for each pair of maker and key, opened before the control is made, so
            // a warning counts only for the control that caused it.
            testsupport::LogCapture log;
            const gui::ComponentPtr control = maker.make(key.key);
            ASSERT_TRUE(control);
            EXPECT_TRUE(Shows(*control, key.label));
            EXPECT_EQ(key.tooltip, TooltipOf(*control));
            // Works both ways: the warning must appear for "Nowhere" and must be absent for the
            // two known keys.
            EXPECT_EQ(String(key.key) == "Nowhere",
                      log.Contains("English and Fixture translation missing for Nowhere"));
        }
}

// The button returned is the very child added to the container, and its text is the button's own
// label, unlike the child label of an icon button.
TEST_F(ControlsTest, ATextButtonJoinsTheContainerAndRunsItsCallback)
{
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    const gui::ComponentPtr container = Container();
    const util::SharedPtr<gui::Button> button =
        app::MakeTextButton(container, "ResetView", counter->Callback());
    ASSERT_EQ(1u, container->GetChildren().size());
    EXPECT_EQ(button.Get(), container->GetChildren()[0].Get());
    EXPECT_EQ(T("ResetView"), button->GetLabel()->GetText());
    button->Click();
    EXPECT_EQ(1, counter->calls);
}

// A drag over three objects writes all three and is one step; undo takes the scene back.
TEST_F(ControlsTest, AMadeSliderRecordsEachChangeAsOneUndoStep)
{
    // All three start at 2, so the slider has one common value to show.
    const app::FloatAttribList frictions = {AddedBoxFriction(2), AddedBoxFriction(2),
                                            AddedBoxFriction(2)};
    const gui::ComponentPtr container = Container();
    const auto labeled = app::MakeMultiAttribSlider(container, "Friction", 0, 10, frictions, false);
    ASSERT_TRUE(labeled);
    gui::Slider& slider = *labeled->GetSlider();
    EXPECT_EQ(2, slider.GetValue());
    // Taken after the boxes were added and the slider made, so that only the drag is counted.
    const size_t before = Steps();
    // The drag starts on the knob, at the place for 2, and ends where the slider would put it for
    // 3.
    Drag(slider, PositionOf(slider, 2), PositionOf(slider, 3));
    EXPECT_EQ((std::vector<float>{3, 3, 3}), SceneFrictions());
    ASSERT_EQ(before + 1, Steps());
    EXPECT_EQ("UndoSliderChange", Undo().GetUndoTop()->GetName());
    Undo().Undo();
    // Read from the scene again, since the attributes in frictions belong to the boxes from before
    // the undo.
    EXPECT_EQ((std::vector<float>{2, 2, 2}), SceneFrictions());

    // Mixed values and the last default: a middle click sets it everywhere, one step.
    const app::FloatAttribList mixed = {FloatAttrib(new script::Attrib<float>("value", 1)),
                                        FloatAttrib(new script::Attrib<float>("value", 4))};
    const auto both = app::MakeMultiAttribSlider(container, "Friction", 0, 10, mixed, false);
    gui::Slider& middle = *both->GetSlider();
    // The values 1 and 4 differ, so there is no common one, and the slider holds NaN instead.
    EXPECT_TRUE(std::isnan(middle.GetValue()));
    const size_t beforeClick = Steps();
    const Vec2 at = Origin(middle) + middle.GetSize() / 2;
    // The pointer, the hover state and the event must agree on the slider's middle before the
    // click is delivered.
    SetMouse(at);
    middle.SetHovered(true);
    middle.OnClick(input::ClickEvent(at, input::Key::MOUSE_MIDDLE, 1));
    // An attribute's default is the value it was made with. The last of the list was made with 4,
    // so the first goes from 1 to 4 and the second stays.
    EXPECT_EQ(4, mixed[0]->GetValue());
    EXPECT_EQ(4, mixed[1]->GetValue());
    // These attributes belong to no entity in the scene, yet the click is recorded, and once for
    // both.
    EXPECT_EQ(beforeClick + 1, Steps());
}

// The tools' settings are in no snapshot: the gear panel's sliders record nothing.
TEST_F(ControlsTest, TheGearPanelsSlidersRecordNoStep)
{
    app::GearTool& tool = *app::Tools::GetInstance()->GetGearTool();
    const gui::ComponentPtr panel = app::MakeGearToolOptionsPanel(tool);
    // The panel's first child is the slider for the cog size; the cast gives null if that is no
    // longer so.
    auto* size = dynamic_cast<gui::LabeledSlider*>(panel->GetChildren().at(0).Get());
    ASSERT_TRUE(size);
    gui::Slider& slider = *size->GetSlider();
    // The drag has to start from the knob's present place, which depends on the tool's current
    // setting.
    const float cogSize = tool.m_cogSize.Get();
    const size_t before = Steps();
    Drag(slider, PositionOf(slider, cogSize), PositionOf(slider, 1));
    // Shows that the drag took effect; without this, an unchanged step count would prove nothing.
    EXPECT_FLOAT_EQ(1, tool.m_cogSize.Get());
    EXPECT_EQ(before, Steps());
    // The tool comes from the shared Tools instance, not from this test, so its setting is put
    // back for whoever uses it next.
    tool.FindVariable("cogSize")->ResetToDefault();
}

// Beyond the track's ends the end values, inside a logarithmic scale.
TEST_F(ControlsTest, ALogarithmicSliderReachesItsEndValuesAtTheTracksEnds)
{
    // The scale runs from 0.01 to 1000, while the last two arguments replace the values at its
    // ends with 0 and infinity, which a logarithmic scale cannot reach by itself.
    const auto labeled = app::MakeAttribSlider(
        Container(), "Friction", gui::SliderPtr(new gui::Slider(0.01, 1000)), true, 0.0, HUGE_VAL);
    const gui::Slider& slider = *labeled->GetSlider();
    EXPECT_EQ(0, slider.PositionToValue(0));
    EXPECT_EQ(HUGE_VAL, slider.PositionToValue(slider.GetSize().x));
    // In powers of ten the scale runs from -2 to 3. Its middle is 0.5, so half the track gives
    // 10^0.5, about 3.16.
    EXPECT_NEAR(std::pow(10.0, 0.5), slider.PositionToValue(slider.GetSize().x / 2), 1e-9);
}

// Labels of texture buttons start 36 from the content's left, or right after a wider icon.
TEST_F(ControlsTest, ATextureButtonLinesItsLabelUpAfterTheIndent)
{
    // The picture must exist before the icon below asks for its texture.
    apptest::InstallWhitePictures(WorkDir() + "data/textures/", {"white"});
    const gui::Icon::TextureHandle texture = gui::IconPtr(new gui::Icon("white"))->GetTexture();
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    const struct
    {
        math::real iconWidth;
        math::real spacer;
        // The spacer fills what the icon leaves of the indent: 36 - 16 = 20 and 36 - 32 = 4. An
        // icon of 40 is past it, so the spacer is 0 and the label starts at 40.
        math::real labelX;
    } rows[] = {{16, 20, 36}, {32, 4, 36}, {40, 0, 40}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.iconWidth);
        const app::IconButtonPtr made(
            new app::IconButton(texture, "Deutsch", counter->Callback(), row.iconWidth, 16, 32));
        const app::IconButton& button = *made;
        // Icon, spacer and label; an icon button made from a picture's name has no spacer and only
        // two children.
        ASSERT_EQ(3u, button.GetChildren().size());
        const gui::Component& icon = *button.GetChildren()[0];
        const gui::Component& spacer = *button.GetChildren()[1];
        const auto& label = dynamic_cast<const gui::Label&>(*button.GetChildren()[2]);
        EXPECT_EQ(texture.Get(), dynamic_cast<const gui::Icon&>(icon).GetTexture().Get());
        // The icon's width follows the row while its height stays 16.
        EXPECT_EQ(Vec2(row.iconWidth, 16), icon.GetOuterSize());
        EXPECT_EQ(row.spacer, spacer.GetSize().x);
        EXPECT_EQ(row.labelX, label.GetPosition().x);
        EXPECT_EQ(16, label.GetSize().y);
        EXPECT_EQ(kWhite, label.GetTextStyle().color);
        EXPECT_EQ("Deutsch", label.GetText());
        EXPECT_FALSE(button.GetLabel());
    }
    // None of the buttons in the loop was clicked, so the counter still stands at 0 before this
    // one.
    app::IconButtonPtr(new app::IconButton(texture, "Deutsch", counter->Callback(), 16, 16, 32))
        ->Click();
    EXPECT_EQ(1, counter->calls);
}

// AddIconButton makes the button a child of the parent, while AddIconButtonToList only appends it
// to the list and leaves it without a parent.
TEST_F(ControlsTest, TheAddersPlaceTheirButtonAndANullParentThrows)
{
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    const gui::ComponentPtr parent = Container();
    app::AddIconButton(parent, "blank", "ResetView", counter->Callback(), "...", kWhite);
    std::vector<util::SharedPtr<gui::AbstractButton>> list;
    app::AddIconButtonToList(list, "blank", "ZoomToScene", counter->Callback(), "", kWhite);
    app::AddIconButtonToList(list, "blank", "ResetView", counter->Callback(), "", kWhite);
    ASSERT_EQ(1u, parent->GetChildren().size());
    EXPECT_EQ(T("ResetView") + "...", EntryText(*parent->GetChildren()[0]));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(T("ZoomToScene"), EntryText(*list[0]));
    EXPECT_EQ(T("ResetView"), EntryText(*list[1]));
    EXPECT_FALSE(list[0]->GetParent().Get());
    list[1]->Click();
    EXPECT_EQ(1, counter->calls);

    // Stays "(none)" if nothing is thrown, so the comparison below fails in that case too. An
    // exception of another type is not caught here and fails the test by itself.
    String message = "(none)";
    try
    {
        app::AddIconButton(gui::ComponentPtr(), "blank", "ResetView", counter->Callback(), "",
                           kWhite);
    }
    catch (const std::runtime_error& e)
    {
        message = e.what();
    }
    EXPECT_EQ("Tried to dereference a NULL SharedPtr", message);
}

// The menus close before the member runs, so that what it opens stays open.
TEST_F(ControlsTest, CloseMenusAndCallClosesTheMenusBeforeTheMember)
{
    // Stands for an action that opens something: it notes whether the popup layer was already
    // empty when it was called, then adds a popup of its own.
    struct Opener
    {
        void Open(app::GroupPtr group)
        {
            // Must be read before the popup is added, as the layer is not empty afterwards.
            closedFirst = layer->GetChildren().empty();
            opened = gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
            app::GetShell().AddPopup(opened);
            given = group;
        }
        gui::ComponentPtr layer;
        bool closedFirst = false;
        gui::ComponentPtr opened;
        app::GroupPtr given;
    };
    // Refers to the layer's own list, so the later checks see its present content without fetching
    // it again.
    const gui::ComponentList& popups = GUI().GetPopupLayer()->GetChildren();
    const app::GroupPtr group = AddedBoxGroup();
    const gui::ComponentPtr old(new gui::Component(gui::LayoutPtr()));
    // Gives the call something to close; with an empty layer closedFirst would be true in any
    // order.
    GUI().AddPopup(old);
    Opener opener;
    opener.layer = GUI().GetPopupLayer();
    app::CloseMenusAndCall(&Opener::Open, &opener, group);
    EXPECT_TRUE(opener.closedFirst);
    EXPECT_EQ(group.Get(), opener.given.Get());
    // Exactly one popup is left: the old one went before the member ran, and the one the member
    // opened stayed.
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ(opener.opened.Get(), popups[0].Get());

    app::Camera& camera = m_scene.GetCamera();
    // The opener's popup is still on the layer, so this call has one to close as well. The same
    // template serves members of other classes, here the camera's and below the scene's.
    app::CloseMenusAndCall(&app::Camera::SetTrackedGroup, &camera, group);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(group.Get(), camera.GetTrackedGroup().Get());
    // The layer was emptied above, so a popup is needed again for the next check to mean anything.
    GUI().AddPopup(old);
    ASSERT_EQ(1u, popups.size());
    app::CloseMenusAndCall(&app::Scene::SetGravityGroup, &m_scene, group);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(group.Get(), m_scene.GetGravityGroup().Get());
}

// Over black, drawn as the GUI draws: blending on, texturing on.
class LineDrawTest : public ControlsTest
{
protected:
    // The base comes first, because the drawing state is set up for the window it provides.
    void SetUp() override
    {
        ControlsTest::SetUp();
        apptest::BeginGUIDraw(m_window);
    }
    // Undoes SetUp in reverse. The texture is deleted before the base is torn down, since the
    // deletion needs a current GL context.
    void TearDown() override
    {
        apptest::EndGUIDraw();
        if (m_red)
            glDeleteTextures(1, &m_red);
        ControlsTest::TearDown();
    }

    // Goes through a different colour first, so that the second call is a real change even if the
    // renderer already holds the wanted colour.
    static void SetColor(const Vec4& color)
    {
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        renderer.SetColor(Vec4(0, 0, 0, 0));
        renderer.SetColor(color);
    }
    // The component drawn with its corner at the GUI point (-x, 0).
    static apptest::Frame DrawShifted(gui::Component& component, math::real x)
    {
        // Clears to opaque black, so that a pixel's value is just what the component added. The
        // matrix scope keeps the shift to this one drawing.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const rendering::MatrixScope matrix;
        glTranslatef(-x, 0, 0);
        component.Draw();
        return apptest::Frame::Read();
    }
    // Red at a GUI point, top row first.
    static int RedAt(const apptest::Frame& frame, int x, int y)
    {
        // The frame counts rows from the bottom, so GUI row 0 is frame row kFrameHeight - 1.
        return frame.Red(x, apptest::kFrameHeight - 1 - y);
    }
    // Leaves a one-pixel red texture bound on return, so any place sampled from it is red. m_red
    // keeps the name for TearDown.
    void BindRedTexture()
    {
        const unsigned char red[4] = {255, 0, 0, 255};
        glGenTextures(1, &m_red);
        glBindTexture(GL_TEXTURE_2D, m_red);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    }

    // Zero while no texture was made, in which case there is nothing to delete.
    GLuint m_red = 0;
};

// Lit exactly where the 2-unit band runs, in 40 % of the colour's opacity.
TEST_F(LineDrawTest, TheLinesLightTheMiddleTwoRowsOrColumnsAtFortyPercent)
{
    const struct
    {
        const char* name;
        float alpha;
        // The red value expected over black: 0.4 * 255 = 102 for the opaque colour, and 0.5 * 0.4
        // * 255 = 51 at half opacity.
        int level;
    } colours[] = {{"opaque", 1, 102}, {"a window fading at 0.5", 0.5f, 51}};
    // The band at its level and black around it over the frame's first columns and rows,
    // the frame starting at GUI x = shift.
    const auto expectBand = [](const apptest::Frame& frame, int columns, int rows, int shift,
                               const std::function<bool(int, int)>& inBand, int level)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                // Inside the band one level of rounding is allowed, outside it the pixel must be
                // exactly black. Adding the shift turns a frame column into its GUI column.
                const int red = RedAt(frame, x, y);
                if (inBand(x + shift, y))
                    EXPECT_NEAR(level, red, 1) << x + shift << ", " << y;
                else
                    EXPECT_EQ(0, red) << x + shift << ", " << y;
            }
    };
    for (const auto& colour : colours)
    {
        SCOPED_TRACE(colour.name);
        const util::SharedPtr<app::VerticalLine> made(new app::VerticalLine);
        app::VerticalLine& vertical = *made;
        // A new line is 8 units across and 1 long; the length is set next.
        EXPECT_EQ(Vec2(8, 1), vertical.GetSize());
        vertical.SetSize(Vec2(8, 40));
        // Set before the drawing, because the line takes its colour and opacity from the
        // renderer's current state.
        SetColor(Vec4(1, 1, 1, colour.alpha));
        // Ten columns take in the full width of 8 and two beyond it, and the rows below 40 show
        // that the band ends there. Columns 3 and 4 are the middle two of 0 to 7.
        expectBand(
            DrawShifted(vertical, 0), 10, apptest::kFrameHeight, 0,
            [](int x, int y) { return (x == 3 || x == 4) && y < 40; }, colour.level);

        const util::SharedPtr<app::HorizontalLine> wide(new app::HorizontalLine);
        app::HorizontalLine& horizontal = *wide;
        EXPECT_EQ(Vec2(1, 8), horizontal.GetSize());
        // At shift 150 the line's end at 200 falls on frame column 50, and the frame is black from
        // there on.
        horizontal.SetSize(Vec2(200, 8));
        // The left end, then the right one, of a line wider than the frame.
        for (int shift : {0, 150})
            expectBand(
                DrawShifted(horizontal, math::real(shift)), apptest::kFrameWidth, 10, shift,
                [](int x, int y) { return (y == 3 || y == 4) && x < 200; }, colour.level);
    }
}

// A texture bound before does not tint the line, and the colour is the one before.
TEST_F(LineDrawTest, ALineBindsNoTextureAndKeepsTheColour)
{
    const util::SharedPtr<app::VerticalLine> made(new app::VerticalLine);
    app::VerticalLine& line = *made;
    line.SetSize(Vec2(8, 40));
    const Vec4 colour(1, 1, 1, 1);
    SetColor(colour);
    // Bound last before the drawing, so the line meets it as leftover state.
    BindRedTexture();
    const apptest::Frame frame = DrawShifted(line, 0);
    // Column 3 lies in the band and row 20 halfway down the line of 40.
    const unsigned char* pixel = frame.At(3, apptest::kFrameHeight - 1 - 20);
    // Equal parts of red, green and blue mean that the texture was left out; with it applied,
    // green and blue would be 0.
    EXPECT_EQ("102 102 102", frame.Text(3, apptest::kFrameHeight - 1 - 20))
        << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    // The renderer's record and GL's own current colour are checked separately, since one could be
    // restored without the other.
    EXPECT_EQ(colour, rendering::Renderer::GetInstance()->GetColor());
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(colour, Vec4(current[0], current[1], current[2], current[3]));
}

// The label's colour reaches its text only: the icon beside a red label stays white.
TEST_F(LineDrawTest, ARedLabelLeavesTheIconUntinted)
{
    // A white picture shows a tint at once, as any colour multiplied into it would appear
    // unchanged.
    apptest::InstallWhitePictures(WorkDir() + "data/textures/", {"white"});
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    const app::IconButtonPtr made(
        new app::IconButton("white", "Exit", counter->Callback(), Vec4(1, 0, 0, 1), 16, 16));
    app::IconButton& button = *made;
    SetColor(kWhite);
    const apptest::Frame frame = DrawShifted(button, 0);
    const gui::Component& icon = *button.GetChildren()[0];
    // The button draws its content from the origin.
    const Vec2 middle = icon.GetPosition() + icon.GetOuterSize() / 2;
    // Flips the row, as the frame counts from the bottom.
    const int y = apptest::kFrameHeight - 1 - int(middle.y);
    EXPECT_EQ("255 255 255", frame.Text(int(middle.x), y));
    // The text is red: some pixel of the label is red without green.
    const gui::Component& label = *button.GetChildren()[1];
    // The search runs over the rows of the label's height, from its left edge to the right edge of
    // the frame.
    const Vec2 corner = label.GetPosition();
    int red = 0;
    for (int row = int(corner.y); row < int(corner.y + label.GetSize().y); ++row)
        for (int x = int(corner.x); x < apptest::kFrameWidth; ++x)
        {
            const unsigned char* p = frame.At(x, apptest::kFrameHeight - 1 - row);
            // High red with almost no green picks the text's pixels: white fails on green and the
            // black background on red.
            if (p[0] > 150 && p[1] < 30)
                ++red;
        }
    // Asks for more than a few pixels without tying the test to the exact shapes of the
    // characters.
    EXPECT_GT(red, 5);
}

} // namespace
