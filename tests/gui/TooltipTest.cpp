/*
 * Follows a tooltip from hover to withdrawal by setting the fake clock, updating the owner by hand
 * and looking for the tooltip among the children of the tooltip layer. Being shown means being in
 * that layer, and the fade is read from the alpha of the tooltip's colour. The later tests cover
 * which component a text tooltip becomes. The hover has to start before the update that is to show
 * the tooltip, because the delay is counted from it.
 */
#include "TextBoxFixture.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "gui/components/TextBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using math::Vec2;
using util::String;

// Components outside the tree, hovered by hand, on a 1024 x 768 screen under a fake clock.
class TooltipTest : public guitest::TextBoxFixture
{
protected:
    // Both the window source and the resize give the same 1024 x 768, from which the expected
    // positions and widths below are worked out.
    void SetUp() override
    {
        TextBoxFixture::SetUp();
        gui::SetWindowParamsSource(
            []
            {
                core::WindowParams window;
                window.resolution = math::Vec2i(1024, 768);
                return window;
            });
        Settings().OnScreenResize(1024, 768);
    }
    // Undoes SetUp before the base fixture is torn down, so that neither a shown tooltip nor the
    // screen size carries over into another test.
    void TearDown() override
    {
        Layer().RemoveAllChildren();
        gui::SetWindowParamsSource(nullptr);
        Settings().OnScreenResize(0, 0);
        TextBoxFixture::TearDown();
    }

    static gui::Component& Layer() { return *Settings().GetTooltipLayer(); }

    // A component hovered from the given second on, with a plain tooltip of its own.
    gui::ComponentPtr Hovered(double since, const gui::ComponentPtr& tooltip = MakeTip())
    {
        const gui::ComponentPtr owner = guitest::MakeComponent(Vec2(10, 10));
        owner->SetTooltip(tooltip);
        // The clock is set before the hover begins, since that moment is what the delay is
        // measured from.
        m_clock.SetSeconds(since);
        owner->SetHovered(true);
        return owner;
    }

    static gui::ComponentPtr MakeTip() { return guitest::MakeComponent(Vec2(5, 5)); }

    // The step passed to Update is zero, so what changes between two calls comes from the clock
    // alone.
    void UpdateAt(gui::Component& owner, double seconds)
    {
        m_clock.SetSeconds(seconds);
        owner.Update(0);
    }

    // Looks for the owner's present tooltip only; a replaced one has to be kept in a variable to
    // be asked about.
    static bool Shown(const gui::Component& owner) { return Layer().HasChild(owner.GetTooltip()); }
    static float Alpha(const gui::Component& owner) { return owner.GetTooltip()->GetColor().w; }
};

// The tooltip sits 24 right of and 12 below the pointer, and may be as wide as the room left: at x
// = 100 it starts at 124 and gets 1024 - 124 = 900. It keeps at least 256, so at x = 900 it starts
// at 1024 - 256 = 768 instead of 924. Its height is unlimited.
TEST_F(TooltipTest, ShowsBelowRightOfThePointerWithTheRoomToTheScreensEdge)
{
    struct Row
    {
        Vec2 mouse;
        Vec2 position;
        float maxWidth;
    };
    const Row rows[] = {
        {Vec2(100, 50), Vec2(124, 62), 900},
        {Vec2(900, 50), Vec2(768, 62), 256},
        {Vec2(768, 0), Vec2(768, 12), 256},
    };
    for (const Row& row : rows)
    {
        MoveMouse(row.mouse);
        const gui::ComponentPtr owner = Hovered(0);
        UpdateAt(*owner, 1);
        ASSERT_TRUE(Shown(*owner)) << guitest::Text(row.mouse);
        EXPECT_EQ(row.position, owner->GetTooltip()->GetPosition()) << guitest::Text(row.mouse);
        EXPECT_EQ(row.maxWidth, owner->GetTooltip()->GetMaxSize().x) << guitest::Text(row.mouse);
        EXPECT_TRUE(std::isinf(owner->GetTooltip()->GetMaxSize().y));
    }
}

// The steps fit a delay of 0.7 s and fades of 0.2 s: 0.8 s into the hover is halfway in, and 0.1 s
// after leaving is halfway out. Alpha is compared only while the tooltip is shown, so its value in
// the other steps has no effect.
TEST_F(TooltipTest, FadesInAfterTheDelayAndOutAfterTheHover)
{
    struct Step
    {
        double seconds;
        bool hovered;
        bool shown;
        float alpha;
    };
    // Hovered from 10 s, left at 11 s.
    const Step steps[] = {
        {10.5, true, false, 1},   {10.7, true, false, 1},  {10.8, true, true, 0.5f},
        {10.9, true, true, 1},    {11, true, true, 1},     {11.1, false, true, 0.5f},
        {11.21, false, false, 0}, {11.5, false, false, 0},
    };
    const gui::ComponentPtr owner = Hovered(10);
    for (const Step& step : steps)
    {
        if (owner->IsHovered() != step.hovered)
        {
            // The hover ends at 11 s, before the clock moves on to the step's own time, so that
            // the fade out is measured from there.
            m_clock.SetSeconds(11);
            owner->SetHovered(step.hovered);
        }
        UpdateAt(*owner, step.seconds);
        EXPECT_EQ(step.shown, Shown(*owner)) << step.seconds;
        if (step.shown)
        {
            EXPECT_NEAR(step.alpha, Alpha(*owner), 1e-3) << step.seconds;
        }
    }
}

TEST_F(TooltipTest, TheSettingsHoldItBackOrTakeItAway)
{
    const gui::ComponentPtr owner = Hovered(0);
    Set("cursor", false);
    UpdateAt(*owner, 1);
    EXPECT_FALSE(Shown(*owner)) << "none with \"cursor\" off";

    Set("cursor", true);
    UpdateAt(*owner, 2);
    ASSERT_TRUE(Shown(*owner));
    Set("tooltips", false);
    // Only 0.01 s later, far less than a fade takes, so the setting removes the tooltip at once.
    UpdateAt(*owner, 2.01);
    EXPECT_FALSE(Shown(*owner)) << "gone at the next update once \"tooltips\" is off";
}

// Replacing the tooltip withdraws the old one without waiting for an update, and the hover goes
// on, so the new one shows at the next. Destroying the owner withdraws its tooltip too.
TEST_F(TooltipTest, ANewTooltipOrTheOwnersEndWithdrawsTheShownOne)
{
    gui::ComponentPtr owner = Hovered(0);
    UpdateAt(*owner, 1);
    // Holding the tooltip here keeps it alive after its owner lets go, so the layer can still be
    // asked about it.
    const gui::ComponentPtr first = owner->GetTooltip();
    ASSERT_TRUE(Layer().HasChild(first));
    owner->SetTooltip(MakeTip());
    EXPECT_FALSE(Layer().HasChild(first));

    UpdateAt(*owner, 2);
    const gui::ComponentPtr second = owner->GetTooltip();
    ASSERT_TRUE(Layer().HasChild(second));
    owner = gui::ComponentPtr();
    EXPECT_FALSE(Layer().HasChild(second));
    EXPECT_EQ(0u, Layer().GetChildren().size());
}

TEST_F(TooltipTest, ATextTooltipIsAReadOnlyTextBoxInTheTooltipBorder)
{
    const gui::ComponentPtr owner = guitest::MakeComponent(Vec2(10, 10));
    owner->SetTooltip(String("Drag to move"));
    const auto* box = dynamic_cast<const gui::TextBox*>(owner->GetTooltip().Get());
    ASSERT_TRUE(box);
    EXPECT_EQ("Drag to move", box->GetText());
    EXPECT_FALSE(box->IsEditing());
    EXPECT_FALSE(box->m_editOnClick);
    EXPECT_TRUE(box->IsExcludedFromLayout());
    EXPECT_EQ(Look().GetTooltipBorder(), box->GetBorder());
    // An empty component pointer takes the tooltip away.
    owner->SetTooltip(gui::ComponentPtr());
    EXPECT_FALSE(owner->GetTooltip());
}

// The component asks the look and feel for the box, so another look gives other boxes.
TEST_F(TooltipTest, TextTooltipsAreTheLookAndFeelsBoxes)
{
    struct PlainLook : gui::LookAndFeel
    {
        gui::ComponentPtr MakeTooltip(const util::String& text) const override
        {
            texts.push_back(text);
            return guitest::MakeComponent(Vec2(5, 5));
        }
        // Mutable because MakeTooltip is const but has to record the texts it is asked for.
        mutable util::StringList texts;
    };
    const util::SharedPtr<PlainLook> look(new PlainLook);
    gui::LookAndFeel::s_instance = look;
    const gui::ComponentPtr owner = guitest::MakeComponent(Vec2(10, 10));
    owner->SetTooltip(String("Drag to move"));
    EXPECT_EQ(util::StringList{"Drag to move"}, look->texts);
    ASSERT_TRUE(owner->GetTooltip());
    // Neither a text box nor another size: the component is the one PlainLook made, with nothing
    // wrapped around it.
    EXPECT_FALSE(dynamic_cast<const gui::TextBox*>(owner->GetTooltip().Get()));
    EXPECT_EQ(Vec2(5, 5), owner->GetTooltip()->GetSize());
}

} // namespace
