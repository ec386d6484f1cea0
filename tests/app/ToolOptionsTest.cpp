/*
 * Builds the option controls of the chain and gear tools and of the shared slider and checkbox
 * makers, then checks what they show and what they write back. The panel cases set the level and
 * the tool's state before calling a maker, because the result depends on them, and the control
 * cases work in both directions between widget and attribute. The tools and GUI variables are
 * application-wide objects, so the fixture puts the changed ones back when a test ends.
 */
#include "app/widgets/ToolOptions.h"
#include "ToolFixture.h"
#include "app/base/Language.h"
#include "app/scene/ChainTemplate.h"
#include "app/tools/ChainTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ControlMakers.h"
#include "gui/Component.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "gui/components/TextBox.h"
#include "rendering/GLTestHelpers.h"
#include "script/TypedAttributes.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using FloatAttrib = util::SharedPtr<script::TAttrib<float>>;
using BoolAttrib = util::SharedPtr<script::TAttrib<bool>>;

// Gives "(none)" both for a missing tooltip and for one that is not a text box, since the cast
// yields null in either case.
std::string TooltipOf(const gui::Component& component)
{
    const auto* box = dynamic_cast<const gui::TextBox*>(component.GetTooltip().Get());
    return box ? box->GetText() : "(none)";
}

// Without language files every key shows in brackets and has no tooltip.
class ToolOptionsTest : public apptest::ToolTest
{
protected:
    ToolOptionsTest() { renderingtest::ForgetService<app::Language>(); }
    // The level, the chain template and the four gear settings live in singletons that outlast the
    // fixture, so a value left behind would change the next test's starting point, such as the 0.2
    // and 0.4 that the gear test expects.
    ~ToolOptionsTest() override
    {
        renderingtest::ForgetService<app::Language>();
        app::App::GetInstance()->GetGUI().FindVariable("level")->ResetToDefault();
        m_tools.GetChainTool()->ResetTemplate();
        for (const char* name : {"cogSize", "inside", "outside", "thickness"})
            m_tools.GetGearTool()->FindVariable(name)->ResetToDefault();
    }
    static void SetLevel(int level)
    {
        Set(app::App::GetInstance()->GetGUI(), "level", std::to_string(level).c_str());
    }
    // The constructor that takes a value also sets the default. The other leaves the attribute
    // without one, so the value has to be set separately.
    static FloatAttrib Float(float value, bool withDefault = true)
    {
        if (withDefault)
            return FloatAttrib(new script::Attrib<float>("value", value));
        const FloatAttrib attrib(new script::Attrib<float>("value"));
        attrib->Set(value);
        return attrib;
    }
    static gui::ComponentPtr Container()
    {
        return gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
    }

    app::Tools& m_tools = *app::Tools::GetInstance();
};

TEST_F(ToolOptionsTest, TheChainOptionsOfferTheResetOnlyForATemplateFromLevelTwo)
{
    const struct
    {
        const char* name;
        bool withTemplate;
        int level;
        bool shown;
    } rows[] = {
        {"no template", false, 3, false},
        {"a template at level 1", true, 1, false},
        {"a template at level 2", true, 2, true},
        {"a template at level 3", true, 3, true},
    };
    const util::SharedPtr<app::ChainTool> tool = m_tools.GetChainTool();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        // Written anew for each row, because the click below removes the template and the next row
        // must not depend on that.
        tool->m_template = row.withTemplate ? app::ChainTemplatePtr(new app::ChainTemplate())
                                            : app::ChainTemplatePtr();
        const gui::ComponentPtr body = app::MakeChainToolOptions();
        // A null body is how the maker says that there is nothing to offer.
        ASSERT_EQ(row.shown, bool(body));
        if (!body)
            continue;
        ASSERT_EQ(1u, body->GetChildren().size());
        auto* reset = dynamic_cast<gui::Button*>(body->GetChildren()[0].Get());
        ASSERT_TRUE(reset);
        EXPECT_EQ("[ChainTool_Reset]", reset->GetLabel()->GetText());
        EXPECT_EQ("(none)", TooltipOf(*reset));
        reset->Click();
        EXPECT_FALSE(tool->m_template);
    }
}

TEST_F(ToolOptionsTest, TheGearPanelShowsTheCogSizeAndFromLevelTwoTheRing)
{
    const util::SharedPtr<app::GearTool> tool = m_tools.GetGearTool();
    SetLevel(1);
    const gui::ComponentPtr simple = app::MakeGearToolOptions();
    ASSERT_TRUE(simple);
    EXPECT_EQ(1u, simple->GetChildren().size());
    SetLevel(2);
    const gui::ComponentPtr panel = app::MakeGearToolOptionsPanel(*tool);
    const gui::ComponentList& controls = panel->GetChildren();
    ASSERT_EQ(4u, controls.size());
    // The casts go by position: cog size, outside, inside, thickness. A null from any of them
    // stops the test before the pointers are used.
    auto* size = dynamic_cast<gui::LabeledSlider*>(controls[0].Get());
    auto* outer = dynamic_cast<gui::AttribCheckbox*>(controls[1].Get());
    auto* inner = dynamic_cast<gui::AttribCheckbox*>(controls[2].Get());
    auto* thickness = dynamic_cast<gui::LabeledSlider*>(controls[3].Get());
    ASSERT_TRUE(size && outer && inner && thickness);
    for (gui::LabeledSlider* slider : {size, thickness})
    {
        EXPECT_EQ(" m", slider->GetUnit());
        EXPECT_TRUE(slider->GetSlider()->IsLogarithmic());
        EXPECT_EQ(std::make_pair(0.1, 10.0), slider->GetRange());
    }
    EXPECT_EQ("(none)", TooltipOf(*size));
    EXPECT_EQ("(none)", TooltipOf(*outer));
    // The slider works in double and the setting in float. 0.2f widened to double is not 0.2, so
    // both sides are compared as float.
    EXPECT_FLOAT_EQ(0.2f, float(size->GetValue()));
    EXPECT_FLOAT_EQ(0.4f, float(thickness->GetValue()));
    EXPECT_EQ(gui::AbstractToggleButton::On, outer->GetState());
    EXPECT_EQ(gui::AbstractToggleButton::Off, inner->GetState());
    // Both ways: the controls write the tool's settings and follow them.
    size->SetValue(0.5);
    EXPECT_FLOAT_EQ(0.5f, tool->m_cogSize.Get());
    inner->Click();
    EXPECT_TRUE(tool->m_inside.Get());
    tool->m_outside = false;
    EXPECT_EQ(gui::AbstractToggleButton::Off, outer->GetState());
    tool->m_thickness = 2;
    EXPECT_FLOAT_EQ(2, float(thickness->GetValue()));
}

TEST_F(ToolOptionsTest, AMultiSliderShowsTheCommonValueAndWritesAll)
{
    const struct
    {
        const char* name;
        std::vector<float> values;
        bool shared;
    } rows[] = {
        {"one attribute", {2}, true},
        {"three equal", {2, 2, 2}, true},
        {"two that differ", {1, 2}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::FloatAttribList attribs;
        for (float value : row.values)
            attribs.push_back(Float(value));
        const gui::ComponentPtr container = Container();
        const auto slider = app::MakeMultiAttribSlider(container, "Plain", 0.5, 10, attribs, true);
        ASSERT_TRUE(slider);
        ASSERT_EQ(1u, container->GetChildren().size());
        EXPECT_EQ("", slider->GetUnit());
        EXPECT_EQ("(none)", TooltipOf(*slider));
        // NaN stands for values that differ: {2, 2, 2} shows a number, {1, 2} shows NaN until a
        // write makes them equal.
        EXPECT_EQ(row.shared, !std::isnan(slider->GetValue()));
        slider->SetValue(3);
        for (const FloatAttrib& attrib : attribs)
            EXPECT_EQ(3, attrib->GetValue());
        // Only the last attribute changes. With one attribute the slider follows to 4; with three
        // the values are 3, 3 and 4, no longer common, so it must not show 4.
        attribs.back()->Set(4);
        EXPECT_EQ(row.values.size() == 1, slider->GetValue() == 4);
    }
}

TEST_F(ToolOptionsTest, AMakerRefusesAnEmptyListAndALogarithmicScaleFromZero)
{
    const gui::ComponentPtr container = Container();
    EXPECT_FALSE(app::MakeMultiAttribSlider(container, "Plain", 0.5, 10, {}, true));
    // A logarithmic scale has no finite position for 0, so the lower bound must lie above it. The
    // check of the children below shows that neither refused call left a control behind.
    EXPECT_THROW(app::MakeMultiAttribSlider(container, "Plain", 0, 10, {Float(1)}, true),
                 BadCoderException);
    EXPECT_TRUE(container->GetChildren().empty());
    // A linear scale may start at 0. The last two arguments become the low and high end values,
    // and the default comes from the second attribute because the first has none.
    const auto slider = app::MakeMultiAttribSlider(
        container, "Plain", 0, 10, {Float(1, false), Float(5)}, false, 0.0, HUGE_VAL);
    ASSERT_TRUE(slider);
    EXPECT_EQ(0.0, slider->GetSlider()->m_lowEndValue);
    EXPECT_EQ(HUGE_VAL, slider->GetSlider()->m_highEndValue);
    EXPECT_EQ(5, slider->GetSlider()->GetDefaultValue()) << "the last default";
}

TEST_F(ToolOptionsTest, ACheckBoxFollowsItsAttributeAndKeepsItsDefault)
{
    const BoolAttrib attrib(new script::Attrib<bool>("flag", true));
    const auto box = app::MakeAttribCheckbox("Flag", attrib);
    EXPECT_EQ(gui::AbstractToggleButton::On, box->GetState());
    EXPECT_EQ(std::optional<bool>(true), box->m_middleClickState);
    EXPECT_EQ("[Flag]", box->GetLabel()->GetText());
    attrib->Set(false);
    EXPECT_EQ(gui::AbstractToggleButton::Off, box->GetState());
    box->Click();
    EXPECT_TRUE(attrib->GetValue());
    const auto plain =
        app::MakeAttribCheckbox("Plain", BoolAttrib(new script::Attrib<bool>("flag")));
    // Asks whether the optional holds a value, not whether that value is false: without a default
    // there is no middle-click state.
    EXPECT_FALSE(plain->m_middleClickState);
    EXPECT_EQ("(none)", TooltipOf(*plain));
}

} // namespace
