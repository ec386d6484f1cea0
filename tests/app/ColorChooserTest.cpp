#include "ColorText.h"
#include "ContextMenuFixture.h"
#include "DrawFrame.h"
#include "PublishedSceneObjects.h"
#include "app/entities/BoxEntity.h"
#include "app/files/Serializer.h"
#include "app/undo/Undoer.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/Button.h"
#include "gui/components/Slider.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"
#include "script/TypedAttributes.h"
#include "support/LogCapture.h"
#include "util/Color.h"
#include "util/Exception.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Names of their own, apart from the other control tests'.
namespace colorchoosertest
{

using math::Vec2;
using math::Vec4;
using util::String;
using ColorAttrib = util::SharedPtr<script::TAttrib<Vec4>>;

const float kNaN = math::NaN();

ColorAttrib MakeColorAttrib(const Vec4& value)
{
    return ColorAttrib(new script::Attrib<Vec4>("color", value));
}

// The colour as a failure message shows it; NaN reads "nan".
String Show(const Vec4& color)
{
    return apptest::Text(color);
}

// The tracks' colours, left, middle (or "none") and right.
String TrackText(const gui::Slider& slider)
{
    return Show(slider.m_leftColor) + " " +
           (slider.m_middleColor ? Show(*slider.m_middleColor) : String("none")) + " " +
           Show(slider.m_rightColor);
}

// The middle click's value, "none" without one.
String DefaultText(const gui::Slider& slider)
{
    std::ostringstream text;
    if (slider.GetDefaultValue())
        text << *slider.GetDefaultValue();
    else
        text << "none";
    return text.str();
}

// The chooser's sliders in their order: hue, saturation, lightness or value, alpha.
gui::Slider& SliderOf(const app::ColorChooser& chooser, int index)
{
    gui::Slider* const sliders[] = {&chooser.GetHueSlider(), &chooser.GetSaturationSlider(),
                                    &chooser.GetLightnessSlider(), &chooser.GetAlphaSlider()};
    return *sliders[index];
}

String DefaultsText(const app::ColorChooser& chooser)
{
    String text;
    for (int i = 0; i < 4; ++i)
        text += (i ? " " : "") + DefaultText(SliderOf(chooser, i));
    return text;
}

Vec4 SliderValues(const app::ColorChooser& chooser)
{
    return Vec4(
        float(chooser.GetHueSlider().GetValue()), float(chooser.GetSaturationSlider().GetValue()),
        float(chooser.GetLightnessSlider().GetValue()), float(chooser.GetAlphaSlider().GetValue()));
}

// Whether a logged text holds the part.
bool Logged(const testsupport::LogCapture& log, const String& part)
{
    for (const String& text : log.Texts())
        if (text.find(part) != String::npos)
            return true;
    return false;
}

// The first button of the tree whose label reads the text, else null.
gui::Button* FindButton(gui::Component& component, const String& text)
{
    auto* button = dynamic_cast<gui::Button*>(&component);
    if (button && button->GetLabel() && button->GetLabel()->GetText() == text)
        return button;
    for (const gui::ComponentPtr& child : component.GetChildren())
        if (gui::Button* found = FindButton(*child, text))
            return found;
    return nullptr;
}

// The texts of the labels in the chooser's first row, top to bottom.
std::vector<String> LabelTexts(const gui::Component& chooser)
{
    std::vector<String> texts;
    const gui::Component& column = *chooser.GetChildren().at(0)->GetChildren().at(0);
    for (const gui::ComponentPtr& label : column.GetChildren())
        texts.push_back(dynamic_cast<const gui::Label&>(*label).GetText());
    return texts;
}

// A middle click in the slider's middle, as the GUI delivers it.
void MiddleClick(gui::Slider& slider)
{
    const Vec2 at =
        -math::TransformPointAffine(slider.GetTransform(), Vec2(0, 0)) + slider.GetSize() / 2;
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
    slider.SetHovered(true);
    slider.OnClick(input::ClickEvent(at, input::Key::MOUSE_MIDDLE, 1));
    slider.SetHovered(false);
}

class ColorChooserTest : public apptest::ContextMenuTest
{
protected:
    // The reader's tables hold the entities an undo brought back until the next reading.
    ~ColorChooserTest() override { app::Serializer::GetInstance()->BeginReading(); }

    void TearDown() override
    {
        UseHSL()->ResetToDefault();
        ContextMenuTest::TearDown();
    }

    static script::TAttrib<bool>* UseHSL()
    {
        return dynamic_cast<script::TAttrib<bool>*>(GUI().FindVariablePtr("useHSL"));
    }
    static app::Undoer& Undo() { return *app::Undoer::GetInstance(); }
    static size_t Steps() { return Undo().GetUndoStack().size(); }

    // A group of boxes in the scene, one of each colour.
    app::GroupPtr BoxesOf(const std::vector<Vec4>& colors)
    {
        const app::GroupPtr group(new app::Group("colours"));
        for (Vec4 color : colors)
        {
            const app::EntityPtr box(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
            box->SetColor(color);
            m_scene.AddEntity(box);
            group->Add(box);
        }
        return group;
    }
    // The colours of the scene's boxes in the scene's order; an undo brings new boxes back.
    std::vector<Vec4> SceneColors() const
    {
        std::vector<Vec4> colors;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (dynamic_cast<const app::BoxEntity*>(entity.Get()))
                colors.push_back(entity->GetColor());
        return colors;
    }

    // Snapshots write the scene as its text names it.
    apptest::PublishedSceneObjects m_published;
};

// Pure red in each model, the third label chosen when built and the model at every call.
TEST_F(ColorChooserTest, TheModelFollowsUseHSLAtEveryConversion)
{
    const ColorAttrib red = MakeColorAttrib(Vec4(1, 0, 0, 1));
    const util::SharedPtr<app::AttribColorChooser> chooser(new app::AttribColorChooser(red));
    chooser->UpdateSliders();
    EXPECT_EQ(Show(Vec4(0, 1, 1, 1)), Show(chooser->GetColor()));
    EXPECT_EQ((std::vector<String>{"Hue: ", "Saturation: ", "Value: ", "Alpha: "}),
              LabelTexts(*chooser));

    UseHSL()->Set(true);
    EXPECT_EQ(Show(Vec4(0, 1, 0.5f, 1)), Show(chooser->GetColor()));
    EXPECT_EQ("Value: ", LabelTexts(*chooser)[2]);
    // A value 0.25 in HSL is a darker red than the same value would be in HSV.
    chooser->GetLightnessSlider().SetValue(0.25);
    EXPECT_EQ(Show(Vec4(0.5f, 0, 0, 1)), Show(red->Get()));

    const util::SharedPtr<app::AttribColorChooser> built(new app::AttribColorChooser(red));
    EXPECT_EQ("Lightness: ", LabelTexts(*built)[2]);
}

// Hue 0 for a grey, whose saturation track runs to the red of its value; the alpha track is
// the colour from clear to opaque, blended.
TEST_F(ColorChooserTest, AGreyShowsHueZeroAndASaturationTrackToRed)
{
    const ColorAttrib grey = MakeColorAttrib(Vec4(0.5f, 0.5f, 0.5f, 1));
    const util::SharedPtr<app::AttribColorChooser> chooser(new app::AttribColorChooser(grey));
    chooser->UpdateSliders();
    EXPECT_EQ(Show(Vec4(0, 0, 0.5f, 1)), Show(chooser->GetColor()));
    EXPECT_EQ(Show(Vec4(0.5f, 0.5f, 0.5f, 1)) + " " + Show(Vec4(0.5f, 0.25f, 0.25f, 1)) + " " +
                  Show(Vec4(0.5f, 0, 0, 1)),
              TrackText(chooser->GetSaturationSlider()));
    EXPECT_EQ(Show(Vec4(0, 0, 0, 1)) + " " + Show(Vec4(0.5f, 0.5f, 0.5f, 1)) + " " +
                  Show(Vec4(1, 1, 1, 1)),
              TrackText(chooser->GetLightnessSlider()));
    EXPECT_EQ(Show(Vec4(0.5f, 0.5f, 0.5f, 0)) + " none " + Show(Vec4(0.5f, 0.5f, 0.5f, 1)),
              TrackText(chooser->GetAlphaSlider()));
}

// Column 0 and column 255 are the same red; between them the hue circle, every row alike.
TEST(HueImageTest, TheColumnsRunRoundTheHueCircle)
{
    const rendering::ImageRGBA32Ptr image = app::ColorChooser::MakeHueImage();
    ASSERT_EQ(256u, image->GetWidth());
    ASSERT_EQ(16u, image->GetHeight());
    const auto byte = [](float c) { return int(std::floor(c * 255 + 0.5f)); };
    const struct
    {
        uint32_t column;
        String expected;
    } columns[] = {
        {0, "255 0 0 255"},
        {255, "255 0 0 255"},
        {85, ""},
        {170, ""},
    };
    const util::Array2DPOD<rendering::ImageRGBA32::Pixel>& pixels = image->GetPixels();
    for (const auto& column : columns)
    {
        String expected = column.expected;
        if (expected.empty())
        {
            const math::Vec3 rgb = util::HSL2RGB(float(column.column) * 360 / 255, 1, 0.5f);
            expected = std::to_string(byte(rgb.x)) + " " + std::to_string(byte(rgb.y)) + " " +
                       std::to_string(byte(rgb.z)) + " 255";
        }
        for (uint32_t y = 0; y < 16; ++y)
        {
            const rendering::ImageRGBA32::Pixel p = pixels(column.column, y);
            EXPECT_EQ(expected, std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                    std::to_string(p.z) + " " + std::to_string(p.w))
                << "column " << column.column << ", row " << y;
        }
    }
    // A third of the way round is green, two thirds blue.
    EXPECT_EQ(255, pixels(85, 0).y);
    EXPECT_EQ(255, pixels(170, 0).z);
}

// Red and blue: the hue is mixed, the rest shared; a saturation of 0.5 keeps each hue.
TEST_F(ColorChooserTest, AnEntityChooserShowsMixedComponentsAndKeepsThemPerEntity)
{
    const struct
    {
        const char* name;
        std::vector<Vec4> colors;
        Vec4 shown;
        // The slider moved and its new value; the colours after.
        int slider;
        double value;
        std::vector<Vec4> after;
    } cases[] = {
        {"red and blue, saturation",
         {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)},
         Vec4(kNaN, 1, 1, 1),
         1,
         0.5,
         {Vec4(1, 0.5f, 0.5f, 1), Vec4(0.5f, 0.5f, 1, 1)}},
        {"alphas apart, hue",
         {Vec4(1, 0, 0, 0.25f), Vec4(1, 0, 0, 0.75f)},
         Vec4(0, 1, 1, kNaN),
         0,
         120,
         {Vec4(0, 1, 0, 0.25f), Vec4(0, 1, 0, 0.75f)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const app::GroupPtr group = BoxesOf(c.colors);
        const util::SharedPtr<app::EntityColorChooser> chooser(new app::EntityColorChooser(group));
        EXPECT_EQ(Show(c.shown), Show(chooser->GetColor()));
        EXPECT_EQ(Show(c.shown), Show(SliderValues(*chooser)));
        const size_t steps = Steps();
        SliderOf(*chooser, c.slider).SetValue(c.value);
        std::vector<String> after;
        std::vector<String> expected;
        for (const app::EntityPtr& entity : group->m_entities)
            after.push_back(Show(entity->GetColor()));
        for (const Vec4& color : c.after)
            expected.push_back(Show(color));
        std::sort(after.begin(), after.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, after);
        EXPECT_EQ(steps, Steps());
        m_scene.ClearScene();
    }
}

// A hue mixed when built has no default: the middle click does nothing there; a mixed
// saturation has the chooser's default 1, which the click writes into every entity; a hue
// shared when built comes back after a move.
TEST_F(ColorChooserTest, AMiddleClickRestoresOnlyWhatTheEntitiesSharedWhenBuilt)
{
    const struct
    {
        const char* name;
        std::vector<Vec4> colors;
        int slider;
        String defaultValue;
        // Set before the click, unless NaN.
        double movedTo;
        std::vector<Vec4> after;
    } cases[] = {
        {"mixed hue",
         {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)},
         0,
         "none",
         kNaN,
         {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)}},
        {"mixed saturation",
         {Vec4(1, 0, 0, 1), Vec4(1, 0.5f, 0.5f, 1)},
         1,
         "1",
         kNaN,
         {Vec4(1, 0, 0, 1), Vec4(1, 0, 0, 1)}},
        {"shared hue",
         {Vec4(0, 1, 0, 1), Vec4(0, 0.5f, 0, 1)},
         0,
         "120",
         0,
         {Vec4(0, 1, 0, 1), Vec4(0, 0.5f, 0, 1)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const app::GroupPtr group = BoxesOf(c.colors);
        const util::SharedPtr<app::EntityColorChooser> chooser(new app::EntityColorChooser(group));
        gui::Slider& slider = SliderOf(*chooser, c.slider);
        EXPECT_EQ(c.defaultValue, DefaultText(slider));
        if (!std::isnan(c.movedTo))
            slider.SetValue(c.movedTo);
        MiddleClick(slider);
        const std::vector<Vec4> after = SceneColors();
        ASSERT_EQ(c.after.size(), after.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(Show(c.after[i]), Show(after[i])) << i;
        m_scene.ClearScene();
    }
}

// Colours one bit apart in one channel are mixed in the components the bit reaches in slider
// space, and only in those.
TEST_F(ColorChooserTest, ALastBitApartCountsAsMixedWhereItReaches)
{
    const struct
    {
        const char* name;
        Vec4 color;
        int channel;
        bool hueMixed;
        bool saturationMixed;
        bool valueMixed;
    } cases[] = {
        {"the largest channel, blue", Vec4(0.3f, 0.6f, 0.9f, 1), 2, false, false, true},
        {"the smallest, red, lost in the rounding", Vec4(0.3f, 0.6f, 0.9f, 1), 0, false, false,
         false},
        {"red of a pale colour", Vec4(0.9f, 0.85f, 0.8f, 1), 0, true, true, true},
        {"green of a pale colour", Vec4(0.9f, 0.85f, 0.8f, 1), 1, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vec4 apart = c.color;
        float math::Vec4::*const channels[] = {&Vec4::x, &Vec4::y, &Vec4::z};
        apart.*channels[c.channel] = std::nextafter(c.color.*channels[c.channel], 2.0f);
        const app::ColorAttribList attribs = {MakeColorAttrib(c.color), MakeColorAttrib(apart)};
        const util::SharedPtr<app::AttribsColorChooser> chooser(
            new app::AttribsColorChooser(attribs));
        const math::Vec3 own = util::RGB2HSV(math::Vec3(c.color.x, c.color.y, c.color.z));
        const Vec4 expected(c.hueMixed ? kNaN : own.x, c.saturationMixed ? kNaN : own.y,
                            c.valueMixed ? kNaN : own.z, 1);
        EXPECT_EQ(Show(expected), Show(chooser->GetColor()));
        EXPECT_EQ(c.hueMixed, std::isnan(chooser->GetHueSlider().GetValue()));
        EXPECT_EQ(c.saturationMixed, std::isnan(chooser->GetSaturationSlider().GetValue()));
        EXPECT_EQ(c.valueMixed, std::isnan(chooser->GetLightnessSlider().GetValue()));
    }
}

// "RandomColorsEach" only on a chooser of several entities.
TEST_F(ColorChooserTest, OnlyAChooserOfSeveralOffersARandomColourEach)
{
    const struct
    {
        size_t boxes;
        bool each;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.boxes) + " boxes");
        const app::GroupPtr group = BoxesOf(std::vector<Vec4>(c.boxes, Vec4(1, 0, 0, 1)));
        const util::SharedPtr<app::EntityColorChooser> chooser(new app::EntityColorChooser(group));
        EXPECT_TRUE(FindButton(*chooser, T("RandomColor")));
        EXPECT_EQ(c.each, FindButton(*chooser, T("RandomColorsEach")) != nullptr);
        m_scene.ClearScene();
    }
    const util::SharedPtr<app::AttribColorChooser> single(
        new app::AttribColorChooser(MakeColorAttrib(Vec4(1, 0, 0, 1))));
    EXPECT_FALSE(FindButton(*single, T("RandomColorsEach")));
}

// "RandomColor": one hue, saturation and value for all, each its own alpha, one step whose
// undo brings every colour back. "RandomColorsEach": one step, every alpha kept.
TEST_F(ColorChooserTest, TheRandomButtonsAreOneUndoStepEachAndKeepTheAlphas)
{
    const std::vector<Vec4> colors = {Vec4(1, 0, 0, 0.25f), Vec4(0, 1, 0, 0.5f), Vec4(0, 0, 1, 1)};
    const app::GroupPtr group = BoxesOf(colors);
    const util::SharedPtr<app::EntityColorChooser> chooser(new app::EntityColorChooser(group));
    const std::vector<Vec4> before = SceneColors();
    const size_t steps = Steps();

    FindButton(*chooser, T("RandomColor"))->Click();
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ("UndoRandomColor", Undo().GetUndoTop()->GetName());
    const std::vector<Vec4> random = SceneColors();
    for (size_t i = 0; i < random.size(); ++i)
    {
        EXPECT_EQ(Show(Vec4(random[0].x, random[0].y, random[0].z, before[i].w)), Show(random[i]))
            << i;
    }
    const Vec4 shown = chooser->GetColor();
    EXPECT_FALSE(std::isnan(shown.x) || std::isnan(shown.y) || std::isnan(shown.z));
    EXPECT_TRUE(std::isnan(shown.w));
    Undo().Undo();
    const std::vector<Vec4> undone = SceneColors();
    ASSERT_EQ(before.size(), undone.size());
    for (size_t i = 0; i < undone.size(); ++i)
        EXPECT_EQ(Show(before[i]), Show(undone[i])) << i;

    // A fresh chooser over the entities the undo brought back.
    const app::GroupPtr restored(new app::Group("restored"));
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        if (dynamic_cast<const app::BoxEntity*>(entity.Get()))
            restored->Add(entity);
    const util::SharedPtr<app::EntityColorChooser> again(new app::EntityColorChooser(restored));
    const size_t stepsBefore = Steps();
    FindButton(*again, T("RandomColorsEach"))->Click();
    ASSERT_EQ(stepsBefore + 1, Steps());
    EXPECT_EQ("UndoRandomColors", Undo().GetUndoTop()->GetName());
    const std::vector<Vec4> each = SceneColors();
    for (size_t i = 0; i < each.size(); ++i)
        EXPECT_EQ(before[i].w, each[i].w) << i;
    EXPECT_TRUE(std::isnan(again->GetHueSlider().GetValue()));
}

// Its own colour, inexact in the round trip, written back is no change; an alpha change keeps
// the RGB exactly.
TEST_F(ColorChooserTest, AnAttributeChooserWritesOnlyWhatChanged)
{
    const Vec4 own(0.3f, 0.6f, 0.9f, 1);
    const ColorAttrib attrib = MakeColorAttrib(own);
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    attrib->AddCallback(counter->Callback());
    const util::SharedPtr<app::AttribColorChooser> chooser(new app::AttribColorChooser(attrib));
    chooser->UpdateSliders();
    ASSERT_FALSE(app::ColorChooser::ToRGBA(app::ColorChooser::ToSliderSpace(own)) == own);

    chooser->SetColor(chooser->GetColor());
    EXPECT_EQ(0, counter->calls);
    EXPECT_EQ(own, attrib->Get());

    chooser->GetAlphaSlider().SetValue(0.5);
    EXPECT_EQ(1, counter->calls);
    EXPECT_EQ(Vec4(own.x, own.y, own.z, 0.5f), attrib->Get());
}

// The attribute's default, read at every reload; none gives the sliders no defaults beyond
// the chooser's own.
TEST_F(ColorChooserTest, AnAttributeChoosersDefaultsFollowTheAttribute)
{
    const ColorAttrib attrib = MakeColorAttrib(Vec4(1, 0, 0, 1));
    const util::SharedPtr<app::AttribColorChooser> chooser(new app::AttribColorChooser(attrib));
    EXPECT_EQ("none 1 0.5 1", DefaultsText(*chooser));
    chooser->UpdateSliders();
    EXPECT_EQ("0 1 1 1", DefaultsText(*chooser));
    attrib->SetDefaultValue(Vec4(0, 0, 0.5f, 0.5f));
    chooser->UpdateSliders();
    EXPECT_EQ("240 1 0.5 0.5", DefaultsText(*chooser));

    const ColorAttrib bare(new script::Attrib<Vec4>("color"));
    const util::SharedPtr<app::AttribColorChooser> plain(new app::AttribColorChooser(bare));
    EXPECT_EQ(Show(Vec4(kNaN, kNaN, kNaN, kNaN)), Show(plain->GetDefaultColor()));
    plain->UpdateSliders();
    EXPECT_EQ("none 1 0.5 1", DefaultsText(*plain));
}

// No colours, a count that is not the targets' and a list of the wrong length are refused,
// the last writing nothing.
TEST_F(ColorChooserTest, TheMultiChoosersRefuseWrongCounts)
{
    const app::GroupPtr empty(new app::Group("empty"));
    const struct
    {
        const char* name;
        std::function<void()> make;
    } nothing[] = {
        {"empty group", [&] { gui::ComponentPtr(new app::EntityColorChooser(empty)); }},
        {"empty list",
         [] { gui::ComponentPtr(new app::AttribsColorChooser(app::ColorAttribList{})); }},
    };
    for (const auto& c : nothing)
    {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        try
        {
            c.make();
            ADD_FAILURE() << "built";
        }
        catch (const BadDataException& e)
        {
            EXPECT_STREQ("Nothing to set color to", e.what());
        }
        EXPECT_TRUE(Logged(log, "Exception thrown: Nothing to set color to from "));
    }

    const std::vector<Vec4> two = {Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)};
    const app::GroupPtr group = BoxesOf(two);
    const app::ColorAttribList attribs = {MakeColorAttrib(two[0]), MakeColorAttrib(two[1])};
    const util::SharedPtr<app::EntityColorChooser> byGroup(new app::EntityColorChooser(2, group));
    const util::SharedPtr<app::AttribsColorChooser> byList(
        new app::AttribsColorChooser(2, attribs));
    EXPECT_EQ(Show(Vec4(kNaN, 1, 1, 1)), Show(byGroup->GetColor()));
    EXPECT_EQ(Show(Vec4(kNaN, 1, 1, 1)), Show(byList->GetColor()));
    {
        testsupport::LogCapture log;
        EXPECT_THROW(gui::ComponentPtr(new app::EntityColorChooser(3, group)), BadCoderException);
        EXPECT_THROW(gui::ComponentPtr(new app::AttribsColorChooser(1, attribs)),
                     BadCoderException);
    }

    app::MultiColorChooser* const choosers[] = {byGroup.Get(), byList.Get()};
    for (app::MultiColorChooser* chooser : choosers)
    {
        testsupport::LogCapture log;
        math::Vec4List one;
        one.push_back(Vec4(0, 1, 0, 1));
        EXPECT_THROW(chooser->SetAllColors(one), BadCoderException);
        const math::Vec4List colors = chooser->GetAllColors();
        ASSERT_EQ(2u, colors.size());
        EXPECT_TRUE(colors[0] == two[0] || colors[0] == two[1]) << Show(colors[0]);
        EXPECT_FALSE(colors[0] == colors[1]);
        EXPECT_TRUE(Logged(log, "\"colors.size() == m_"));
    }
}

// A group's entities count whether in the scene or not; it has live targets while one is.
TEST_F(ColorChooserTest, AnEntityChooserIsLiveWhileOneEntityIsInTheScene)
{
    const app::GroupPtr group = BoxesOf({Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1)});
    const util::SharedPtr<app::EntityColorChooser> chooser(new app::EntityColorChooser(group));
    std::vector<app::EntityPtr> members;
    for (const app::EntityPtr& entity : group->m_entities)
        members.push_back(entity);
    EXPECT_TRUE(chooser->HasLiveTargets());
    m_scene.RemoveEntity(members[0]);
    EXPECT_TRUE(chooser->HasLiveTargets());
    m_scene.RemoveEntity(members[1]);
    EXPECT_FALSE(chooser->HasLiveTargets());
    chooser->GetSaturationSlider().SetValue(0.5);
    EXPECT_EQ(2u, chooser->GetAllColors().size());
    EXPECT_EQ(Show(Vec4(kNaN, 0.5f, 1, 1)), Show(chooser->GetColor()));
}

// A track that a mixed component leaves undetermined keeps the colours it had.
TEST_F(ColorChooserTest, ATrackKeepsItsColoursWhileAComponentItNeedsIsMixed)
{
    const Vec4 blue(0, 0, 1, 1);
    const struct
    {
        const char* name;
        Vec4 first;
        Vec4 second;
        bool saturationKept;
        bool lightnessKept;
        bool alphaKept;
    } cases[] = {
        {"hue mixed", Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 1), true, true, true},
        {"saturation mixed", Vec4(1, 0, 0, 1), Vec4(1, 0.5f, 0.5f, 1), false, true, true},
        {"value mixed", Vec4(1, 0, 0, 1), Vec4(0.5f, 0, 0, 1), true, false, true},
        {"alpha mixed", Vec4(1, 0, 0, 1), Vec4(1, 0, 0, 0.5f), false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const app::ColorAttribList attribs = {MakeColorAttrib(blue), MakeColorAttrib(blue)};
        const util::SharedPtr<app::AttribsColorChooser> chooser(
            new app::AttribsColorChooser(attribs));
        const gui::Slider* const tracks[] = {&chooser->GetSaturationSlider(),
                                             &chooser->GetLightnessSlider(),
                                             &chooser->GetAlphaSlider()};
        std::vector<String> blueTracks;
        for (const gui::Slider* track : tracks)
            blueTracks.push_back(TrackText(*track));
        attribs[0]->Set(c.first);
        attribs[1]->Set(c.second);
        chooser->UpdateSliders();
        const bool kept[] = {c.saturationKept, c.lightnessKept, c.alphaKept};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kept[i], blueTracks[size_t(i)] == TrackText(*tracks[i])) << "track " << i;
    }
}

// Drawn as the GUI draws, over black: the hue track's texture, and no knob on a mixed value.
class ColorChooserDrawTest : public ColorChooserTest
{
protected:
    void SetUp() override
    {
        ColorChooserTest::SetUp();
        apptest::BeginGUIDraw(m_window);
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        renderer.SetColor(Vec4(0, 0, 0, 0));
        renderer.SetColor(Vec4(1, 1, 1, 1));
    }
    void TearDown() override
    {
        apptest::EndGUIDraw();
        ColorChooserTest::TearDown();
    }

    // The slider drawn alone with its local x at the frame's column 0.
    static apptest::Frame DrawFrom(gui::Slider& slider, math::real x)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const rendering::MatrixScope matrix;
        glTranslatef(-x, 0, 0);
        slider.Draw();
        return apptest::Frame::Read();
    }
    // The pixel at the slider's local point, as "r g b".
    static String At(const apptest::Frame& frame, int x, int y)
    {
        return frame.Text(x, apptest::kFrameHeight - 1 - y);
    }
};

TEST_F(ColorChooserDrawTest, TheHueTrackIsRedAtBothEndsAndGreenAtAThird)
{
    const util::SharedPtr<app::AttribColorChooser> chooser(
        new app::AttribColorChooser(MakeColorAttrib(Vec4(1, 0, 0, 1))));
    gui::Slider& hue = chooser->GetHueSlider();
    // No knob in the way.
    hue.StoreValue(kNaN);
    const int middle = 8;
    // The track runs from local x 5 to 251.
    const struct
    {
        const char* name;
        int x;
        int color[3];
    } points[] = {{"left end", 6, {255, 0, 0}},
                  {"a third", 87, {0, 255, 0}},
                  {"right end", 250, {255, 0, 0}}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(point.name);
        const apptest::Frame frame = DrawFrom(hue, math::real(point.x - 10));
        const unsigned char* p = frame.At(10, apptest::kFrameHeight - 1 - middle);
        EXPECT_NEAR(point.color[0], p[0], 12) << At(frame, 10, middle);
        EXPECT_NEAR(point.color[1], p[1], 12) << At(frame, 10, middle);
        EXPECT_NEAR(point.color[2], p[2], 12) << At(frame, 10, middle);
    }
    const rendering::TexturePtr texture = hue.m_texture->Get();
    ASSERT_TRUE(texture);
    const rendering::Texture::ImageType& type = texture->GetImageType();
    EXPECT_EQ(unsigned(GL_RGBA), type.internalFormat);
    EXPECT_TRUE(type.mipmap);
    EXPECT_EQ((rendering::Texture::Sampling{0, 0, 1, 1, 1}), type.sampling);
}

TEST_F(ColorChooserDrawTest, AMixedSliderHasNoKnob)
{
    const app::ColorAttribList attribs = {MakeColorAttrib(Vec4(0, 0, 0, 1)),
                                          MakeColorAttrib(Vec4(0, 0, 0, 0.5f))};
    const util::SharedPtr<app::AttribsColorChooser> chooser(new app::AttribsColorChooser(attribs));
    gui::Slider& alpha = chooser->GetAlphaSlider();
    ASSERT_TRUE(std::isnan(alpha.GetValue()));
    // Where a value of 0.5 puts the knob, over a black track.
    const int knob = 128;
    const apptest::Frame mixed = DrawFrom(alpha, math::real(knob - 10));
    EXPECT_EQ("0 0 0", At(mixed, 10, 8));
    alpha.StoreValue(0.5);
    const apptest::Frame shown = DrawFrom(alpha, math::real(knob - 10));
    EXPECT_NE("0 0 0", At(shown, 10, 8));
}

} // namespace colorchoosertest
