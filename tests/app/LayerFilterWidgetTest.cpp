#include "ContextMenuFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/LayerFilter.h"
#include "app/scene/Scene.h"
#include "app/widgets/LayerFilterWidget.h"
#include "app/widgets/MenuBar.h"
#include "gui/GUI.h"
#include "gui/Layout.h"
#include "gui/components/Checkbox.h"
#include "gui/components/Label.h"
#include "gui/components/TextBox.h"
#include "physics/body/Box.h"
#include "script/Parser.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"

#include <gtest/gtest.h>

#include <vector>

// Named, so that the small helpers here never meet those of another file in a unity batch.
namespace layerfilterwidgettest
{
namespace
{

using app::LayerFilter;
using app::LayerFilterWidget;
using math::Vec2;
using util::String;

using WidgetPtr = util::SharedPtr<LayerFilterWidget>;

// The widget over the scene's filter in the program's English texts; "Scene" published for
// the filter's script command.
class LayerFilterWidgetTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        app::Serializer::GetInstance();
        m_published = testsupport::PublishMissing({script::ReflectedPtr(&m_scene)});
    }
    void TearDown() override
    {
        for (const String& name : m_published)
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable(name);
        m_scene.m_filter = LayerFilter();
        ContextMenuTest::TearDown();
    }

    void SetFilter(int32_t mask, bool rest)
    {
        m_scene.m_filter.mask = mask;
        m_scene.m_filter.rest = rest;
    }
    static WidgetPtr Made() { return app::MakeLayerFilterWidget(); }
    // The boxes' states, A to G and then the rest box: 1 for on.
    static std::vector<int> States(const LayerFilterWidget& widget)
    {
        std::vector<int> states;
        for (const gui::CheckboxPtr& box : widget.GetBoxes())
            states.push_back(box->GetState());
        states.push_back(widget.GetRestBox()->GetState());
        return states;
    }
    static std::vector<int> AllStates(int state) { return std::vector<int>(8, state); }
    static app::EntityPtr BoxIn(unsigned collideSet)
    {
        const util::SharedPtr<physics::Box> shape(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
        shape->SetCollideSet(collideSet);
        return app::EntityPtr(new app::BoxEntity(shape));
    }

    std::vector<String> m_published;
};

TEST_F(LayerFilterWidgetTest, TheIntroductionStandsAboveTheLettersAndTheRestBox)
{
    const WidgetPtr widget = Made();
    ASSERT_EQ(2u, widget->GetChildren().size());
    EXPECT_EQ(T("LayerFilterIntro"), Text(*widget->GetChildren()[0]));
    EXPECT_TRUE(widget->GetChildren()[0]->GetTooltip());
    EXPECT_TRUE(dynamic_cast<const gui::ListLayout*>(widget->GetLayout().Get()));
    const gui::Component& grid = *widget->GetChildren()[1];
    ASSERT_EQ(8u, grid.GetChildren().size());
    ASSERT_EQ(7u, widget->GetBoxes().size());
    const char* labels[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(labels[i], widget->GetBoxes()[i]->GetLabel()->GetText());
        EXPECT_EQ(gui::ComponentPtr(widget->GetBoxes()[i]), grid.GetChildren()[i]);
    }
    EXPECT_EQ(T("None"), widget->GetRestBox()->GetLabel()->GetText());
    EXPECT_EQ(gui::ComponentPtr(widget->GetRestBox()), grid.GetChildren()[7]);
    // Four to a row: D ends the first row, E begins the second under A.
    const std::vector<gui::ComponentPtr>& cells = grid.GetChildren();
    EXPECT_EQ(cells[0]->GetPosition().y, cells[3]->GetPosition().y);
    EXPECT_LT(cells[0]->GetPosition().y, cells[4]->GetPosition().y);
    EXPECT_EQ(cells[0]->GetPosition().x, cells[4]->GetPosition().x);
    EXPECT_EQ(cells[3]->GetPosition().x, cells[7]->GetPosition().x);
    // The grid under the introduction.
    EXPECT_LT(widget->GetChildren()[0]->GetPosition().y, grid.GetPosition().y);
}

// Building sets each box before it listens: a box that heard its own setting would write a
// filter half built, or reach the rest box before it exists.
TEST_F(LayerFilterWidgetTest, TheBoxesShowTheFilterAsBuiltWithoutWritingIt)
{
    const struct
    {
        int32_t mask;
        bool rest;
        std::vector<int> states;
    } rows[] = {
        {127, true, AllStates(1)},
        {0, false, AllStates(0)},
        {0x55 | 0x300, false, {1, 0, 1, 0, 1, 0, 1, 0}},
        {0x2A, true, {0, 1, 0, 1, 0, 1, 0, 1}},
    };
    for (const auto& row : rows)
    {
        SetFilter(row.mask, row.rest);
        const testsupport::LogCapture log;
        const WidgetPtr widget = Made();
        EXPECT_EQ(row.states, States(*widget)) << row.mask;
        EXPECT_EQ(row.mask, m_scene.m_filter.mask);
        EXPECT_EQ(row.rest, m_scene.m_filter.rest);
        for (const String& text : log.Texts())
            EXPECT_EQ(String::npos, text.find("xception")) << text;
    }
}

// Every click writes the filter at once; the bits above the seven layers ride along.
TEST_F(LayerFilterWidgetTest, ClicksWriteTheirBitAndKeepTheBitsAboveTheLayers)
{
    const WidgetPtr widget = Made();
    widget->GetBoxes()[2]->Click();
    EXPECT_EQ(123, m_scene.m_filter.mask);
    EXPECT_TRUE(m_scene.m_filter.rest);
    widget->GetBoxes()[2]->Click();
    EXPECT_EQ(127, m_scene.m_filter.mask);

    SetFilter(255, true);
    widget->Update(0);
    int32_t expected = 255;
    for (int i = 0; i < 7; ++i)
    {
        widget->GetBoxes()[i]->Click();
        expected &= ~(1 << i);
        EXPECT_EQ(expected, m_scene.m_filter.mask) << "after " << char('A' + i);
    }
    EXPECT_EQ(128, m_scene.m_filter.mask);
    widget->GetBoxes()[6]->Click();
    EXPECT_EQ(128 | 64, m_scene.m_filter.mask);
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 0, 0, 1, 1}), States(*widget));
}

TEST_F(LayerFilterWidgetTest, TheRestBoxHidesOnlyTheShapesInNoLayer)
{
    const app::EntityPtr rest = BoxIn(0);
    const app::EntityPtr inA = BoxIn(1);
    const app::EntityPtr inAandG = BoxIn(1 | 64);
    const WidgetPtr widget = Made();
    ASSERT_TRUE(m_scene.PassesFilter(rest));
    widget->GetRestBox()->Click();
    EXPECT_FALSE(m_scene.m_filter.rest);
    EXPECT_EQ(127, m_scene.m_filter.mask);
    EXPECT_FALSE(m_scene.PassesFilter(rest));
    EXPECT_TRUE(m_scene.PassesFilter(inA));
    EXPECT_TRUE(m_scene.PassesFilter(inAandG));
    // A off: the shape also in G still shows.
    widget->GetBoxes()[0]->Click();
    EXPECT_FALSE(m_scene.PassesFilter(inA));
    EXPECT_TRUE(m_scene.PassesFilter(inAandG));
}

TEST_F(LayerFilterWidgetTest, AFilterSetByScriptShowsAtTheNextUpdateAndStays)
{
    const WidgetPtr widget = Made();
    script::Parser::GetInstance()->ExecuteCode("Scene.setFilter {mask = 5; rest = false}");
    ASSERT_EQ(5, m_scene.m_filter.mask);
    EXPECT_EQ(AllStates(1), States(*widget));
    widget->Update(0);
    EXPECT_EQ(std::vector<int>({1, 0, 1, 0, 0, 0, 0, 0}), States(*widget));
    widget->Update(0);
    EXPECT_EQ(5, m_scene.m_filter.mask);
    EXPECT_FALSE(m_scene.m_filter.rest);
}

// Each box the update turns writes every box into the filter while the later ones still
// show the old filter; the filter read first is back when the update ends.
TEST_F(LayerFilterWidgetTest, TheUpdateEndsOnTheFilterItReadThoughEveryTurnedBoxWrote)
{
    const struct
    {
        int32_t fromMask;
        bool fromRest;
        int32_t toMask;
        bool toRest;
        int writes;
    } rows[] = {
        {127, true, 0, false, 8},
        {0, false, 127, true, 8},
        {127, true, 127 & ~(1 << 3), true, 1},
        {0x40, false, 0x101, true, 3},
    };
    for (const auto& row : rows)
    {
        SetFilter(row.fromMask, row.fromRest);
        const WidgetPtr widget = Made();
        int writes = 0;
        std::vector<int32_t> seen;
        const util::CallbackPtr count(new util::Callback(
            [&]
            {
                ++writes;
                seen.push_back(m_scene.m_filter.mask);
            },
            widget.Get()));
        for (const gui::CheckboxPtr& box : widget->GetBoxes())
            box->AddCallback(count);
        widget->GetRestBox()->AddCallback(count);
        SetFilter(row.toMask, row.toRest);
        widget->Update(0);
        EXPECT_EQ(row.writes, writes) << row.toMask;
        EXPECT_EQ(row.toMask, m_scene.m_filter.mask);
        EXPECT_EQ(row.toRest, m_scene.m_filter.rest);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ((row.toMask >> i) & 1, widget->GetBoxes()[i]->GetState()) << i;
        EXPECT_EQ(row.toRest ? 1 : 0, widget->GetRestBox()->GetState());
        if (row.writes == 8)
        // Halfway the filter was neither the old one nor the new.
        {
            EXPECT_NE(row.fromMask, seen.at(3));
            EXPECT_NE(row.toMask, seen.at(3));
        }
    }
}

// The widget's update runs the children's too, so the introduction explains itself.
TEST_F(LayerFilterWidgetTest, TheIntroductionsTooltipShowsAfterAHover)
{
    testsupport::FakeClock clock(1000);
    const WidgetPtr widget = Made();
    gui::Component& intro = *widget->GetChildren()[0];
    const gui::ComponentPtr tooltip = intro.GetTooltip();
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(T("LayerFilterIntro_Tooltip"), dynamic_cast<const gui::TextBox&>(*tooltip).GetText());
    const gui::ComponentPtr layer = gui::GUI::GetInstance()->GetTooltipLayer();
    ASSERT_TRUE(layer);
    intro.SetHovered(true);
    clock.Advance(300);
    widget->Update(0);
    EXPECT_FALSE(layer->HasChild(tooltip));
    clock.Advance(1000);
    widget->Update(0);
    EXPECT_TRUE(layer->HasChild(tooltip));
    layer->RemoveChild(tooltip);
    intro.SetHovered(false);
}

} // namespace
} // namespace layerfilterwidgettest
